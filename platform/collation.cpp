#include "platform/collation.h"

#include <array>
#include <cstdint>
#include <optional>

#include "platform/code_page.h"
#include "platform/locale.h"

namespace platform {
namespace {

// The base letter of each precomposed letter of U+00C0..U+017F whose accent is a non-spacing
// mark; '.' where the letter has no such decomposition (Æ, Ø, ß, Đ, Ł, Œ ...) and stays itself.
constexpr std::string_view kLatin1Bases =
    "AAAAAA.CEEEEIIII.NOOOOO..UUUUY.."   // U+00C0..U+00DF
    "aaaaaa.ceeeeiiii.nooooo..uuuuy.y";  // U+00E0..U+00FF
constexpr std::string_view kLatinExtendedABases =
    "AaAaAaCcCcCcCcDd..EeEeEeEeEeGgGg"   // U+0100..U+011F
    "GgGgHh..IiIiIiIiI...JjKk.LlLlLl."   // U+0120..U+013F
    "...NnNnNn...OoOoOo..RrRrRrSsSsSs"   // U+0140..U+015F
    "SsTtTt..UuUuUuUuUuUuWwYyYZzZzZz.";  // U+0160..U+017F

char32_t WithoutAccent(char32_t c) {
  char base = '.';
  if (c >= 0xC0 && c <= 0xFF) base = kLatin1Bases[c - 0xC0];
  if (c >= 0x100 && c <= 0x17F) base = kLatinExtendedABases[c - 0x100];
  return base == '.' ? c : static_cast<char32_t>(base);
}

bool IsNonSpacingMark(char32_t c) {
  return (c >= 0x300 && c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

char32_t NarrowForm(char32_t c) {
  if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFF01 + 0x21;
  if (c == 0x3000) return 0x20;
  return c;
}

char32_t UpperCase(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c >= 0x100 && c <= 0x17F) {
    // Pairs of capital and small letters: capitals at even code points, except in the runs
    // U+0139..U+0148 and U+0179..U+017E, where they sit at odd ones.
    const bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    if (oddCapitals ? (c % 2 == 0) : (c % 2 == 1)) return c - 1;
    return c;
  }
  if (c == 0x3C2) return 0x3A3;  // final sigma
  if (c >= 0x3B1 && c <= 0x3C9) return c - 0x20;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

// Appends the code points of well-formed UTF-8; false (key untouched past its old end) when the
// text is not.
bool AppendUtf8(std::string_view text, std::u32string& out) {
  if (!IsValidUtf8(text)) return false;
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<uint8_t>(text[i]);
    const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? byte : length == 2 ? (byte & 0x1F) : length == 3 ? (byte & 0x0F) : (byte & 0x07);
    for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
    out.push_back(c);
    i += static_cast<size_t>(length);
  }
  return true;
}

std::u32string CodePoints(std::string_view text) {
  std::u32string points;
  points.reserve(text.size());
  if (AppendUtf8(text, points)) return points;
  points.clear();
  if (std::optional<std::string> utf8 = SingleByteToUtf8(text, GetAnsiCodePage())) {
    if (AppendUtf8(*utf8, points)) return points;
    points.clear();
  }
  for (char byte : text) points.push_back(static_cast<uint8_t>(byte));  // Latin-1 at worst
  return points;
}

}  // namespace

CollationKey MakeCollationKey(std::string_view text) {
  CollationKey key;
  bool ascii = true;
  for (char byte : text) ascii = ascii && static_cast<uint8_t>(byte) < 0x80;
  if (ascii) {
    // The common case, without decoding.
    key.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i) key[i] = UpperCase(static_cast<uint8_t>(text[i]));
    return key;
  }
  const std::u32string points = CodePoints(text);
  key.reserve(points.size());
  for (char32_t c : points) {
    if (IsNonSpacingMark(c)) continue;
    key.push_back(UpperCase(WithoutAccent(NarrowForm(c))));
  }
  return key;
}

int CompareCollationKeys(const CollationKey& a, const CollationKey& b) {
  const int order = a.compare(b);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

int CompareCollated(std::string_view a, std::string_view b) {
  return CompareCollationKeys(MakeCollationKey(a), MakeCollationKey(b));
}

}  // namespace platform
