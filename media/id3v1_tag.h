#pragma once
// CId3v1Tag: the 128-byte ID3v1 tag at the very end of an MP3 file, its texts kept as
// NUL-terminated byte strings (in whatever code page the writer used).
#include <cstddef>
#include <cstdint>

namespace media {

inline constexpr size_t kId3v1Size = 128;

struct CId3v1Tag {
  char title[31] = {};
  char artist[31] = {};
  char album[31] = {};
  char year[5] = {};
  char comment[31] = {};
  uint8_t hasTrack = 0;  // ID3v1.1: byte 125 is 0 and byte 126 holds the track number
  uint8_t track = 0;
  uint8_t genre = 0;

  // Fills the record from a block that starts with "TAG"; false (and an empty record) otherwise.
  bool Parse(const uint8_t block[kId3v1Size]);
};

}  // namespace media
