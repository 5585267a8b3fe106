#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/safe_files.h"
#include "platform/ansi_text.h"

namespace platform {

namespace {

// The longest pause between two tries of a lock that is held.
constexpr std::chrono::milliseconds kLockRetryLongest{50};

}  // namespace

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    m_fd = other.m_fd;
    other.m_fd = -1;
  }
  return *this;
}

bool FileLock::AcquireWithin(const std::string& path, std::chrono::milliseconds wait) {
  Release();
  const int fd = OpenForWriting(path, WriteOpen::kCreateOrKeep, true, 0600);
  if (fd < 0) return false;
  // flock has no timed wait: the lock is tried again at growing intervals until the bound.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::chrono::milliseconds interval{1};
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    const int error = errno;
    const auto now = std::chrono::steady_clock::now();
    if ((error != EINTR && error != EWOULDBLOCK) || now >= deadline) {
      close(fd);
      errno = error;
      return false;
    }
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(interval, deadline - now));
    interval = std::min(interval * 2, kLockRetryLongest);
  }
  m_fd = fd;
  return true;
}

bool FileLock::AcquireFolder(const std::string& folder) {
  Release();
  const int fd = open(FileSystemPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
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
