/*
 * Reads the fixed byte layout of an ID3v1 block into the record, copying each text field from its
 * set offset with a bounded, NUL-terminated copy. It also removes a UTF-8 character cut short at a
 * text field's end.
 */
#include "media/id3v1_tag.h"

#include <algorithm>
#include <cstring>

#include "platform/code_page.h"

namespace media {

namespace {

template <size_t N>
void CopyField(char (&field)[N], const uint8_t* from, size_t length) {
  static_assert(N > 0);
  // A field holds at most N - 1 bytes, keeping room for the zero: all 30 bytes of a title fit the
  // 31-byte array.
  const size_t n = length < N - 1 ? length : N - 1;
  std::memcpy(field, from, n);
  field[n] = '\0';
}

bool IsUtf8Continuation(char c) { return (static_cast<uint8_t>(c) & 0xC0) == 0x80; }

// Bytes of the UTF-8 character that the byte starts; 0 for a byte that starts none.
size_t Utf8SequenceLength(char c) {
  const auto byte = static_cast<uint8_t>(c);
  if (byte >= 0xC2 && byte <= 0xDF) return 2;
  if (byte >= 0xE0 && byte <= 0xEF) return 3;
  if (byte >= 0xF0 && byte <= 0xF4) return 4;
  return 0;
}

}  // namespace

std::string_view WithoutCutUtf8Tail(std::string_view text) {
  if (platform::IsValidUtf8(text)) return text;
  // The last lead byte, with at most the two continuation bytes a cut character keeps.
  size_t lead = text.size();
  while (lead > 0 && text.size() - lead < 2 && IsUtf8Continuation(text[lead - 1])) --lead;
  if (lead == 0) return text;
  --lead;
  const size_t length = Utf8SequenceLength(text[lead]);
  // A whole sequence, or a byte that starts none, keeps the text. A trailing E2 82 has two bytes
  // where E2 needs three, so it is cut.
  if (length == 0 || length <= text.size() - lead) return text;
  const std::string_view head = text.substr(0, lead);
  // The head must hold a byte of 0x80 or above, so ASCII followed by a lone high byte stays whole.
  const bool multiByte = std::any_of(head.begin(), head.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
  return multiByte && platform::IsValidUtf8(head) ? head : text;
}

bool CId3v1Tag::Parse(const uint8_t block[kId3v1Size]) {
  *this = CId3v1Tag();
  if (std::memcmp(block, "TAG", 3) != 0) return false;
  CopyField(title, block + 3, kId3v1TextSize);
  CopyField(artist, block + 33, kId3v1TextSize);
  CopyField(album, block + 63, kId3v1TextSize);
  CopyField(year, block + 93, kId3v1YearSize);
  CopyField(comment, block + 97, kId3v1TextSize);
  // A zero at byte 125 marks ID3v1.1, whose byte 126 is the track number.
  if (block[125] == 0) {
    hasTrack = 1;
    track = block[126];
  }
  genre = block[127];
  return true;
}

}  // namespace media
