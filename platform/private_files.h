#pragma once
// Files that must never be reached through a link another user planted: a folder of this user's
// own under the temporary folder, files created exclusively, and files wiped (overwritten with
// zero bytes, then deleted) only when they are plain files. In a shared folder another user may
// put a link where such a file is expected; a write through it would change the link's target.
#include <string>

namespace platform {

// "<temporary folder>tavoro-<uid>/": the user's own scratch folder, with a trailing separator.
std::string UserScratchFolder();
// The folder itself when it is this user's and no one else can write in it; else (a shared
// folder such as /tmp) its "tavoro-<uid>/" made private; empty when that cannot be made. With a
// trailing separator.
std::string PrivateFolderIn(const std::string& folder);
// Makes the folder when missing (mode 0700) and checks that it is a folder, not a link, owned
// by this user and closed to others (its mode is narrowed to 0700 when it was wider).
bool MakePrivateFolder(const std::string& folder);
// Creates an empty file of mode 0600 that did not exist, never through a link; false when
// something already exists at path or it cannot be made.
bool CreateFileExclusively(const std::string& path);
// True when path names a plain file itself (not a link, not a folder).
bool IsPlainFile(const std::string& path);
// Overwrites a plain file with zero bytes in blocks of blockSize, has them written to the disk
// and deletes the file. A link or anything but a plain file is left alone: false.
bool WipeAndDeleteFile(const std::string& path, size_t blockSize);

}  // namespace platform
