// Texts put into an address's query: what must stay and what must be escaped, checked against
// Python's urllib.parse.quote(text, safe="") for the same bytes.
#include <gtest/gtest.h>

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

}  // namespace
