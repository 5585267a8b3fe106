/*
 * Finds the FileVersion text of the program's version resource and turns its four comma-separated
 * numbers into the server's short form or the About box's display form. VersionParts finds the
 * start of each number and LeadingNumber reads it. ProgramVersionShort chains the lookup and the
 * short form.
 */
#include "app/program_version.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "faceplate/faceplate_manager.h"
#include "framework/resource/resource_module.h"
#include "resources/resource.h"

namespace app {

namespace {

constexpr char kStringBlock[] = "040904b0";
constexpr char kFileVersionValue[] = "FileVersion";
constexpr unsigned kLargestPart = 65535;

// The decimal number at the start of text (after blanks), saturated at a version part's limit.
unsigned LeadingNumber(const std::string& text, size_t from) {
  while (from < text.size() && text[from] == ' ') ++from;
  unsigned value = 0;
  // Each step clamps, so "99999" reads as 65535. A non-digit ends the number, and no digits give
  // 0.
  for (; from < text.size() && std::isdigit(static_cast<unsigned char>(text[from])); ++from)
    value = std::min<unsigned>(kLargestPart, value * 10 + static_cast<unsigned>(text[from] - '0'));
  return value;
}

// The four numbers: the first at the start, each further one after the next comma.
std::array<unsigned, 4> VersionParts(const std::string& text) {
  std::array<unsigned, 4> parts{};
  size_t at = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) {
      // The search starts after the previous comma, so "1, 2" gives 1, 2, 0, 0. Once no comma
      // remains, the later parts stay 0.
      at = text.find(',', at);
      if (at == std::string::npos) break;
      ++at;
    }
    parts[i] = LeadingNumber(text, at);
  }
  return parts;
}

}  // namespace

std::optional<std::string> ProgramFileVersionText() {
  // The module the faceplate manager loads resources from, else the program's.
  CFaceplateManager* manager = TheFaceplateManager();
  auto module = manager ? manager->GetResourceHandle() : nullptr;
  // The program's module is used only when the faceplate manager is absent or gives no module.
  if (!module) module = framework::AppResourceModule();
  const framework::VersionResource* version = module ? module->FindVersion(VS_VERSION_INFO) : nullptr;
  if (!version) return std::nullopt;
  for (const framework::VersionStringTable& table : version->stringTables) {
    // Only the block named kStringBlock is searched, and the first value named FileVersion wins.
    if (table.language != kStringBlock) continue;
    for (const auto& [name, value] : table.values)
      if (name == kFileVersionValue) return value;
  }
  return std::nullopt;
}

std::string ShortVersionForm(const std::string& text) {
  const std::array<unsigned, 4> v = VersionParts(text);
  // Example: "1, 2, 3, 4" gives "1.515.4", since 2*256+3 = 515.
  return std::to_string(v[0]) + "." + std::to_string(v[1] * 256 + v[2]) + "." + std::to_string(v[3]);
}

std::string DisplayVersionForm(const std::string& text, size_t room) {
  // A room of 0 would make room - 1 wrap around, so it returns empty first.
  if (room == 0) return {};
  std::string packed;
  for (char c : text)
    if (c != ' ') packed += c;
  const std::array<unsigned, 4> v = VersionParts(packed);
  // shown keeps packed's character positions, so comma indexes found in packed stay valid in shown
  // until it is cut.
  std::string shown = packed;
  const size_t first = packed.find(',');
  size_t third = std::string::npos;
  if (first != std::string::npos) {
    shown[first] = '.';
    const size_t second = packed.find(',', first + 1);
    if (second != std::string::npos) {
      third = packed.find(',', second + 1);
      // Example: "1,2,3,7" becomes "1.2.3", then "1.2.3  Build 7". "1,2,0,7" cuts at the second
      // comma to "1.2", then "1.2  Build 7".
      if (v[2] != 0) {
        shown[second] = '.';
        shown = shown.substr(0, third);
      } else {
        shown = shown.substr(0, second);
      }
    }
  }
  // Without a third comma no build follows, e.g. "1,2,3" stays "1.2.3".
  shown = shown.substr(0, room - 1);
  if (third != std::string::npos) {
    const std::string build = "  Build " + std::to_string(v[3]);
    // The build text is added whole or not at all.
    if (shown.size() + build.size() <= room - 1) shown += build;
  }
  return shown;
}

std::string ProgramVersionShort() {
  const std::optional<std::string> text = ProgramFileVersionText();
  return text ? ShortVersionForm(*text) : std::string();
}

}  // namespace app
