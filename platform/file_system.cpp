#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/safe_files.h"
#include "platform/unfinished_writes.h"
#include "platform/ansi_text.h"
#include "platform/ascii_case.h"
#include "platform/environment_folder.h"

namespace platform {

namespace {

bool StatPath(const std::string& path, struct stat& info) { return !path.empty() && stat(FileSystemPath(path).c_str(), &info) == 0; }

}  // namespace

bool NameTaken(const std::string& path) {
  struct stat info;
  return lstat(FileSystemPath(path).c_str(), &info) == 0;
}

void ReplaceCharactersNotAllowedInFileNames(std::string& name) {
  static constexpr char kNotAllowed[] = "?\\\"/<>*|:";
  for (char& c : name) {
    if (c != '\0' && std::strchr(kNotAllowed, c) != nullptr) c = '_';
  }
}

std::string WithTrailingSeparator(std::string path) {
  if (!path.empty() && path.back() != kPathSeparator) path += kPathSeparator;
  return path;
}

std::string FolderOfPath(const std::string& path) {
  const size_t slash = path.rfind(kPathSeparator);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool FileExists(const std::string& path) {
  struct stat info;
  return StatPath(path, info) && S_ISREG(info.st_mode);
}

bool SystemFileExists(const std::string& systemPath) {
  struct stat info;
  return !systemPath.empty() && stat(systemPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FolderExists(const std::string& path) {
  struct stat info;
  return StatPath(path, info) && S_ISDIR(info.st_mode);
}

bool IsSameExistingFile(const std::string& a, const std::string& b) {
  struct stat first;
  struct stat second;
  return StatPath(a, first) && StatPath(b, second) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool NameTheSameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  // Compared in place before any look at the disk: a walk over a big pool compares thousands of
  // paths of one length.
  return a.size() == b.size() && EqualsIgnoringAsciiCase(a, b) && IsSameExistingFile(a, b);
}

bool CopyFilePermissions(const std::string& from, const std::string& to) {
  struct stat existing;
  if (lstat(FileSystemPath(from).c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) return true;
  return chmod(FileSystemPath(to).c_str(), existing.st_mode & 07777) == 0;
}

bool CreateFolder(const std::string& path) {
  if (path.empty()) return false;
  // As other programs make theirs: the umask decides what is left.
  if (mkdir(FileSystemPath(path).c_str(), 0777) == 0) return true;
  return errno == EEXIST && FolderExists(path);
}

bool CreateFolderTree(const std::string& path) {
  if (path.empty()) return false;
  for (size_t slash = path.find(kPathSeparator, 1); slash != std::string::npos;
       slash = path.find(kPathSeparator, slash + 1)) {
    std::string parent = path.substr(0, slash);
    if (!FolderExists(parent) && !CreateFolder(parent)) return false;
  }
  return CreateFolder(path);
}

bool RemoveFolder(const std::string& path) { return !path.empty() && rmdir(FileSystemPath(path).c_str()) == 0; }

bool DeleteFile(const std::string& path) { return !path.empty() && unlink(FileSystemPath(path).c_str()) == 0; }

bool MoveFile(const std::string& from, const std::string& to, bool replace) {
  if (from.empty() || to.empty()) return false;
  const std::string source = FileSystemPath(from), target = FileSystemPath(to);
  if (replace) return rename(source.c_str(), target.c_str()) == 0;
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Some file systems do not know the no-replace flag; check first there.
  if (errno != EINVAL || NameTaken(to)) return false;
  return rename(source.c_str(), target.c_str()) == 0;
}

namespace {

// The permissions a replacement of path takes: mode when given, else the file's own; nothing for
// a new file, which keeps those its creation gave (the user's umask decides).
std::optional<unsigned> PermissionsFor(const std::string& path, std::optional<unsigned> mode) {
  if (mode) return mode;
  // A link at the name is replaced, not followed: its target's permissions are not taken.
  struct stat existing;
  if (lstat(FileSystemPath(path).c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) return existing.st_mode & 07777;
  return std::nullopt;
}

}  // namespace

void SyncFolderOf(const std::string& path) {
  const size_t slash = path.rfind(kPathSeparator);
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    fsync(folderFd);
    close(folderFd);
  }
}

namespace {

// Fills the open temporary file (fill(fd) false: it could not), syncs it (with toDisk) and
// renames it over path; the temporary file is removed when any step fails. Both paths are the
// file system's.
template <typename Fill>
bool CommitTemporaryFilled(int fd, const std::string& temporary, const std::string& path, std::optional<unsigned> permissions,
                           Fill fill, bool toDisk = true) {
  bool ok = (!permissions || fchmod(fd, *permissions) == 0) && fill(fd) && (!toDisk || fsync(fd) == 0);
  if (close(fd) != 0) ok = false;
  if (ok) ok = rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    const int error = errno;  // the failed step's, which the caller may report
    unlink(temporary.c_str());
    errno = error;
    return false;
  }
  if (toDisk) SyncFolderOf(path);
  return true;
}

bool CommitTemporary(int fd, const std::string& temporary, const std::string& path, std::optional<unsigned> permissions,
                     std::string_view bytes, bool toDisk = true) {
  return CommitTemporaryFilled(
      fd, temporary, path, permissions, [bytes](int out) { return WriteAllTo(out, bytes.data(), bytes.size()); }, toDisk);
}

// Copies the rest of in to out; false when a read or a write failed.
bool CopyRest(int in, int out) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got == 0;
    if (!WriteAllTo(out, buffer, static_cast<size_t>(got))) return false;
  }
}

}  // namespace

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
  if (from.empty() || to.empty()) return false;
  const int in = open(FileSystemPath(from).c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  bool ok = false;
  if (failIfExists) {
    const int out = OpenForWriting(to, WriteOpen::kCreateNew);
    if (out >= 0) {
      ok = CopyRest(in, out);
      if (!SyncAndClose(out)) ok = false;
      // Only the file this copy made goes.
      if (!ok) unlink(FileSystemPath(to).c_str());
    }
  } else {
    // Written beside the target and renamed over it: a copy that fails (a full disk, a read
    // error) leaves the file there whole, and a file copied onto itself stays as it was.
    const std::optional<unsigned> permissions = PermissionsFor(to, std::nullopt);
    std::string temporary;
    const int out = CreateTemporaryFile(FileSystemPath(to), temporary);
    if (out >= 0) ok = CommitTemporaryFilled(out, temporary, FileSystemPath(to), permissions, [in](int fd) { return CopyRest(in, fd); });
  }
  close(in);
  return ok;
}

std::string LinkedFilePath(const std::string& path) {
  // As many hops as the system follows before it calls the chain a loop.
  constexpr int kMostLinkHops = 40;
  std::string current = FileSystemPath(path);
  for (int hop = 0; hop < kMostLinkHops; ++hop) {
    struct stat info;
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    char target[PATH_MAX];
    const ssize_t length = readlink(current.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target) break;
    std::string next(target, static_cast<size_t>(length));
    if (next.front() != kPathSeparator) {
      const size_t slash = current.rfind(kPathSeparator);
      next = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + next;
    }
    current = std::move(next);
  }
  return PathFromFileSystem(current);
}

bool ReplaceFileContents(const std::string& path, std::string_view bytes, std::optional<unsigned> mode) {
  if (path.empty()) {
    errno = EINVAL;
    return false;
  }
  const std::optional<unsigned> permissions = PermissionsFor(path, mode);
  std::string temporary;
  const int fd = CreateTemporaryFile(FileSystemPath(path), temporary);
  if (fd < 0) return false;
  return CommitTemporary(fd, temporary, FileSystemPath(path), permissions, bytes);
}

bool ReplaceFileContentsForProcesses(const std::string& path, std::string_view bytes, unsigned mode) {
  if (path.empty()) return false;
  std::string temporary;
  const int fd = CreateTemporaryFile(FileSystemPath(path), temporary);
  if (fd < 0) return false;
  return CommitTemporary(fd, temporary, FileSystemPath(path), mode, bytes, false);
}

bool ReplaceFileContentsThrough(const std::string& path, const std::string& temporary, std::string_view bytes,
                                std::optional<unsigned> mode) {
  if (path.empty() || temporary.empty()) return false;
  const std::optional<unsigned> permissions = PermissionsFor(path, mode);
  // Whatever a crash (or anyone) left at the temporary name goes first; the file is then new.
  const std::string through = FileSystemPath(temporary);
  unlink(through.c_str());
  const int fd = OpenForWriting(temporary, WriteOpen::kCreateNew);
  if (fd < 0) return false;
  return CommitTemporary(fd, through, FileSystemPath(path), permissions, bytes);
}

bool SyncStream(std::FILE* stream) {
  if (!stream || std::fflush(stream) != 0) return false;
  return fsync(fileno(stream)) == 0;
}

WholeFileRead ReadWholeFile(const std::string& path, std::string& bytes, int& error, std::optional<uint64_t> maxBytes) {
  bytes.clear();
  const int fd = open(FileSystemPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = errno;
    return error == ENOENT ? WholeFileRead::kMissing : WholeFileRead::kFailed;
  }
  struct stat info;
  WholeFileRead result = WholeFileRead::kRead;
  if (fstat(fd, &info) != 0) {
    error = errno;
    result = WholeFileRead::kFailed;
  } else if (!S_ISREG(info.st_mode)) {
    result = WholeFileRead::kNotAFile;
  } else if (maxBytes && static_cast<uint64_t>(info.st_size) > *maxBytes) {
    error = EFBIG;
    result = WholeFileRead::kFailed;
  } else {
    char buffer[65536];
    for (;;) {
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        error = errno;
        result = WholeFileRead::kFailed;
        break;
      }
      if (got == 0) break;
      bytes.append(buffer, static_cast<size_t>(got));
      // The file may grow while it is read.
      if (maxBytes && bytes.size() > *maxBytes) {
        error = EFBIG;
        result = WholeFileRead::kFailed;
        break;
      }
    }
  }
  close(fd);
  return result;
}

std::optional<uint64_t> FileSize(const std::string& path) {
  struct stat info;
  if (!StatPath(path, info) || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(info.st_size);
}

std::vector<FolderEntry> ListFolder(const std::string& folder, const std::string& pattern) {
  std::vector<FolderEntry> entries;
  const std::string base = WithTrailingSeparator(FileSystemPath(folder));
  DIR* dir = opendir(base.c_str());
  if (!dir) return entries;
  while (dirent* item = readdir(dir)) {
    const std::string systemName = item->d_name;
    if (systemName == "." || systemName == "..") continue;
    std::string name = PathFromFileSystem(systemName);
    if (!NameMatchesPattern(name, pattern)) continue;
    FolderEntry entry;
    entry.name = name;
    entry.representable = IsRepresentableFileName(systemName);
    struct stat info;
    if (stat((base + systemName).c_str(), &info) == 0) {
      entry.isFolder = S_ISDIR(info.st_mode);
      entry.size = entry.isFolder ? 0 : static_cast<uint64_t>(info.st_size);
      entry.modifiedSeconds = static_cast<int64_t>(info.st_mtime);
    }
    entries.push_back(std::move(entry));
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

namespace {

// ASCII letters in lower case; a character of a double-byte code page stays whole, since its
// second byte may be an ASCII letter.
std::string FoldedForMatch(const std::string& text) {
  std::string folded;
  folded.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const size_t length = AnsiCharLength(text, at);
    if (length == 1) folded += ToLowerAscii(text[at]);
    else folded.append(text, at, length);
    at += length;
  }
  return folded;
}

}  // namespace

// Folded here rather than with FNM_CASEFOLD, which follows the locale's letters (a Turkish one
// does not take 'I' for 'i'); fnmatch still reads the locale's multibyte characters.
bool NameMatchesPattern(const std::string& name, const std::string& pattern) {
  return fnmatch(FoldedForMatch(pattern).c_str(), FoldedForMatch(name).c_str(), 0) == 0;
}

std::optional<std::vector<FolderEntry>> ReadFolderEntries(const std::string& folder) {
  const std::string base = WithTrailingSeparator(FileSystemPath(folder));
  DIR* dir = opendir(base.c_str());
  if (!dir) return std::nullopt;
  std::vector<FolderEntry> entries;
  while (dirent* item = readdir(dir)) {
    const std::string systemName = item->d_name;
    if (systemName == "." || systemName == "..") continue;
    FolderEntry entry;
    entry.name = PathFromFileSystem(systemName);
    entry.representable = IsRepresentableFileName(systemName);
    unsigned char type = item->d_type;
    if (type == DT_UNKNOWN) {
      // Some file systems do not tell the type in the listing.
      struct stat info;
      if (lstat((base + systemName).c_str(), &info) == 0) type = S_ISLNK(info.st_mode) ? DT_LNK : S_ISDIR(info.st_mode) ? DT_DIR : DT_REG;
    }
    entry.isLink = type == DT_LNK;
    entry.isFolder = type == DT_DIR;
    entries.push_back(std::move(entry));
  }
  closedir(dir);
  return entries;
}

std::optional<FileIdentity> GetFileIdentity(const std::string& path) {
  struct stat info;
  if (!StatPath(path, info)) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

std::optional<FileVersion> GetFileVersion(const std::string& path) {
  struct stat info;
  if (!StatPath(path, info)) return std::nullopt;
  return FileVersion{{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)},
                     static_cast<int64_t>(info.st_size),
                     static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

namespace {

// udev writes characters that are unsafe in file names as \xHH.
std::string UnescapeLabel(const std::string& name) {
  std::string label;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
      label += static_cast<char>(std::stoi(name.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      label += name[i];
    }
  }
  return label;
}

}  // namespace

std::string GetVolumeLabel(const std::string& path) {
  struct stat file;
  if (!StatPath(path, file)) return {};
  static constexpr const char* kLabels = "/dev/disk/by-label/";
  for (const FolderEntry& entry : ListFolder(kLabels)) {
    struct stat device;
    if (StatPath(kLabels + entry.name, device) && S_ISBLK(device.st_mode) && device.st_rdev == file.st_dev) {
      return Utf8ToAnsi(UnescapeLabel(FileSystemPath(entry.name)));
    }
  }
  return {};
}

bool IsFileSystemRoot(const std::string& folder) {
  struct stat self, parent;
  if (!StatPath(folder, self) || !S_ISDIR(self.st_mode)) return false;
  if (!StatPath(WithTrailingSeparator(folder) + "..", parent)) return false;
  return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

bool IsAbsolutePath(std::string_view path) { return !path.empty() && path.front() == kPathSeparator; }

namespace {

// The current folder as the system names it, with a trailing separator; empty when unreadable.
std::string CurrentSystemFolder() {
  char buffer[PATH_MAX];
  if (!getcwd(buffer, sizeof buffer)) return {};
  return WithTrailingSeparator(buffer);
}

// A relative path taken from folder (leading "./" dropped); empty when folder is.
std::string JoinedToFolder(const std::string& folder, std::string_view path) {
  while (path.starts_with("./")) {
    path.remove_prefix(2);
    while (!path.empty() && path.front() == kPathSeparator) path.remove_prefix(1);
  }
  return folder.empty() ? std::string() : folder + std::string(path);
}

}  // namespace

std::string GetCurrentFolder() {
  const std::string folder = CurrentSystemFolder();
  return folder.empty() ? folder : PathFromFileSystem(folder);
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || IsAbsolutePath(path)) return path;
  return JoinedToFolder(GetCurrentFolder(), path);
}

std::string AbsoluteSystemPath(const std::string& systemPath) {
  if (systemPath.empty() || IsAbsolutePath(systemPath)) return systemPath;
  return JoinedToFolder(CurrentSystemFolder(), systemPath);
}

std::string PlainAbsoluteSystemPath(const std::string& systemPath) {
  const std::string absolute = AbsoluteSystemPath(systemPath);
  if (absolute.empty()) return absolute;
  const std::string plain = PlainPath(absolute, std::string(1, kPathSeparator));
  struct stat written, made;
  const bool same = stat(absolute.c_str(), &written) == 0 && stat(plain.c_str(), &made) == 0 && written.st_dev == made.st_dev &&
                    written.st_ino == made.st_ino;
  return same ? plain : absolute;
}

std::string PlainPath(std::string_view written, std::string_view folder) {
  std::string path(written);
  if (!IsAbsolutePath(path)) path = std::string(folder) + kPathSeparator + path;
  std::vector<std::string_view> parts;
  const std::string_view whole(path);
  for (size_t start = 0; start <= whole.size();) {
    const size_t end = std::min(whole.find(kPathSeparator, start), whole.size());
    const std::string_view part = whole.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  const bool absolute = IsAbsolutePath(path);
  std::string plain;
  for (const std::string_view part : parts) {
    if (absolute || !plain.empty()) plain += kPathSeparator;
    plain += part;
  }
  return plain.empty() && absolute ? std::string(1, kPathSeparator) : plain;
}

bool SetCurrentFolder(const std::string& path) { return !path.empty() && chdir(FileSystemPath(path).c_str()) == 0; }

std::string GetTempFolder() {
  const std::optional<std::string> folder = FolderFromEnvironment("TMPDIR", FolderPathRule::kAny);
  return folder && FolderExists(*folder) ? *folder : "/tmp/";
}

std::optional<uint64_t> GetFreeDiskSpace(const std::string& path) {
  struct statvfs info;
  if (path.empty() || statvfs(FileSystemPath(path).c_str(), &info) != 0) return std::nullopt;
  return static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
}

std::optional<DiskBlocks> GetFreeDiskBlocks(const std::string& path) {
  struct statvfs info;
  if (path.empty() || statvfs(FileSystemPath(path).c_str(), &info) != 0) return std::nullopt;
  return DiskBlocks{static_cast<uint64_t>(info.f_bavail), static_cast<uint64_t>(info.f_frsize)};
}

std::string GetProgramFile() {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  return PathFromFileSystem(std::string_view(buffer, static_cast<size_t>(length)));
}

std::string GetProgramFolder() {
  const std::string path = GetProgramFile();
  if (path.empty()) return GetCurrentFolder();
  size_t slash = path.rfind(kPathSeparator);
  return slash == std::string::npos ? GetCurrentFolder() : path.substr(0, slash + 1);
}

std::string GetUserDataFolder() {
  // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules ask.
  if (auto data = FolderFromEnvironment("XDG_DATA_HOME", FolderPathRule::kAbsolute)) return *data + "tavoro/";
  const std::optional<std::string> home = UserHomeFolder();
  return home ? *home + ".local/share/tavoro/" : std::string();
}

bool FolderHasEntries(const std::string& folder) {
  DIR* dir = opendir(FileSystemPath(folder).c_str());
  if (!dir) return false;
  bool found = false;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

bool MakeFileWritable(const std::string& path) {
  if (path.empty()) return false;
  // Opened without following a link and without reading, then changed through the descriptor:
  // the file tested is the file changed, even when the name is swapped for a link meanwhile.
  const int fd = open(FileSystemPath(path).c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool changed = false;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    // A descriptor opened for no access cannot be fchmod-ed; its name under /proc can.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    changed = chmod(self.c_str(), (info.st_mode & 07777) | S_IWUSR) == 0;
  }
  close(fd);
  return changed;
}

}  // namespace platform
