#pragma once
// Simple tests on files and names that the whole program shares.
#include <cstdint>
#include <string>
#include <string_view>

namespace foundation {

// 1 when something (file or folder) exists at the path.
int FileExists(const std::string& path);

// 0 for no path or one of two characters or fewer; 1 when the free space of the path's file
// system cannot be told; else 1 when the space free to this user, less two allocation blocks
// kept back, holds count bytes. A path that does not exist yet is measured at its nearest
// existing parent folder.
int HasEnoughDiskSpace(const std::string& path, uint64_t count);

// Replaces each character not allowed in file names (? \ " / < > * | :) by an underscore.
void MakeValidFileName(std::string& name);

// The extension of a path's file name, after its last '.', without the dot and in upper-case
// ASCII ("MP3"); empty when the file name has no '.' (a dot in a folder's name is not one).
std::string UpperExtension(std::string_view path);

}  // namespace foundation
