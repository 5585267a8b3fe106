/*
 * Wraps open, fstat, pread and fdopen so that calls a signal interrupts are retried and failures
 * come back as -1 with errno, or as an empty optional.
 */
#include "platform/positional_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ansi_text.h"

namespace platform {

int OpenForReading(const std::string& path) {
  int fd;
  while ((fd = open(FileSystemPath(path).c_str(), O_RDONLY | O_CLOEXEC)) < 0 && errno == EINTR) {
  }
  return fd;
}

int OpenRegularFileForReading(const std::string& path, uint64_t* size) {
  int fd;
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; it changes nothing for
  // the regular file that is kept.
  while ((fd = open(FileSystemPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) < 0 && errno == EINTR) {
  }
  if (fd < 0) return fd;
  struct stat info;
  // A failed fstat keeps its own errno; a FIFO, folder or device becomes EINVAL.
  const int error = fstat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EINVAL;
  if (error == 0) {
    if (size) *size = static_cast<uint64_t>(info.st_size);
    return fd;
  }
  close(fd);
  // Set after close, which may change errno.
  errno = error;
  return -1;
}

long ReadAt(int fd, uint64_t offset, void* buffer, size_t n) {
  ssize_t got;
  while ((got = pread(fd, buffer, n, static_cast<off_t>(offset))) < 0 && errno == EINTR) {
  }
  return static_cast<long>(got);
}

std::optional<uint64_t> DescriptorSize(int fd) {
  struct stat info;
  // A negative st_size is reported as unknown.
  if (fstat(fd, &info) != 0 || info.st_size < 0) return std::nullopt;
  return static_cast<uint64_t>(info.st_size);
}

std::FILE* StreamFromDescriptor(int fd, const char* mode) {
  std::FILE* stream = fdopen(fd, mode);
  // Closed here on failure, so the caller gives the descriptor up either way.
  if (!stream) close(fd);
  return stream;
}

void CloseDescriptor(int fd) {
  if (fd >= 0) close(fd);
}

}  // namespace platform
