#pragma once
// Names that come from outside (list titles, media names from a server, faceplate names) made
// into plain file names, and files opened for writing without following a link at their name.
//
// A plain file name names one entry of a folder: it holds no separator, no control byte, is not
// "." or "..", is not empty and is at most kMaxPlainFileNameBytes long. Files are opened inside
// their folder (openat on the folder) with O_NOFOLLOW: a link planted at the name, dangling or
// not, makes the open fail rather than write where it points; an existing file is written only
// when it is a regular file of this user's (or a character device, such as /dev/null).
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// Room is left for the suffixes the program adds to a name (".qsl", " 12", a temporary's
// ".tavoro-tmp-<pid>-XXXXXX") within the 255 bytes a file name can hold.
inline constexpr size_t kMaxPlainFileNameBytes = 200;

// The plain file name made of name: each separator, control byte and character the player's
// original file systems refuse (? \ " / < > * | :) becomes '_', the name is cut so that it holds
// at most kMaxPlainFileNameBytes as stored (UTF-8), never inside a character of the user's code
// page, in which names and paths are given. Empty when nothing usable is left
// (an empty name, "." or ".." and names of dots only).
std::string MakePlainFileName(std::string_view name);
// True when name is already a plain file name: MakePlainFileName leaves it as it is.
bool IsPlainFileName(std::string_view name);

enum class WriteOpen {
  kCreateNew,          // a new file; fails (EEXIST) when anything is at the name
  kCreateOrTruncate,   // a new file, or an existing file of the user's emptied
  kCreateOrKeep,       // a new file, or an existing file of the user's as it stands
  kExisting,           // an existing file of the user's as it stands (ENOENT without one)
};

// What a new file of the user's is made with, as other programs make theirs: the umask decides
// what is left of it.
inline constexpr unsigned kNewFilePermissions = 0666;

// Opens path for writing (and reading, with readToo) as how says, without following a link at
// its last component. A new file gets permissions (less the umask). The descriptor, or -1 with
// errno set: ELOOP for a link, EEXIST for kCreateNew, EPERM for a file that is not a regular
// file of the user's or a character device.
int OpenForWriting(const std::string& path, WriteOpen how, bool readToo = false, unsigned permissions = kNewFilePermissions);
// The same for a name inside folder; a name that is not plain fails with EINVAL.
int OpenInFolder(const std::string& folder, std::string_view name, WriteOpen how, bool readToo = false,
                 unsigned permissions = kNewFilePermissions);

// The same as a standard stream; mode is fopen's ("wb", "w+b", "r+b": '+' reads too). Null with
// errno set.
std::FILE* OpenStreamForWriting(const std::string& path, WriteOpen how, const char* mode);

// Writes all of data to fd, going on after short writes and interruptions.
bool WriteAllTo(int fd, const void* data, size_t length);
// Syncs and closes fd; false when either fails (a write that failed at close, a full disk).
// fd is closed in every case.
bool SyncAndClose(int fd);

}  // namespace platform
