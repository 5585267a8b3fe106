#pragma once
// Test-side writer of song-list files, written from the file layout alone (it shares no code
// with the list's own writer), and of entry texts field by field.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

inline void PutU16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

inline void PutU32(std::string& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

inline void PutCount(std::string& out, uint32_t n) {
  if (n < 0xFFFF) {
    PutU16(out, n);
  } else {
    PutU16(out, 0xFFFF);
    PutU32(out, n);
  }
}

inline void PutText(std::string& out, const std::string& text) {
  const size_t n = text.size();
  if (n < 0xFF) {
    out += static_cast<char>(n);
  } else if (n < 0xFFFE) {
    out += '\xFF';
    PutU16(out, static_cast<uint32_t>(n));
  } else {
    out += '\xFF';
    PutU16(out, 0xFFFF);
    PutU32(out, static_cast<uint32_t>(n));
  }
  out += text;
}

// The 48-byte header: name in 40 bytes, magic, entry count.
inline std::string Header(const std::string& name, const char* magic, uint32_t count) {
  std::string out = name;
  out.resize(40, '\0');
  out += std::string(magic, 4);
  PutU32(out, count);
  return out;
}

inline std::string ExtensionBlock(uint32_t value, const std::string& text) {
  std::string out;
  PutU32(out, value);
  std::string field = text;
  field.resize(64, '\0');
  return out + field;
}

// Both arrays; lengths are the texts' own unless given.
inline std::string Arrays(const std::vector<std::string>& texts, std::vector<uint16_t> lengths = {}) {
  if (lengths.empty()) {
    for (const std::string& t : texts) lengths.push_back(static_cast<uint16_t>(t.size()));
  }
  std::string out;
  PutCount(out, static_cast<uint32_t>(lengths.size()));
  for (uint16_t n : lengths) PutU16(out, n);
  PutCount(out, static_cast<uint32_t>(texts.size()));
  for (const std::string& t : texts) PutText(out, t);
  return out;
}

inline std::string SongListFile(const char* magic, const std::string& name, const std::vector<std::string>& texts) {
  return Header(name, magic, static_cast<uint32_t>(texts.size())) + Arrays(texts);
}

inline std::string Field(const std::string& text) { return std::to_string(text.size()) + "|" + text + "|"; }

struct EntryTexts {
  std::string kind = "local";
  std::string path = "/music/a.vqt";
  std::string title = "Title";
  std::string artist = "Artist";
  std::string album = "Album";
  int duration = 1234;
  std::string genre = "Genre";
  std::string action = "stream";
  std::string volume = "Volume";  // version 4
  std::string extra = "0";        // version 5
  int blobCount = 0;
  std::string blob;
};

// An entry text as a record's packing writes it for the given version.
inline std::string EntryText(const EntryTexts& e, int version) {
  std::string t = e.kind + "|" + Field(e.path) + Field(e.title) + Field(e.artist) + Field(e.album) +
                  std::to_string(e.duration) + "|" + Field(e.genre) + Field(e.action);
  if (version == 4) t += Field(e.volume);
  if (version == 5) t += Field(e.extra);
  t += std::to_string(e.blobCount) + "|" + Field(e.blobCount ? e.blob : "") + "0";
  return t;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace testsupport
