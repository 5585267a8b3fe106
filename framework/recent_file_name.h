#pragma once
// How the recent-file list names a file in the File menu: the whole path when it is short, else
// shortened to about kRecentNameLetters letters, so that a deep folder does not make the menu as
// wide as the screen. Only the menu's text is short: the list keeps the path.
#include <cstddef>
#include <string>
#include <string_view>

namespace framework {

inline constexpr size_t kRecentNameLetters = 30;

// "/home/user/Music/Rock/Song.mp3" becomes "/.../Rock/Song.mp3": the file's name with as many of
// its nearest folders as fit. A name too long by itself is shown alone and whole. Letters are
// counted in the code page, never cut in the middle.
std::string RecentFileDisplayName(std::string_view path, size_t letters = kRecentNameLetters);

}  // namespace framework
