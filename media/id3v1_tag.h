#pragma once
// CId3v1Tag: the 128-byte ID3v1 tag at the very end of an MP3 file, its texts kept as
// NUL-terminated byte strings (in whatever code page the writer used).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace media {

inline constexpr size_t kId3v1Size = 128;
// Bytes of the text fields: title, artist, album and comment; the year.
inline constexpr size_t kId3v1TextSize = 30;
inline constexpr size_t kId3v1YearSize = 4;

struct CId3v1Tag {
  char title[kId3v1TextSize + 1] = {};
  char artist[kId3v1TextSize + 1] = {};
  char album[kId3v1TextSize + 1] = {};
  char year[kId3v1YearSize + 1] = {};
  char comment[kId3v1TextSize + 1] = {};
  uint8_t hasTrack = 0;  // ID3v1.1: byte 125 is 0 and byte 126 holds the track number
  uint8_t track = 0;
  uint8_t genre = 0;

  // Fills the record from a block that starts with "TAG"; false (and an empty record) otherwise.
  bool Parse(const uint8_t block[kId3v1Size]);
};

// A field's text without the first bytes of a UTF-8 character that a tagger's cut left at its
// end (at the field's end, or one byte short of it to keep a terminating zero): only when the
// text before those bytes is UTF-8 with a character of several bytes. Any other text (Latin-1
// "Caf\xE9" or "M\xFCller \xD0" too) comes back as it is.
std::string_view WithoutCutUtf8Tail(std::string_view text);

}  // namespace media
