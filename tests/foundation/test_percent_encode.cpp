// Texts put into an address's query: what must stay and what must be escaped, checked against
// Python's urllib.parse.quote(text, safe="") for the same bytes; and escapes read back, where
// urllib.parse.unquote_to_bytes gives the same bytes for every text it decodes and the strict
// reading refuses what it would keep as written.
#include <gtest/gtest.h>

#include <optional>

#include "foundation/percent_encode.h"

namespace {

TEST(PercentEncode, KeepsUnreservedBytesAndEscapesEveryOther) {
  struct Case {
    std::string text;
    const char* encoded;
  };
  const Case cases[] = {
      {"", ""},
      {"Plain-Name_1.2~", "Plain-Name_1.2~"},
      {"a b&c", "a%20b%26c"},
      {"2/TavoroPlayer-0.256.0/Win-6.1-0/586/0/0/0/0", "2%2FTavoroPlayer-0.256.0%2FWin-6.1-0%2F586%2F0%2F0%2F0%2F0"},
      {"?=#%+", "%3F%3D%23%25%2B"},
      {std::string("\x7f\x80\xe9\x00x", 5), "%7F%80%E9%00x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoded);
    EXPECT_EQ(foundation::PercentEncode(c.text), c.encoded);
  }
}

TEST(PercentDecodeStrict, DecodesEachEscapeOnceAndRefusesABadOne) {
  struct Case {
    const char* text;
    std::optional<std::string> decoded;
  };
  const Case cases[] = {
      {"", ""},
      {"/m/Caf%C3%A9%20x.mp3", "/m/Caf\xC3\xA9 x.mp3"},
      {"%e9%Ea", "\xE9\xEA"},
      {"%2541", "%41"},
      {"a%00b", std::string("a\0b", 3)},
      {"%2F%5c", "/\\"},
      {"%", std::nullopt},
      {"a%4", std::nullopt},
      {"%G1", std::nullopt},
      {"%1G", std::nullopt},
      {"a%%41", std::nullopt},
      {"%41%", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(foundation::PercentDecodeStrict(c.text), c.decoded);
  }
}

}  // namespace
