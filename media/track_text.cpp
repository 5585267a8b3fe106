/*
 * Converts track metadata texts to the ANSI code page. UTF-8 goes through UTF-16, with four-byte
 * sequences kept as surrogate pairs. Macintosh text first maps its high bytes through a table to
 * code page 1252. Little-endian UCS-2 converts directly. ConvertMetadataText rewrites a fixed-size
 * buffer in place with the result; a UCS-2 conversion that yields nothing falls back to the bytes
 * up to the first zero.
 */
#include "media/track_text.h"

#include <cstring>
#include <vector>

#include "platform/ansi_text.h"
#include "platform/code_page.h"
#include "platform/locale.h"

namespace media {

namespace {

// Bytes 0x80 to 0xFF of Macintosh text in code page 1252; 0x7F where 1252 has no counterpart.
constexpr uint8_t kMacRomanTo1252[128] = {
    0xC4, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8,  //
    0xEA, 0xEB, 0xED, 0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC,  //
    0x86, 0xB0, 0x7F, 0x7F, 0xA7, 0x95, 0xB6, 0xDF, 0xAE, 0x7F, 0x99, 0xB4, 0xA8, 0x7F, 0xC6, 0xD8,  //
    0x7F, 0x7F, 0x7F, 0x7F, 0xA5, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0xAA, 0xBA, 0x7F, 0xE6, 0xF8,  //
    0xBF, 0xA1, 0xAC, 0x7F, 0x83, 0x7F, 0x7F, 0xAB, 0xBB, 0x85, 0x20, 0xC0, 0xC3, 0xD5, 0x8C, 0x9C,  //
    0x96, 0x97, 0x93, 0x94, 0x91, 0x92, 0xF7, 0x7F, 0xFF, 0x9F, 0x7F, 0xA4, 0x8B, 0x9B, 0x7F, 0x7F,  //
    0x87, 0xB7, 0x82, 0x84, 0x89, 0xC2, 0xCA, 0xC1, 0xCB, 0xC8, 0xCD, 0xCE, 0xCF, 0xCC, 0xD3, 0xD4,  //
    0x7F, 0xD2, 0xDA, 0xDB, 0xD9, 0x7F, 0x7F, 0x98, 0xAF, 0x7F, 0x7F, 0x7F, 0xB8, 0x7F, 0x7F, 0x7F,
};

// UTF-8 continuation bytes have the form 10xxxxxx.
bool IsContinuation(uint8_t b) { return b >= 0x80 && b <= 0xBF; }

// Replaces the text with result (cut to the text's room), zeroing what it held.
void ReplaceText(char* text, size_t length, const std::string& result) {
  std::memset(text, 0, length);
  // The result is taken only up to its first zero byte.
  const std::string_view whole(result.data(), strnlen(result.data(), result.size()));
  const size_t n = platform::AnsiCutLength(whole, length);  // never inside a character
  std::memcpy(text, whole.data(), n);
}

}  // namespace

// Returns the bytes used, 0 at a zero byte (the text's end), or -1 for a four-byte lead, a stray
// continuation byte or a cut sequence. For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9 and
// returns 2.
int Utf8DecodeOne(char16_t* output, const uint8_t* bytes, size_t length) {
  if (length == 0) return -1;
  const uint8_t b0 = bytes[0];
  if (b0 < 0x80) {
    if (output) *output = b0;
    return b0 == 0 ? 0 : 1;
  }
  if ((b0 & 0xE0) == 0xC0 && length >= 2 && IsContinuation(bytes[1])) {
    if (output) *output = static_cast<char16_t>(((b0 & 0x1F) << 6) | (bytes[1] & 0x3F));
    return 2;
  }
  if ((b0 & 0xF0) == 0xE0 && length >= 3 && IsContinuation(bytes[1]) && IsContinuation(bytes[2])) {
    if (output) *output = static_cast<char16_t>(((b0 & 0x0F) << 12) | ((bytes[1] & 0x3F) << 6) | (bytes[2] & 0x3F));
    return 3;
  }
  return -1;
}

namespace {

// A four-byte sequence (a letter beyond the first 65,536: emoji, rarer CJK) as its two UTF-16
// units; false for anything else. One such letter would otherwise cost the whole text.
bool DecodeFourBytes(char16_t units[2], const uint8_t* bytes, size_t length) {
  if (length < 4 || (bytes[0] & 0xF8) != 0xF0 || !IsContinuation(bytes[1]) || !IsContinuation(bytes[2]) || !IsContinuation(bytes[3]))
    return false;
  // For example, F0 9F 98 80 gives code 0x1F600. Less 0x10000 that is 0xF600, which splits into
  // units D83D and DE00.
  const uint32_t code = ((bytes[0] & 0x07u) << 18) | ((bytes[1] & 0x3Fu) << 12) | ((bytes[2] & 0x3Fu) << 6) | (bytes[3] & 0x3Fu);
  if (code < 0x10000 || code > 0x10FFFF) return false;
  units[0] = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
  units[1] = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
  return true;
}

}  // namespace

// Counts the UTF-16 units and writes them only when output is given, so a caller can size its
// buffer with one pass and fill it with a second.
int Utf8ToWide(char16_t* output, const uint8_t* bytes, size_t length) {
  int count = 0;
  while (length > 0) {
    char16_t unit = 0;
    const int used = Utf8DecodeOne(&unit, bytes, length);
    if (char16_t pair[2]; used < 0 && DecodeFourBytes(pair, bytes, length)) {
      if (output) output[count] = pair[0], output[count + 1] = pair[1];
      bytes += 4;
      length -= 4;
      count += 2;
      continue;
    }
    // A sequence that cannot be decoded with more than two bytes left rejects the whole text. With
    // one or two bytes left, it is dropped as a cut tail, keeping what was decoded.
    if (used < 0) return length > 2 ? -1 : count;
    if (used == 0) break;
    if (output) output[count] = unit;
    bytes += used;
    length -= static_cast<size_t>(used);
    ++count;
  }
  return count;
}

std::string Utf8ToAnsi(const std::string& text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int n = Utf8ToWide(nullptr, bytes, text.size());
  // Text that cannot be decoded becomes an empty string, not the raw bytes.
  if (n < 0) return std::string();
  std::u16string wide(static_cast<size_t>(n), u'\0');
  Utf8ToWide(wide.data(), bytes, text.size());
  auto ansi = platform::WideToCodePage(wide, platform::GetAnsiCodePage());
  return ansi ? *ansi : std::string();
}

std::string MacRomanToAnsi(std::string_view text) {
  // Through Windows-1252, the code page earlier builds held these texts in.
  std::string western(text);
  for (char& c : western) {
    const auto b = static_cast<uint8_t>(c);
    // Bytes below 0x80 pass unchanged.
    if (b >= 0x80) c = static_cast<char>(kMacRomanTo1252[b - 0x80]);
  }
  return platform::StoredTextToAnsi(western);
}

std::string MetadataTextToAnsi(int encoding, std::string_view text) {
  // The byte encodings end at their first zero byte. UCS-2 uses the whole text, since zero bytes
  // occur inside its units.
  const std::string_view untilZero = text.substr(0, strnlen(text.data(), text.size()));
  if (encoding == kTextMacRoman) return MacRomanToAnsi(untilZero);
  if (encoding == kTextUtf8) return Utf8ToAnsi(std::string(untilZero));
  if (encoding == kTextUcs2) {
    // Units are little-endian, so 41 00 gives 'A'; an odd trailing byte is ignored.
    std::u16string wide(text.size() / 2, u'\0');
    for (size_t i = 0; i < wide.size(); ++i)
      wide[i] = static_cast<char16_t>(static_cast<uint8_t>(text[2 * i]) | (static_cast<uint8_t>(text[2 * i + 1]) << 8));
    // The text ends at its first zero unit, as a wide string does.
    const size_t end = wide.find(u'\0');
    if (end != std::u16string::npos) wide.resize(end);
    const auto result = platform::WideToCodePage(wide, platform::GetAnsiCodePage());
    if (result && !result->empty()) return *result;
  }
  return std::string(untilZero);
}

void ConvertMetadataText(int encoding, char* text, size_t length) {
  // Any other encoding leaves the buffer untouched.
  if (encoding != kTextMacRoman && encoding != kTextUtf8 && encoding != kTextUcs2) return;
  ReplaceText(text, length, MetadataTextToAnsi(encoding, std::string_view(text, length)));
}

}  // namespace media
