#include "platform/safe_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/ansi_text.h"
#include "platform/write_failure_signals.h"

namespace platform {

namespace {

bool IsRefusedByte(unsigned char c) {
  static constexpr char kNotAllowed[] = "?\\\"/<>*|:";
  return c < 0x20 || c == 0x7F || (c != '\0' && std::strchr(kNotAllowed, c) != nullptr);
}

bool IsDotsOnly(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return c == '.'; });
}

// A regular file of this user's, or a character device: only the system makes those, so one at
// the name was named by the user (/dev/null, /dev/full), never planted.
bool MayWriteExisting(const struct stat& info) {
  return (S_ISREG(info.st_mode) && info.st_uid == geteuid()) || S_ISCHR(info.st_mode);
}

// Opens what is already at name in the folder. O_NONBLOCK keeps a planted FIFO from blocking
// the open before it is refused.
int OpenExisting(int folder, const char* name, int access, bool truncate) {
  const int fd = openat(folder, name, access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !MayWriteExisting(info)) {
    close(fd);
    errno = EPERM;
    return -1;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || (truncate && S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0)) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

int OpenAt(int folder, const char* name, WriteOpen how, bool readToo, unsigned permissions) {
  IgnoreFileSizeLimitSignal();
  const int access = readToo ? O_RDWR : O_WRONLY;
  if (how == WriteOpen::kExisting) return OpenExisting(folder, name, access, false);
  // Created or found, a few times over: another process may remove what it found in between.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = openat(folder, name, access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
    if (fd >= 0 || errno != EEXIST || how == WriteOpen::kCreateNew) return fd;
    const int existing = OpenExisting(folder, name, access, how == WriteOpen::kCreateOrTruncate);
    if (existing >= 0 || errno != ENOENT) return existing;
  }
  errno = EEXIST;
  return -1;
}

// Opens the folder (following links: it is the user's to link), then name inside it.
int OpenInsideFolder(const std::string& folder, std::string_view name, WriteOpen how, bool readToo, unsigned permissions) {
  const int folderFd = open(FileSystemPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return -1;
  const int fd = OpenAt(folderFd, FileSystemPath(name).c_str(), how, readToo, permissions);
  const int error = errno;
  close(folderFd);
  errno = error;
  return fd;
}

}  // namespace

std::string MakePlainFileName(std::string_view name) {
  // Cut whole characters of the code page, so that the name as stored (UTF-8) fits the bound.
  std::string plain;
  size_t stored = 0;
  for (size_t at = 0; at < name.size();) {
    const size_t length = AnsiCharLength(name, at);
    const std::string_view character = name.substr(at, length);
    stored += FileSystemPath(character).size();
    if (stored > kMaxPlainFileNameBytes) break;
    // A trail byte of a double-byte character may equal a separator's value: it stays.
    if (length == 1 && IsRefusedByte(static_cast<unsigned char>(character[0]))) {
      plain.push_back('_');
    } else {
      plain.append(character);
    }
    at += length;
  }
  if (IsDotsOnly(plain)) return {};
  return plain;
}

bool IsPlainFileName(std::string_view name) { return !name.empty() && MakePlainFileName(name) == name; }

int OpenInFolder(const std::string& folder, std::string_view name, WriteOpen how, bool readToo, unsigned permissions) {
  if (!IsPlainFileName(name)) {
    errno = EINVAL;
    return -1;
  }
  return OpenInsideFolder(folder.empty() ? "." : folder, name, how, readToo, permissions);
}

int OpenForWriting(const std::string& path, WriteOpen how, bool readToo, unsigned permissions) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return OpenInFolder(".", path, how, readToo, permissions);
  // The last component alone is not followed; the folders above it are the user's to link.
  const std::string name = path.substr(slash + 1);
  if (name.empty() || IsDotsOnly(name)) {
    errno = EINVAL;
    return -1;
  }
  return OpenInsideFolder(slash == 0 ? "/" : path.substr(0, slash), name, how, readToo, permissions);
}

std::FILE* OpenStreamForWriting(const std::string& path, WriteOpen how, const char* mode) {
  const int fd = OpenForWriting(path, how, std::strchr(mode, '+') != nullptr);
  if (fd < 0) return nullptr;
  std::FILE* stream = fdopen(fd, mode);
  if (!stream) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return stream;
}

bool WriteAllTo(int fd, const void* data, size_t length) {
  const char* bytes = static_cast<const char*>(data);
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

bool SyncAndClose(int fd) {
  const bool synced = fsync(fd) == 0;
  return close(fd) == 0 && synced;
}

}  // namespace platform
