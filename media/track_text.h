#pragma once
// Texts of track files and delivery servers arrive in one of several encodings; the player keeps
// every text in the user's ANSI code page. These functions convert a text in place by its
// encoding number and decode the UTF-8 behind it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace media {

// Encoding numbers of track texts.
inline constexpr int kTextMacRoman = 2;  // single-byte Macintosh text, mapped to code page 1252
inline constexpr int kTextUtf8 = 3;
inline constexpr int kTextUcs2 = 4;  // little-endian UCS-2 code units
// Any other number: the text is already in the ANSI code page.

// Converts the first `length` bytes of text in place. The buffer holds length + 1 bytes, the last
// a zero byte; a result longer than length (a UTF-8 code page takes up to three bytes where the
// text had one or two) is cut at a whole character. A conversion that cannot be made leaves the text.
void ConvertMetadataText(int encoding, char* text, size_t length);

// The text of a track file's text item in the ANSI code page, whatever room it takes: up to its
// first zero byte (zero unit for UCS-2); a conversion that cannot be made leaves the bytes.
std::string MetadataTextToAnsi(int encoding, std::string_view text);
// A Mac Roman text in the ANSI code page.
std::string MacRomanToAnsi(std::string_view text);

// UTF-8 to the ANSI code page; the empty string when the text does not decode.
std::string Utf8ToAnsi(const std::string& text);
// Number of UTF-16 code units, or -1. Stops at a zero byte; a cut sequence within the last two
// bytes is dropped; a four-byte sequence becomes its two units. Writes the units to output when
// it is not null.
int Utf8ToWide(char16_t* output, const uint8_t* bytes, size_t length);
// Bytes consumed by one sequence of one to three bytes (0 for a zero byte), or -1.
int Utf8DecodeOne(char16_t* output, const uint8_t* bytes, size_t length);

}  // namespace media
