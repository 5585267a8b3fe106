#pragma once
// Recognising the player in a command line that the registry or the desktop holds.
#include <string>
#include <string_view>

namespace setuphelper {

// The program of a command line: its first token without quotes. A quoted token ends at the
// first double quote that is followed by a blank or the end, so a path that holds a quote of
// its own stays whole unless a blank follows that quote (the quoted form cannot tell the two
// apart). Leading blanks are skipped.
std::string CommandProgram(std::string_view command);

// Whether two names are the same, letters in any case (ASCII).
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Whether the command's program is a file named TavoroPlayer (".exe" allowed) in any folder,
// letters in any case; both "/" and "\" separate folders.
bool IsPlayerCommand(std::string_view command);

}  // namespace setuphelper
