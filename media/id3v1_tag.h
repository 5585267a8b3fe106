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
// An ID3v1.1 comment ends in front of the zero byte and the track number.
inline constexpr size_t kId3v1TrackCommentSize = kId3v1TextSize - 2;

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
  // The bytes the comment may fill: fewer when a track number follows it.
  size_t CommentSize() const { return hasTrack ? kId3v1TrackCommentSize : kId3v1TextSize; }
};

// A field's text without the first bytes of a UTF-8 character that the field's end cut off:
// only when the text fills the field and is UTF-8 with a character of several bytes in front
// of those bytes. Any other text (Latin-1 "Caf\xE9" too) comes back as it is.
std::string_view WithoutCutUtf8Tail(std::string_view text, size_t fieldSize);

}  // namespace media
