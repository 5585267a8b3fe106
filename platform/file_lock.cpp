#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/safe_files.h"
#include "platform/ansi_text.h"

namespace platform {

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    m_fd = other.m_fd;
    other.m_fd = -1;
  }
  return *this;
}

bool FileLock::Acquire(const std::string& path, bool wait) {
  Release();
  const int fd = OpenForWriting(path, WriteOpen::kCreateOrKeep, true, 0600);
  if (fd < 0) return false;
  int result;
  while ((result = flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {
  }
  if (result != 0) {
    close(fd);
    return false;
  }
  m_fd = fd;
  return true;
}

void FileLock::Release() {
  if (m_fd < 0) return;
  close(m_fd);  // closing the last descriptor drops the lock
  m_fd = -1;
}

}  // namespace platform
