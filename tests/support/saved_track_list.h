#pragma once
// A saved track list (".qsl") read by a reader of the file layout of its own, apart from the
// product's, for tests that check what an import or a save wrote.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

inline std::string ReadImportFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A ".qsl" file as its layout says: a 40-byte name, "sls5", a u32 count, the counted array of
// entry lengths, the counted array of entry texts (counts as u16, texts with a one-byte length
// below 255, else 0xFF and a u16); an entry's text is "local|" and fields written as their
// length in decimal, "|" and their bytes, or, for a bare entry (a file the list keeps by its
// path alone, and every entry of the list of track lists), "local|" and the path.
struct SavedTrackList {
  std::string name;
  std::vector<std::string> paths;  // each entry's path, the first field after "local|"
  std::vector<bool> bare;          // for each entry: kept by its path alone
  bool readable = false;
};

inline SavedTrackList ReadSavedTrackList(const std::string& path) {
  const std::string bytes = ReadImportFile(path);
  SavedTrackList list;
  size_t at = 0;
  auto u16 = [&](uint32_t& value) {
    if (at + 2 > bytes.size()) return false;
    value = static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8);
    at += 2;
    return true;
  };
  if (bytes.size() < 48 || bytes.compare(40, 4, "sls5") != 0) return list;
  list.name = bytes.substr(0, bytes.find('\0'));
  const uint32_t count = static_cast<uint8_t>(bytes[44]) | (static_cast<uint8_t>(bytes[45]) << 8);
  at = 48;
  uint32_t lengths = 0, texts = 0, skip = 0;
  if (!u16(lengths)) return list;
  for (uint32_t i = 0; i < lengths; ++i)
    if (!u16(skip)) return list;
  if (!u16(texts)) return list;
  for (uint32_t i = 0; i < texts && i < count; ++i) {
    if (at >= bytes.size()) return list;
    uint32_t length = static_cast<uint8_t>(bytes[at++]);
    if (length == 0xFF && !u16(length)) return list;
    if (at + length > bytes.size()) return list;
    const std::string text = bytes.substr(at, length);
    at += length;
    if (!text.starts_with("local|")) return list;
    // The path field: its length in decimal, "|", the bytes; a bare entry has no length.
    const size_t bar = text.find('|', 6);
    const bool bare = bar == std::string::npos || bar == 6 ||
                      text.find_first_not_of("0123456789", 6) != bar;
    list.bare.push_back(bare);
    if (bare) {
      list.paths.push_back(text.substr(6));
      continue;
    }
    list.paths.push_back(text.substr(bar + 1, std::stoul(text.substr(6, bar - 6))));
  }
  list.readable = list.paths.size() == count;
  return list;
}

}  // namespace testsupport
