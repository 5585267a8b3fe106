#pragma once
// The existence of many files at once, for fills that show thousands of tracks.
#include <string_view>
#include <vector>

namespace platform {

// FileExists for each of many paths (in the user's code page), answered in their order. A
// folder that holds many of them is listed once instead of each of its files being looked up;
// a name the listing does not show as a regular file (absent, a link, no type given, or beyond
// the listing's bound, which grows with the names asked for) is looked up as FileExists would.
std::vector<bool> FilesExist(const std::vector<std::string_view>& paths);

}  // namespace platform
