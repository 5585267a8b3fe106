/*
 * Turns the kernel's CD-ROM table into drive letters. CdRomDriveLettersFromInfo takes the names on
 * the first "drive name:" line, keeps each "sr" plus digits, and gives one letter per distinct
 * number from D upward; GetCdRomDriveLetters feeds it the file's whole text.
 */
#include "platform/cdrom_drives.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

constexpr char kFirstCdRomLetter = 'D';
constexpr char kLastLetter = 'Z';
constexpr char kDriveNameField[] = "drive name:";

}  // namespace

std::vector<char> CdRomDriveLettersFromInfo(const std::string& infoText) {
  std::istringstream lines(infoText);
  std::vector<long> numbers;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(kDriveNameField, 0) != 0) continue;
    // The size less one skips the field name without its terminating null.
    std::istringstream names(line.substr(sizeof kDriveNameField - 1));
    for (std::string name; names >> name;) {
      // Only "sr" and a number: anything else is not a name this table gives.
      if (name.size() < 3 || name.size() > 6 || name.compare(0, 2, "sr") != 0) continue;
      if (!std::all_of(name.begin() + 2, name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
      numbers.push_back(std::strtol(name.c_str() + 2, nullptr, 10));
    }
    break;
  }
  std::sort(numbers.begin(), numbers.end());
  // Duplicates count once: "sr0 sr0 sr1" gives D and E.
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  std::vector<char> letters;
  // Stops at Z, so at most 23 letters however many numbers there are.
  for (size_t i = 0; i < numbers.size() && kFirstCdRomLetter + i <= static_cast<size_t>(kLastLetter); ++i)
    letters.push_back(static_cast<char>(kFirstCdRomLetter + i));
  return letters;
}

std::vector<char> GetCdRomDriveLetters() {
  // An unreadable file gives empty text and so no letters.
  std::ifstream in("/proc/sys/dev/cdrom/info");
  std::ostringstream text;
  text << in.rdbuf();
  return CdRomDriveLettersFromInfo(text.str());
}

}  // namespace platform
