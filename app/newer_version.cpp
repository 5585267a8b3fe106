/*
 * Reads version strings into four numbers, reads a track's announcement into a minimum and a
 * newest version, and compares versions. ParseAnnouncement cuts out each version piece and hands
 * it to ParseVersion, and IsLowerVersion then compares the results.
 */
#include "app/newer_version.h"

#include <cctype>
#include <limits>

namespace app {

namespace {

bool IsSeparator(char c) { return c == '.' || c == ',' || c == ' '; }

}  // namespace

PlayerVersion ParseVersion(const std::string& text) {
  PlayerVersion version{};
  size_t at = 0;
  for (uint32_t& number : version) {
    while (at < text.size() && IsSeparator(text[at])) ++at;
    if (at >= text.size()) break;
    uint64_t value = 0;
    for (; at < text.size() && !IsSeparator(text[at]); ++at) {
      // A piece reads as a number up to its first non-digit.
      if (!std::isdigit(static_cast<unsigned char>(text[at]))) {
        while (at < text.size() && !IsSeparator(text[at])) ++at;
        // The rest of the piece is skipped, so "3b7.2" reads as 3 and then 2, giving {3, 2, 0, 0}.
        break;
      }
      // Once value reaches the 32-bit maximum, each further digit keeps it there, so "99999999999"
      // gives 4294967295.
      value = std::min<uint64_t>(std::numeric_limits<uint32_t>::max(), value * 10 + static_cast<uint64_t>(text[at] - '0'));
    }
    number = static_cast<uint32_t>(value);
  }
  return version;
}

AnnouncedVersions ParseAnnouncement(const std::string& text) {
  AnnouncedVersions versions;
  const size_t bar = text.find('|');
  if (bar == std::string::npos) {
    versions.newest = ParseVersion(text);
    return versions;
  }
  std::string rest = text.substr(bar + 1);
  // Only the field right after the first bar is searched, e.g. "x|W=5.0:5.2|y" leaves "W=5.0:5.2".
  rest = rest.substr(0, rest.find('|'));
  const size_t tag = rest.find("W=");
  // Without "W=", both versions stay all zero.
  if (tag == std::string::npos) return versions;
  rest = rest.substr(tag + 2);
  const size_t colon = rest.find(':');
  versions.minimum = ParseVersion(rest.substr(0, colon));
  // With no colon, only the minimum is set and newest stays zero.
  if (colon != std::string::npos) versions.newest = ParseVersion(rest.substr(colon + 1));
  return versions;
}

bool IsLowerVersion(const PlayerVersion& a, const PlayerVersion& b) {
  for (size_t i = 0; i < 3; ++i)
    if (a[i] != b[i]) return a[i] < b[i];
  return false;
}

}  // namespace app
