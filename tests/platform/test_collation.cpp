// Collation of display texts: case, width and accents are ignored; keys order as the texts do.
#include "platform/collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "support/scoped_locale.h"

namespace {

struct CollationCase {
  const char* a;
  const char* b;
  int expected;
};

void ExpectComparisons(const CollationCase& c) {
  EXPECT_EQ(platform::CompareCollated(c.a, c.b), c.expected) << c.a << " vs " << c.b;
  EXPECT_EQ(platform::CompareCollated(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
}

TEST(Collation, IgnoresCaseWidthAndNonSpacingMarks) {
  testsupport::ScopedLocale locale("C.UTF-8");
  const CollationCase cases[] = {
      {"abba", "ABBA", 0},
      {"Beyonc\xC3\xA9", "BEYONCE", 0},                  // UTF-8 é
      {"Beyonc\xE9", "beyonce", 0},                      // Windows-1252 é
      {"Cafe\xCC\x81", "caf\xC3\xA9", 0},                // e + combining acute
      {"\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3", "abc", 0}, // full-width ABC
      {"\xC5\xA0koda", "skoda", 0},                      // Š
      {"\xC3\x86on", "aeon", 0},                         // Æ is written AE
      {"stra\xC3\x9F" "e", "strasse", 0},                // ß is ss
      {"\xCE\xB1\xCE\xB2", "\xCE\x91\xCE\x92", 0},       // Greek small and capital
      {"\xD0\xB6", "\xD0\x96", 0},                       // Cyrillic
      {"apple", "Banana", -1},
      {"Zebra", "apple", 1},
      {"a", "", 1},
      {"", "", 0},
  };
  for (const CollationCase& c : cases) ExpectComparisons(c);
}

// Letters beyond Latin-1: accents (tonos, dialytika, breathings, the Vietnamese tones, the comma
// below) and case fold away in every script, letters drawn with their mark are the letters they
// are written with, and half-width and full-width forms are the ordinary ones.
TEST(Collation, IgnoresCaseAndMarksOfEveryAlphabet) {
  testsupport::ScopedLocale locale("C.UTF-8");
  const CollationCase cases[] = {
      {"Έλα", "έλα", 0},
      {"Έλα", "ΕΛΑ", 0},
      {"έλα", "Ελα", 0},
      {"Λάμψη", "ΛΑΜΨΗ", 0},
      {"λάμψη", "Λαμψη", 0},
      {"Άλφα", "Αθήνα", 1},                 // Λ after Θ, the tonos aside
      {"ΐ", "Ι", 0},                         // iota with dialytika and tonos
      {"Ϋ", "ύ", 0},
      {"ᾅ", "Α", 0},                         // alpha with breathing, accent and iota below
      {"Ἀθῆναι", "ΑΘΗΝΑΙ", 0},
      {"Ёжик", "ежик", 0},
      {"Ёжик", "Дом", 1},                    // among the Е words, not before А
      {"Йогурт", "Игра", 1},                 // й is a letter of its own, after и
      {"Йогурт", "Кино", -1},
      {"И\xCC\x86огурт", "йогурт", 0},        // и and a combining breve is й
      {"Ștefan", "stefan", 0},
      {"ştefan", "Ștefan", 0},               // cedilla and comma below
      {"Țară", "tara", 0},
      {"Ærø", "AERO", 0},
      {"Œuvre", "oeuvre", 0},
      {"Østen", "osten", 0},
      {"Østen", "Pat", -1},
      {"ılık", "ILIK", 0},
      {"İstanbul", "istanbul", 0},
      {"Łódź", "lodz", 0},
      {"Đorđe", "dorde", 0},
      {"Þór", "thor", 0},
      {"STRASSE", "Straẞe", 0},              // capital sharp s
      {"Việt Nam", "VIET NAM", 0},
      {"Đường", "duong", 0},
      {"Ờ", "o", 0},
      {"ǅemal", "dzemal", 0},                // ligature letters are their letters
      {"ﬁn", "FIN", 0},
      {"ｚｏｅ", "Zoë", 0},                  // full-width
      {"ｶﾞｷ", "ガキ", 0},                    // half-width kana and its voiced mark
      {"\xE3\x80\x80" "a", " A", 0},         // ideographic space
  };
  for (const CollationCase& c : cases) ExpectComparisons(c);
}

// Cyrillic letters beyond Russian's sort where their alphabets put them, not after я (Unicode
// numbers them before а or after я): Ukrainian, Belarusian, Serbian and Kazakh words among the
// words of the letter they follow. Other scripts keep their places around Cyrillic.
TEST(Collation, CyrillicLettersSortInTheirAlphabetsOrder) {
  testsupport::ScopedLocale locale("C.UTF-8");
  const CollationCase cases[] = {
      {"Ґанок", "Гуцул", 1},  {"Ґанок", "Дніпро", -1},  // Ukrainian: г ґ д
      {"Євген", "Ера", 1},    {"Євген", "Жанна", -1},   // е є ж
      {"Ігор", "Иван", 1},    {"Ігор", "Андрій", 1},    // и і ї й
      {"Їжак", "Ігор", 1},    {"Їжак", "Йосип", -1},
      {"їжак", "ЇЖАК", 0},    {"І\xCC\x88жак", "їжак", 0},  // і and a combining diaeresis is ї
      {"Ўзор", "Улада", 1},   {"Ўзор", "Фота", -1},     // Belarusian: у ў ф
      {"Ђорђе", "Драган", 1}, {"Ђорђе", "Ена", -1},     // Serbian: д ђ е
      {"Љубав", "Лука", 1},   {"Љубав", "Мост", -1},    // л љ м
      {"Џеп", "Чаша", 1},     {"Џеп", "Шума", -1},      // ч џ ш
      {"Әке", "Арман", 1},    {"Әке", "Бала", -1},      // Kazakh: а ә б
      {"Қазақ", "Кітап", 1},  {"Қазақ", "Лақ", -1},     // к қ л
      {"Ωμέγα", "Ґанок", -1}, {"Ґанок", "Աշոտ", -1},   // Greek, Cyrillic, Armenian
      {"Ёжик", "ежик", 0},    {"Ѓорѓи", "Горан", 1},    // ё and ѓ keep folding to е and г
  };
  for (const CollationCase& c : cases) ExpectComparisons(c);
}

// The tester's Track Pool by title, and the keys sort as the comparison does.
TEST(Collation, TitlesOfSeveralAlphabetsSortAmongTheirBaseLetters) {
  testsupport::ScopedLocale locale("C.UTF-8");
  const std::vector<std::string> texts = {"Zoë",   "Ærø",   "Østen", "ılık",  "Ștefan", "ștefan", "Άλφα",   "Έλα",
                                          "Αθήνα", "Βήτα",  "Ωμέγα", "έλα",   "Ёжик",   "Азбука", "Яблоко", "Λάμψη",
                                          "ΛΑΜΨΗ", "λάμψη", "Adam",  "Ivan",  "Olaf",   "Йогурт", "Игра",   "Кино"};
  std::vector<platform::CollationKey> keys;
  for (const std::string& text : texts) keys.push_back(platform::MakeCollationKey(text));
  for (size_t i = 0; i < texts.size(); ++i) {
    for (size_t j = 0; j < texts.size(); ++j) {
      EXPECT_EQ(platform::CompareCollationKeys(keys[i], keys[j]), platform::CompareCollated(texts[i], texts[j]));
    }
  }
  std::vector<size_t> order(texts.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  std::vector<std::string> sorted;
  for (size_t i : order) sorted.push_back(texts[i]);
  const std::vector<std::string> expected = {"Adam",  "Ærø",  "ılık",  "Ivan",  "Olaf",  "Østen", "Ștefan", "ștefan",
                                             "Zoë",   "Αθήνα", "Άλφα", "Βήτα",  "Έλα",   "έλα",   "Λάμψη",  "ΛΑΜΨΗ",
                                             "λάμψη", "Ωμέγα", "Азбука", "Ёжик", "Игра", "Йогурт", "Кино",   "Яблоко"};
  EXPECT_EQ(sorted, expected);
}

// Punctuation, symbols and spaces of any script sort before every digit and letter, among
// themselves in code point order; their full-width forms are the ordinary ones.
TEST(Collation, PunctuationAndSymbolsSortBeforeDigitsAndLetters) {
  testsupport::ScopedLocale locale("C.UTF-8");
  const CollationCase cases[] = {
      {"[Live] Intro", "Zebra", -1},
      {"_hidden track", "10 Years", -1},
      {"{braces}", "apple", -1},
      {"~tilde", "0", -1},
      {"@home", "Abc", -1},
      {"#1", "10", -1},
      {"［Live]", "[live]", 0},               // full-width [
      {"“Quoted”", "Abc", -1},               // curly quotes
      {"¿Qué?", "Que", -1},                  // inverted question mark
      {"— dash", "Α", -1},                   // em dash before Greek
      {"「x", "あ", -1},                      // CJK bracket before hiragana
      {"Track 1", "Track 10", -1},
      {"Track 1 (live)", "Track 10", -1},                // space before digits
      {"AB C", "ABC", -1},
      {"a[", "aZ", -1},
      {"9", "A", -1},
      {"І", "И", 1},                         // Cyrillic І still after И
  };
  for (const CollationCase& c : cases) ExpectComparisons(c);
}

TEST(Collation, TheTrackPoolSortsSymbolsFirstThenDigitsThenLetters) {
  testsupport::ScopedLocale locale("C.UTF-8");
  const std::vector<std::string> texts = {"10 Years", "apple", "Don't Stop", "Zebra", "[Live] Intro", "_hidden track",
                                          "{braces}", "~tilde", "Été", "Αθήνα", "(Intro)"};
  std::vector<platform::CollationKey> keys;
  for (const std::string& text : texts) keys.push_back(platform::MakeCollationKey(text));
  std::vector<size_t> order(texts.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  std::vector<std::string> sorted;
  for (size_t i : order) sorted.push_back(texts[i]);
  const std::vector<std::string> expected = {"(Intro)", "[Live] Intro", "_hidden track", "{braces}", "~tilde", "10 Years", "apple",
                                             "Don't Stop", "Été", "Zebra", "Αθήνα"};
  EXPECT_EQ(sorted, expected);
}

// Under a legacy code page the texts are the page's: its letters fold as their Unicode ones, a
// double-byte character stays whole, and bytes that happen to look like UTF-8 are the page's.
TEST(Collation, TextsOfALegacyCodePageAreReadInIt) {
  const struct {
    const char* locale;
    CollationCase c;
  } cases[] = {
      {"el_GR.ISO-8859-7", {"\xB8\xEB\xE1", "\xE5\xEB\xE1", 0}},  // Έλα, ελα
      {"ru_RU.CP1251", {"\xA8\xE6\xE8\xEA", "\xE5\xE6\xE8\xEA", 0}},  // Ёжик, ежик
      {"ru_RU.CP1251", {"\xB2\xE3\xEE\xF0", "\xC0\xED\xE4\xF0\xB3\xE9", 1}},  // Ігор after Андрій
      {"en_US.ISO-8859-1", {"\xC6on", "aeon", 0}},                    // Æon
      {"en_US.ISO-8859-1", {"\xC3\xA9", "a\xA9", 0}},                 // Ã© is not é
      {"ja_JP.SJIS", {"\x8D\x41", "\x8D\x61", -1}},                   // 喉 and 溝, not a and A
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.locale);
    testsupport::ScopedLocale locale(row.locale);
    ExpectComparisons(row.c);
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
