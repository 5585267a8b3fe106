#pragma once
// Names of downloaded track files: a song's title made into a file name with the ".VQT"
// extension, the first free numbered variant of a path (Song.VQT, Song1.VQT, Song2.VQT...),
// and the extension added to a name the user chose.
#include <string>

namespace app {

inline constexpr const char* kTrackExtension = ".VQT";

// True when name ends in ".VQT" in any letter case.
bool HasTrackExtension(const std::string& name);
// name with ".VQT" appended unless it ends so already.
std::string WithTrackExtension(const std::string& name);

// The file name a download of the song titled title gets: the title (at most 259 characters)
// with the characters file names cannot hold replaced, fallback when that is empty, then the
// extension. The name is cut, never inside a character, so that it and a number of up to four
// digits fit a file name of the file system (255 bytes, counted in the UTF-8 it is stored in).
std::string DownloadFileName(const std::string& title, const std::string& fallback);

// path itself when nothing exists there; else path with 1, 2, ... inserted before its last
// four characters (its extension), the first for which nothing exists. Empty when none up to
// 9999 is free.
std::string FirstFreeNumberedPath(const std::string& path);

}  // namespace app
