/*
 * Turns text into percent escapes and back. PercentDecodeStrict walks the text and hands each '%'
 * to PercentEscapeAt, which reads one escape or reports none, so a bad escape fails the whole
 * decode.
 */
#include "foundation/percent_encode.h"

#include <cctype>

#include "platform/ascii_case.h"

namespace foundation {

std::string PercentEncode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // isalnum can accept bytes above 0x7F in some locales; the second test keeps only ASCII
    // letters and digits. Example: ' ' becomes "%20", byte 0xE9 becomes "%E9".
    if (std::isalnum(byte) && byte < 0x80) {
      encoded += c;
    } else if (c == '-' || c == '_' || c == '.' || c == '~') {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

std::optional<char> PercentEscapeAt(std::string_view text, size_t at) {
  // The length test comes before text[at + 1] and text[at + 2] are read, so a '%' near the end is
  // never read past.
  if (at >= text.size() || text.size() - at < kPercentEscapeLength || text[at] != '%') return std::nullopt;
  const int high = platform::AsciiHexDigitValue(text[at + 1]);
  const int low = platform::AsciiHexDigitValue(text[at + 2]);
  // A negative value marks a character that is no hexadecimal digit.
  if (high < 0 || low < 0) return std::nullopt;
  return static_cast<char>(high * 16 + low);
}

std::optional<std::string> PercentDecodeStrict(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '%') {
      decoded += text[at];
      continue;
    }
    const std::optional<char> byte = PercentEscapeAt(text, at);
    if (!byte) return std::nullopt;
    decoded += *byte;
    // Skips the two digits; the loop's ++at steps past the rest. Example: "a%41b" decodes 'A' at
    // 1, goes on at 4 with 'b'.
    at += kPercentEscapeLength - 1;
  }
  return decoded;
}

}  // namespace foundation
