#include "platform/file_kept_aside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/ansi_text.h"
#include "platform/file_system.h"
#include "platform/safe_files.h"
#include "platform/unfinished_writes.h"
#include "platform/write_failure_signals.h"

namespace platform {

namespace {

// A copy of the file's bytes and permissions at the free name aside, for a file system without
// hard links.
bool CopyAside(const std::string& path, const std::string& aside) {
  IgnoreFileSizeLimitSignal();
  struct stat info;
  std::string bytes;
  int error = 0;
  if (stat(FileSystemPath(path).c_str(), &info) != 0 || ReadWholeFile(path, bytes, error) != WholeFileRead::kRead) return false;
  const int fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, info.st_mode & 07777);
  if (fd < 0) return false;
  const bool written = WriteAllTo(fd, bytes.data(), bytes.size());
  if (SyncAndClose(fd) && written) return true;
  unlink(aside.c_str());
  return false;
}

}  // namespace

FileKeptAside::~FileKeptAside() { LetGo(); }

bool FileKeptAside::Keep(const std::string& path) {
  LetGo();
  if (path.empty()) return false;
  m_path = FileSystemPath(path);
  if (!FileExists(path)) {
    m_keeping = true;
    return true;
  }
  // mkstemp gives a name no one else uses; the name is freed for the link, which fails rather
  // than replace anything that took it meanwhile.
  std::string aside = TemporaryFileTemplate(m_path);
  const int reserved = mkstemp(aside.data());
  if (reserved < 0) return false;
  close(reserved);
  unlink(aside.c_str());
  if (link(m_path.c_str(), aside.c_str()) != 0 && (errno == EEXIST || !CopyAside(path, aside))) return false;
  m_aside = std::move(aside);
  m_keeping = true;
  return true;
}

bool FileKeptAside::PutBack() {
  if (!m_keeping) return true;
  bool done = false;
  if (m_aside.empty()) {
    done = unlink(m_path.c_str()) == 0 || errno == ENOENT;
  } else if (rename(m_aside.c_str(), m_path.c_str()) == 0) {
    m_aside.clear();
    done = true;
  }
  if (done) SyncFolderOf(m_path);
  m_keeping = !done;
  return done;
}

void FileKeptAside::LetGo() {
  if (!m_aside.empty()) unlink(m_aside.c_str());
  m_aside.clear();
  m_keeping = false;
}

}  // namespace platform
