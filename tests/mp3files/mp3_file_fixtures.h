#pragma once
// MP3 file fixtures: the committed files of tests/data/mp3file/ with the lengths mpg123 decodes
// (lengths.txt), and small files built in memory from frame headers and tags.
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/file_fixtures.h"

namespace mp3test {

inline std::string Fixture(const std::string& name) { return std::string(TAVORO_TEST_DATA) + "/mp3file/" + name; }

struct ReferenceLength {
  uint64_t samples = 0;  // per channel, as mpg123 decodes the file
  uint32_t rate = 0;
  uint32_t channels = 0;
};

// lengths.txt, or long_lengths.txt for the long files: "name samples rate channels" per line.
inline std::map<std::string, ReferenceLength> ReferenceLengths(const std::string& list = "lengths.txt") {
  std::map<std::string, ReferenceLength> lengths;
  std::ifstream in(Fixture(list));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name;
    ReferenceLength length;
    if (fields >> name >> length.samples >> length.rate >> length.channels) lengths[name] = length;
  }
  return lengths;
}

// A frame of `length` bytes that starts with the header bytes and is otherwise zero.
inline std::vector<uint8_t> Frame(std::vector<uint8_t> header, size_t length) {
  header.resize(length, 0);
  return header;
}

// Layer III, MPEG-1, 128 kbit/s, 44100 Hz, joint stereo: 417 bytes unpadded.
inline const std::vector<uint8_t> kM1L3_128 = {0xFF, 0xFB, 0x90, 0x40};
inline constexpr size_t kM1L3_128Length = 417;

// Layer III, MPEG-1, 32 kbit/s, 44100 Hz, joint stereo: 104 bytes unpadded, for small files.
inline const std::vector<uint8_t> kM1L3_32 = {0xFF, 0xFB, 0x10, 0x40};
inline constexpr size_t kM1L3_32Length = 104;

inline void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

// count frames of the 128 kbit/s kind, or of the header and length given.
inline std::vector<uint8_t> CbrFrames(size_t count, const std::vector<uint8_t>& header = kM1L3_128,
                                      size_t length = kM1L3_128Length) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < count; ++i) Append(out, Frame(header, length));
  return out;
}

// An ID3v1 tag; with a track number when track is not 0.
inline std::vector<uint8_t> Id3v1(const std::string& title, const std::string& comment, uint8_t track) {
  std::vector<uint8_t> tag(128, 0);
  tag[0] = 'T', tag[1] = 'A', tag[2] = 'G';
  std::copy(title.begin(), title.end(), tag.begin() + 3);
  std::copy(comment.begin(), comment.end(), tag.begin() + 97);
  if (track != 0) {
    tag[125] = 0;
    tag[126] = track;
  }
  tag[127] = 17;
  return tag;
}

// An APEv2 tag with items of `itemBytes` bytes (their content does not matter here): with its
// 32-byte header when header is set, and the footer's size field off by sizeError.
inline std::vector<uint8_t> ApeTag(size_t itemBytes, bool header, int64_t sizeError = 0) {
  const auto part = [&](bool isHeader) {
    std::vector<uint8_t> bytes = {'A', 'P', 'E', 'T', 'A', 'G', 'E', 'X'};
    const uint32_t size = static_cast<uint32_t>(static_cast<int64_t>(itemBytes + 32) + sizeError);
    const uint32_t flags = (header ? 0x80000000u : 0) | (isHeader ? 0x20000000u : 0);
    for (uint32_t field : {2000u, size, 1u, flags})
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(field >> (8 * i)));
    bytes.resize(32, 0);
    return bytes;
  };
  std::vector<uint8_t> tag;
  if (header) Append(tag, part(true));
  tag.resize(tag.size() + itemBytes, 'a');
  Append(tag, part(false));
  return tag;
}

// An ID3v2.4 tag with a footer around a body of `bodyBytes` bytes, as a tagger appends it; the
// footer's size field is `footerSize` when given, else the body's.
inline std::vector<uint8_t> FootedId3v2(uint32_t bodyBytes, int64_t footerSize = -1) {
  const auto syncSafe = [](uint32_t n) {
    return std::vector<uint8_t>{static_cast<uint8_t>((n >> 21) & 0x7F), static_cast<uint8_t>((n >> 14) & 0x7F),
                                static_cast<uint8_t>((n >> 7) & 0x7F), static_cast<uint8_t>(n & 0x7F)};
  };
  std::vector<uint8_t> tag = {'I', 'D', '3', 4, 0, 0x10};
  Append(tag, syncSafe(bodyBytes));
  tag.resize(tag.size() + bodyBytes, 0);
  Append(tag, {'3', 'D', 'I', 4, 0, 0x10});
  Append(tag, syncSafe(footerSize < 0 ? bodyBytes : static_cast<uint32_t>(footerSize)));
  return tag;
}

}  // namespace mp3test
