#pragma once
// How a recorder's name reads on the screen. A drive reports its vendor and product in fixed-width
// fields padded with blanks ("HP      CD-Writer+ 8100"); the name stays as the drive gave it
// wherever it identifies the drive (the stored default device), and reads with single blanks.
#include <string>

namespace cdrecord {

inline std::string DisplayDeviceName(const std::string& name) {
  std::string shown;
  bool blank = false;
  for (const char c : name) {
    if (c == ' ' || c == '\t') {
      blank = !shown.empty();
      continue;
    }
    if (blank) shown += ' ';
    blank = false;
    shown += c;
  }
  return shown;
}

}  // namespace cdrecord
