#pragma once
// Texts from a track (its tags, its server) as the face and the window show them: a tag may hold
// line breaks, tabs and other control characters, and an old tag pads its fields with blanks.
#include <string>

namespace app {

// Each control character shows as a blank; the blanks that end the text are left out.
inline std::string CleanDisplayText(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace app
