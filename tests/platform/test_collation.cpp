// Collation of display texts: case, width and accents are ignored; keys order as the texts do.
#include "platform/collation.h"

#include <gtest/gtest.h>

namespace {

struct CollationCase {
  const char* a;
  const char* b;
  int expected;
};

TEST(Collation, IgnoresCaseWidthAndNonSpacingMarks) {
  const CollationCase cases[] = {
      {"abba", "ABBA", 0},
      {"Beyonc\xC3\xA9", "BEYONCE", 0},                  // UTF-8 é
      {"Beyonc\xE9", "beyonce", 0},                      // Windows-1252 é
      {"Cafe\xCC\x81", "caf\xC3\xA9", 0},                // e + combining acute
      {"\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3", "abc", 0}, // full-width ABC
      {"\xC5\xA0koda", "skoda", 0},                      // Š
      {"\xC3\x86on", "aeon", 1},                         // Æ is a letter of its own, after the ASCII letters
      {"stra\xC3\x9F" "e", "strasse", 1},                // ß is not an s
      {"\xCE\xB1\xCE\xB2", "\xCE\x91\xCE\x92", 0},       // Greek small and capital
      {"\xD0\xB6", "\xD0\x96", 0},                       // Cyrillic
      {"apple", "Banana", -1},
      {"Zebra", "apple", 1},
      {"a", "", 1},
      {"", "", 0},
  };
  for (const CollationCase& c : cases) {
    EXPECT_EQ(platform::CompareCollated(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(platform::CompareCollated(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
  }
}

TEST(Collation, KeysSortLikeTheComparison) {
  std::vector<std::string> texts = {"\xC3\x89lan", "alpha", "Zulu", "\xC3\xA9" "cole", "Echo", "b\xC3\xBC" "cher", "BUCH"};
  std::vector<platform::CollationKey> keys;
  for (const std::string& text : texts) keys.push_back(platform::MakeCollationKey(text));
  for (size_t i = 0; i < texts.size(); ++i) {
    for (size_t j = 0; j < texts.size(); ++j) {
      EXPECT_EQ(platform::CompareCollationKeys(keys[i], keys[j]), platform::CompareCollated(texts[i], texts[j]));
    }
  }
  std::vector<size_t> order = {0, 1, 2, 3, 4, 5, 6};
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  std::vector<std::string> sorted;
  for (size_t i : order) sorted.push_back(texts[i]);
  const std::vector<std::string> expected = {"alpha", "BUCH", "b\xC3\xBC" "cher", "Echo", "\xC3\xA9" "cole", "\xC3\x89lan", "Zulu"};
  EXPECT_EQ(sorted, expected);
}

}  // namespace
