#include "platform/collation.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "platform/ansi_text.h"
#include "platform/ascii_case.h"
#include "platform/code_page.h"
#include "platform/collation_table.h"
#include "platform/locale.h"

namespace platform {
namespace {

// The run of the fold table that holds c; nothing when c is its own key.
const collation_table::FoldRun* FindFoldRun(char32_t c) {
  const auto* begin = std::begin(collation_table::kFoldRuns);
  const auto startsAfter = [](char32_t point, const collation_table::FoldRun& run) { return point < run.first; };
  const auto* after = std::upper_bound(begin, std::end(collation_table::kFoldRuns), c, startsAfter);
  if (after == begin) return nullptr;
  const collation_table::FoldRun& run = after[-1];
  const char32_t index = c - run.first;
  if (index % run.step != 0 || index / run.step >= run.count) return nullptr;
  return &run;
}

// Keys of digits and letters lie behind every code point, so that each symbol sorts before them.
constexpr char32_t kLetterBand = 0x110000;

bool IsSymbol(char32_t folded) {
  const auto* begin = std::begin(collation_table::kSymbolRuns);
  const auto startsAfter = [](char32_t point, const collation_table::SymbolRun& run) { return point < run.first; };
  const auto* after = std::upper_bound(begin, std::end(collation_table::kSymbolRuns), folded, startsAfter);
  return after != begin && folded <= after[-1].last;
}

// A folded code point as it sorts: a symbol (punctuation, a space) as itself, before every digit
// and letter; a Cyrillic letter at its place in the alphabets' order (І after И, Ґ after Г); every
// other one in code point order.
char32_t Placed(char32_t folded) {
  if (IsSymbol(folded)) return folded;
  const char32_t index = folded - collation_table::kCyrillicFirst;
  return kLetterBand + (index < std::size(collation_table::kCyrillicPlaces) ? collation_table::kCyrillicPlaces[index] : folded);
}

// An ASCII character as it sorts: letters as capitals.
char32_t PlacedAscii(char byte) {
  const auto c = static_cast<unsigned char>(byte);
  const bool digitOrLetter = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return digitOrLetter ? kLetterBand + static_cast<char32_t>(ToUpperAscii(byte)) : c;
}

// An ignored mark after the base of a letter that keeps its own key (и and a breve: й) makes
// the base that letter, as the precomposed letter folds.
void JoinKeptLetter(char32_t mark, CollationKey& key) {
  if (key.empty()) return;
  for (const collation_table::KeptLetter& kept : collation_table::kKeptLetters) {
    if (Placed(kept.base) == key.back() && kept.mark == mark) {
      key.back() = Placed(kept.letter);
      return;
    }
  }
}

void AppendKeyOf(char32_t c, CollationKey& key) {
  if (c < 0x80) {
    key.push_back(PlacedAscii(static_cast<char>(c)));
    return;
  }
  const collation_table::FoldRun* run = FindFoldRun(c);
  if (run == nullptr) {
    key.push_back(Placed(c));
  } else if (run->length == collation_table::kShift) {
    key.push_back(Placed(static_cast<char32_t>(static_cast<int32_t>(c) + run->value)));
  } else if (run->length == 0) {
    JoinKeptLetter(c, key);
  } else {
    const char32_t* folded = collation_table::kFoldKeys + run->value;
    std::transform(folded, folded + run->length, std::back_inserter(key), Placed);
  }
}

size_t Utf8CharacterCount(std::string_view text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char byte) { return (static_cast<uint8_t>(byte) & 0xC0) != 0x80; }));
}

// Well-formed UTF-8, which the caller has checked.
void AppendKeysOfUtf8(std::string_view text, CollationKey& key) {
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<uint8_t>(text[i]);
    const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? byte : length == 2 ? (byte & 0x1F) : length == 3 ? (byte & 0x0F) : (byte & 0x07);
    for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
    AppendKeyOf(c, key);
    i += static_cast<size_t>(length);
  }
}

void AppendKeysOfUtf16(std::u16string_view text, CollationKey& key) {
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (pair) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    AppendKeyOf(c, key);
  }
}

}  // namespace

CollationKey MakeCollationKey(std::string_view text) {
  CollationKey key;
  const bool ascii = std::all_of(text.begin(), text.end(), [](char byte) { return static_cast<uint8_t>(byte) < 0x80; });
  if (ascii) {
    // The common case, the same in every code page, without decoding.
    key.resize(text.size());
    std::transform(text.begin(), text.end(), key.begin(), PlacedAscii);
    return key;
  }
  if (GetAnsiCodePage() == kUtf8CodePage && IsValidUtf8(text)) {
    // Mostly one code point of key a character (ß, Æ and ligatures take more).
    key.reserve(Utf8CharacterCount(text));
    AppendKeysOfUtf8(text, key);
  } else {
    // The code page's own text, or under UTF-8 an earlier build's.
    const std::u16string wide = AnsiToWide(text);
    key.reserve(wide.size());
    AppendKeysOfUtf16(wide, key);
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
