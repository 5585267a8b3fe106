#pragma once
// The program's version, read from the "FileVersion" text of its version block ("a, b, c, d"),
// in two forms: the short form servers receive, "a.(b*256+c).d", and the About box's display
// form, "a.b" or "a.b.c" followed by "  Build d".
#include <cstddef>
#include <optional>
#include <string>

namespace app {

// The "FileVersion" value of block "040904b0" of the program's version resource; nothing
// when the resource or the value is missing.
std::optional<std::string> ProgramFileVersionText();

// "a.(b*256+c).d" of the four numbers of text, each read after the previous comma (missing
// ones are 0, each at most 65535 as a version part is).
std::string ShortVersionForm(const std::string& text);
// Blanks removed, the first comma a "."; at the second comma the text ends, unless the third
// number is not 0, when it becomes "." and the text runs to the third comma; "  Build " and
// the fourth number follow when there is a third comma and the whole has at most room - 1
// characters. The result has at most room - 1 characters.
std::string DisplayVersionForm(const std::string& text, size_t room);

// The short form of the program's own version; empty without a version text.
std::string ProgramVersionShort();

}  // namespace app
