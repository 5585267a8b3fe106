#pragma once
// Files and folders as the player uses them: existence tests, folder creation, moving, copying
// and deleting files, listing a folder, the current folder, the temporary folder, free disk
// space and the folder of the program file. Folder paths that these functions return end with
// a separator, as the Windows paths the player builds on did, so that a file name can be
// appended directly.
#include <compare>
#include <functional>
#include <cstdio>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr char kPathSeparator = '/';

bool FileExists(const std::string& path);    // a regular file (or a link to one)
// The same for a path spelled as the system spells it, not passed through the code page: a name
// of bytes the code page cannot hold names its own file.
bool SystemFileExists(const std::string& systemPath);
bool FolderExists(const std::string& path);  // a folder (or a link to one)
bool NameTaken(const std::string& path);     // anything at all, a link that leads nowhere too
// True when both paths name one existing file or folder (same device and inode): names that
// differ in letter case on a file system that ignores case (FAT, SMB), or links.
bool IsSameExistingFile(const std::string& a, const std::string& b);
// True when two paths name one file as the file system sees them: the same text, or texts that
// differ only in ASCII letter case and name one existing file (a file system that ignores case).
// "Song.mp3" and "song.mp3" beside each other on a Linux file system are two files.
bool NameTheSameFile(const std::string& a, const std::string& b);
// Gives to the permissions of from when from is a regular file (a file that takes another's
// place keeps what its user set); true when there was nothing to give or it was given.
bool CopyFilePermissions(const std::string& from, const std::string& to);

// Creates one folder; true when it exists as a folder afterwards (an existing one is no error).
bool CreateFolder(const std::string& path);
// Creates the folder and every missing parent.
bool CreateFolderTree(const std::string& path);
// Removes an empty folder.
bool RemoveFolder(const std::string& path);

bool DeleteFile(const std::string& path);
// Renames a file or folder. Without replace it fails when the target exists, as MoveFile does.
bool MoveFile(const std::string& from, const std::string& to, bool replace);
// Copies a file's bytes. With failIfExists it fails when the target exists.
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists);

std::optional<uint64_t> FileSize(const std::string& path);

// What reading a whole file found. kFailed is an open or read that failed (too many open files,
// no permission, an I/O error): it says nothing of what the file holds.
enum class WholeFileRead { kRead, kMissing, kNotAFile, kFailed };
// Reads the whole file (a link followed) into bytes; error receives errno when the read failed.
// Nothing but a regular file is read, and the open never waits (a fifo is kNotAFile). A file of
// more than maxBytes is kFailed with EFBIG, read no further than that.
WholeFileRead ReadWholeFile(const std::string& path, std::string& bytes, int& error,
                            std::optional<uint64_t> maxBytes = std::nullopt);
// Flushes an open stream and has the system write the file's data to the disk (fsync).
bool SyncStream(std::FILE* stream);

// Has the system write the folder that holds path (a file system path) to the disk, so that a
// rename or a new name in it outlives a crash.
void SyncFolderOf(const std::string& path);

// The file a name stands for when the name is a symbolic link (a link of a link too): the last
// link's target, made absolute from the link's folder, whether or not it exists yet; otherwise
// the name itself. For the user's own files kept elsewhere through a link, which a replacement
// writes where they are rather than putting a plain file in the link's place.
std::string LinkedFilePath(const std::string& path);

// Writes bytes to a synced temporary file beside path (named as unfinished_writes.h says, so
// that a clean-up can tell it from the user's files) and renames it over
// path, then syncs the folder: a reader, or a crash, sees the old file or the whole new one,
// never a part. mode gives the file's permissions; without it an existing file keeps its own
// and a new one gets what the user's new files get (kNewFilePermissions less the umask). On
// failure the temporary file is removed, path is untouched and errno says why.
bool ReplaceFileContents(const std::string& path, std::string_view bytes, std::optional<unsigned> mode = std::nullopt);
// The same without the syncs, for files that only running processes read and that need not
// outlive a crash (the runtime folder's): readers still see the old file or the whole new one,
// and the writer does not wait for the disk.
bool ReplaceFileContentsForProcesses(const std::string& path, std::string_view bytes, unsigned mode);
// The same as ReplaceFileContents through a temporary file of a fixed name (not followed when it is a link), for
// stores whose companion file has a known name.
bool ReplaceFileContentsThrough(const std::string& path, const std::string& temporary, std::string_view bytes,
                                std::optional<unsigned> mode = std::nullopt);

// Removes the temporary files that ReplaceFileContents leaves when its writer is killed before
// the rename, for each target name that ours accepts; a file whose writer still runs, and any
// name the program does not make, is left (see unfinished_writes.h).
void RemoveUnfinishedWrites(const std::string& folder, const std::function<bool(const std::string& name)>& ours);
// The same for one file's own temporary files, beside path: for a writer that replaces a file in
// a folder it shares with others (the user's configuration, a faceplate folder).
void RemoveUnfinishedWritesOf(const std::string& path);

struct FolderEntry {
  std::string name;  // without the folder
  bool isFolder = false;
  uint64_t size = 0;
  int64_t modifiedSeconds = 0;  // seconds since 1970
  bool isLink = false;  // set by ReadFolderEntries only: the entry is a symbolic link
  // False when the name on the disk has no form in the code page (a letter a legacy code page
  // lacks, or bytes that are not UTF-8 under UTF-8): name then reaches no file.
  bool representable = true;
};
// The entries of a folder whose names match pattern ('*' and '?' wildcards, case-insensitive as
// on the player's original file systems), without "." and "..", sorted by name. Empty when the
// folder cannot be read.
std::vector<FolderEntry> ListFolder(const std::string& folder, const std::string& pattern = "*");
// Whether a folder holds anything besides "." and "..": reads at most its first entries, so a
// folder of thousands costs no more than one of two. False when it cannot be read.
bool FolderHasEntries(const std::string& folder);
// Whether a name matches a ListFolder pattern ('*' and '?', without regard to case).
bool NameMatchesPattern(const std::string& name, const std::string& pattern);
// Every entry of a folder, unsorted, links not followed: a link is isLink and never isFolder,
// and sizes and times are not read. Nothing when the folder cannot be opened.
std::optional<std::vector<FolderEntry>> ReadFolderEntries(const std::string& folder);
// Clears a file's read-only state (the owner may write it again), as a delete of a file with
// attributes expects. Only a regular file itself: a link is never followed, so a link to a file
// elsewhere (or anything but a regular file) is false and nothing changes.
bool MakeFileWritable(const std::string& path);

// What a path names, links followed: the same identity means the same file or folder.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  auto operator<=>(const FileIdentity&) const = default;
};
std::optional<FileIdentity> GetFileIdentity(const std::string& path);
// What tells one version of a file from another, for stores that replace their file by a rename:
// a new file is a new inode, and an edit in place changes the size or the time.
struct FileVersion {
  FileIdentity identity;
  int64_t size = 0;
  int64_t modifiedNs = 0;
  bool operator==(const FileVersion&) const = default;
};
// Nothing when no file is there.
std::optional<FileVersion> GetFileVersion(const std::string& path);
// The label of the file system that holds path, as udev lists labels under /dev/disk/by-label
// (its \xHH escapes undone); empty when that file system has none or path does not exist.
std::string GetVolumeLabel(const std::string& path);
// True when the folder is the root of its file system (a mount point, or "/").
bool IsFileSystemRoot(const std::string& folder);

// Whether the path starts at the root: it names the same file from any current folder.
bool IsAbsolutePath(std::string_view path);
std::string GetCurrentFolder();  // with a trailing separator; empty when it cannot be read
// path as it names its file from any folder: a relative path is taken from the current folder
// (leading "./" dropped, links not resolved). Empty when the current folder cannot be read.
std::string AbsolutePath(const std::string& path);
// The same for a path as the system gave it (a command-line word), taken from the current
// folder as the system names it: a folder whose name has no form in the code page stays itself.
std::string AbsoluteSystemPath(const std::string& systemPath);
// AbsoluteSystemPath made plain as PlainPath makes it ("." and ".." parts gone), when the plain
// path names the same file: a link before a ".." may lead elsewhere, and then, or when no file
// is there, the path keeps its parts.
std::string PlainAbsoluteSystemPath(const std::string& systemPath);
bool SetCurrentFolder(const std::string& path);
// written taken from folder unless it begins with the separator, and made plain in its text
// alone: "." parts and doubled separators dropped, a ".." taking away the part before it (at the
// root it stays at the root). One file's spellings become one path; links are not looked at.
std::string PlainPath(std::string_view written, std::string_view folder);

// TMPDIR when it names a folder, else /tmp; with a trailing separator.
std::string GetTempFolder();
// Bytes available to this user on the file system that holds path.
std::optional<uint64_t> GetFreeDiskSpace(const std::string& path);
// The same counted in the file system's allocation blocks.
struct DiskBlocks {
  uint64_t freeBlocks = 0;  // available to this user
  uint64_t blockSize = 0;   // bytes
};
std::optional<DiskBlocks> GetFreeDiskBlocks(const std::string& path);
// The running program file's full path; empty when the system does not tell it.
std::string GetProgramFile();
// The folder of the running program file, with a trailing separator.
std::string GetProgramFolder();
// The folder for the player's own data of this user: $XDG_DATA_HOME/tavoro/ when that variable
// names an absolute path, else $HOME/.local/share/tavoro/; empty when neither is known. It is
// only named here, not created.
std::string GetUserDataFolder();

// Replaces each character that file names on the player's original file systems cannot hold
// (? \ " / < > * | :) by an underscore, in place.
void ReplaceCharactersNotAllowedInFileNames(std::string& name);

// path with a trailing separator added when it lacks one (empty stays empty).
std::string WithTrailingSeparator(std::string path);
// The folder part of path up to its last separator, which it keeps; empty for a bare name.
std::string FolderOfPath(const std::string& path);

}  // namespace platform
