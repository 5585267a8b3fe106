#pragma once
// A file named on a tool's command line, checked as the player's launcher checks its own: a name
// whose bytes the user's code page cannot hold (under UTF-8, bytes that are not UTF-8, as in a
// Latin-1 name from an old archive or a FAT stick) would reach the file of the letters those bytes
// stand for in Windows-1252, another file or none, through the player's file calls.
#include <string>

namespace tools {

// True when word (with the folder a relative name is taken from) names its file through the code
// page; else false, with "TOOL: WORD: ..." on standard error.
bool IsHeldFileName(const char* tool, const std::string& word);

}  // namespace tools
