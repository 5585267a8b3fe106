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

// lengths.txt: "name samples rate channels" per line.
inline std::map<std::string, ReferenceLength> ReferenceLengths() {
  std::map<std::string, ReferenceLength> lengths;
  std::ifstream in(Fixture("lengths.txt"));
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

inline void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

// count frames of the 128 kbit/s kind.
inline std::vector<uint8_t> CbrFrames(size_t count) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < count; ++i) Append(out, Frame(kM1L3_128, kM1L3_128Length));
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

}  // namespace mp3test
