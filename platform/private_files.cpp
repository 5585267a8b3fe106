/*
 * Builds private folders and files with checks on the object actually reached: lstat and
 * O_NOFOLLOW refuse links, ownership is compared with getuid, and modes are narrowed to the owner.
 */
#include "platform/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/ansi_text.h"
#include "platform/file_system.h"
#include "platform/write_failure_signals.h"

namespace platform {

namespace {

std::string ScratchFolderName() { return "tavoro-" + std::to_string(getuid()) + "/"; }

}  // namespace

std::string UserScratchFolder() { return GetTempFolder() + ScratchFolderName(); }

std::string PrivateFolderIn(const std::string& folder) {
  const std::string base = WithTrailingSeparator(folder);
  struct stat info {};
  // stat follows a link to the folder; anything that is not a folder gives empty.
  if (stat(FileSystemPath(base).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return {};
  if (info.st_uid == getuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0) return base;
  const std::string own = base + ScratchFolderName();
  return MakePrivateFolder(own) ? own : std::string();
}

bool MakePrivateFolder(const std::string& folder) {
  std::string bare = folder;
  while (bare.size() > 1 && bare.back() == kPathSeparator) bare.pop_back();
  if (bare.empty()) return false;
  // An existing entry is allowed here; the lstat below refuses it unless it is this user's own
  // folder and not a link.
  if (mkdir(bare.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  if (lstat(bare.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) return false;
  // Mode 0755 has bits in 0077 and is narrowed with chmod; 0700 passes as it is.
  return (info.st_mode & 0077) == 0 || chmod(bare.c_str(), 0700) == 0;
}

bool CreateFileExclusively(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  return close(fd) == 0;
}

bool IsPlainFile(const std::string& path) {
  struct stat info {};
  // Named in the user's code page, as DeleteFile and the other file functions take it.
  return lstat(FileSystemPath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool WipeAndDeleteFile(const std::string& path, size_t blockSize) {
  IgnoreFileSizeLimitSignal();
  const int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || blockSize == 0) {
    close(fd);
    return false;
  }
  const std::vector<char> zeros(blockSize, 0);
  bool ok = true;
  for (off_t at = 0; ok && at < info.st_size;) {
    // The last block is short: a 10000-byte file with blockSize 4096 gets 4096, 4096 and 1808
    // bytes.
    const size_t count = static_cast<size_t>(std::min<off_t>(static_cast<off_t>(blockSize), info.st_size - at));
    const ssize_t written = pwrite(fd, zeros.data(), count, at);
    if (written <= 0) ok = false;
    else at += written;
  }
  if (fsync(fd) != 0) ok = false;
  close(fd);
  // The file is unlinked even after a failed wipe, but the result is true only when both
  // succeeded.
  return unlink(path.c_str()) == 0 && ok;
}

}  // namespace platform
