#include "platform/instance_handover.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_system.h"
#include "platform/named_mutex.h"

namespace platform {

namespace {

// The runtime folder, made when missing: a folder (not a link) of this user with mode 0700.
bool PrepareSafeFolder(std::string& folder) {
  folder = NamedMutex::RuntimeFolder();
  std::string bare = folder.substr(0, folder.size() - 1);
  if (mkdir(bare.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  if (lstat(bare.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) return false;
  if ((info.st_mode & 0777) != 0700 && chmod(bare.c_str(), 0700) != 0) return false;
  return true;
}

}  // namespace

std::string HandOverFilePath(const std::string& name) { return NamedMutex::RuntimeFolder() + name; }

bool WriteHandOver(const std::string& name, const std::string& text) {
  std::string folder;
  if (!PrepareSafeFolder(folder)) return false;
  // The running player reads it at once, and the runtime folder does not outlive the session.
  return ReplaceFileContentsForProcesses(folder + name, text, 0600u);
}

std::optional<std::string> TakeHandOver(const std::string& name) {
  std::string folder;
  if (!PrepareSafeFolder(folder)) return std::nullopt;
  const std::string path = folder + name;
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == getuid()) {
    char buffer[kHandOverMaxText + 1];
    size_t got = 0;
    while (got < sizeof buffer) {
      const ssize_t n = read(fd, buffer + got, sizeof buffer - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    if (got <= kHandOverMaxText) text = std::string(buffer, got);
  }
  close(fd);
  unlink(path.c_str());
  return text;
}

}  // namespace platform
