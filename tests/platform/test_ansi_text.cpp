// The player's 8-bit texts against Unicode under the code pages of several locales: the way
// there and back, bytes a code page leaves undefined, characters it lacks, double-byte
// characters kept whole, and file names as the file system stores them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ansi_text.h"
#include "platform/file_system.h"
#include "support/registry_sandbox.h"
#include "support/scoped_locale.h"

namespace {

TEST(AnsiText, TextsOfTheCodePageBecomeUnicodeAndComeBack) {
  const struct {
    const char* locale;
    std::string ansi;
    std::string utf8;
  } cases[] = {
      {"en_US.ISO-8859-1", "Caf\xE9 \xF1 \xDF \xC5 \xF6 \x80", "Caf\xC3\xA9 \xC3\xB1 \xC3\x9F \xC3\x85 \xC3\xB6 \xE2\x82\xAC"},
      {"C", "na\xC3\xAFve \xCE\x9A", "na\xC3\xAFve \xCE\x9A"},  // only ASCII named: UTF-8, which holds it
      {"el_GR.ISO-8859-7", "\xCA\xE1\xEB\xE7", "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7"},
      {"ru_RU.CP1251", "\xCC\xE8\xF0", "\xD0\x9C\xD0\xB8\xD1\x80"},
      {"ja_JP.SJIS", "\x93\xFA\x96\x7B A", "\xE6\x97\xA5\xE6\x9C\xAC A"},
      {"en_US", "plain", "plain"},
      // In a UTF-8 locale the code page is UTF-8: every letter of every script passes unchanged.
      {"cs_CZ.UTF-8", "Dvo\xC5\x99\xC3\xA1k", "Dvo\xC5\x99\xC3\xA1k"},
      {"C.UTF-8", "\xC5\x81\xC3\xB3" "d\xC5\xBA", "\xC5\x81\xC3\xB3" "d\xC5\xBA"},
      {"C.UTF-8", "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7", "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7"},
      {"C.UTF-8", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0"},
      {"ja_JP.UTF-8", "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB5", "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale + (" " + c.ansi));
    testsupport::ScopedLocale locale(c.locale);
    EXPECT_EQ(platform::AnsiToUtf8(c.ansi), c.utf8);
    EXPECT_EQ(platform::Utf8ToAnsi(c.utf8), c.ansi);
    EXPECT_EQ(platform::WideToAnsi(platform::AnsiToWide(c.ansi)), c.ansi);
  }
}

// Texts an earlier build stored are Windows-1252: under UTF-8 those that are not well-formed
// UTF-8 read as Windows-1252; well-formed ones, and a legacy page's own texts under it, stay.
TEST(AnsiText, StoredWindows1252TextsReadUnderUtf8) {
  const struct {
    const char* locale;
    std::string stored, held;
    std::u16string shown;
  } cases[] = {
      {"C.UTF-8", "Caf\xE9 M\xFCller \x80", "Caf\xC3\xA9 M\xC3\xBCller \xE2\x82\xAC", u"Caf\u00e9 M\u00fcller \u20ac"},
      {"C.UTF-8", "Caf\xC3\xA9", "Caf\xC3\xA9", u"Caf\u00e9"},
      {"C.UTF-8", "\x81", "\xC2\x81", u"\u0081"},
      {"en_US", "Caf\xE9", "Caf\xE9", u"Caf\u00e9"},
      {"ja_JP.SJIS", "\x93\xFA", "\x93\xFA", u"\u65e5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale + (" " + c.stored));
    testsupport::ScopedLocale locale(c.locale);
    EXPECT_EQ(platform::StoredTextToAnsi(c.stored), c.held);
    EXPECT_EQ(platform::AnsiToWide(c.stored), c.shown) << "shown alike before it is stored anew";
    EXPECT_EQ(platform::AnsiToWide(c.held), c.shown);
    EXPECT_EQ(platform::FileSystemPath(c.stored), platform::FileSystemPath(c.held)) << "the same file either way";
  }
}

// Texts stored under a UTF-8 locale (catalogue, lists, settings) read under a legacy page: well-
// formed UTF-8 beyond ASCII becomes the page's text, a character the page lacks '?'; the page's
// own texts, which are no UTF-8, stay.
TEST(AnsiText, StoredUtf8TextsReadUnderALegacyPage) {
  const struct {
    const char* locale;
    std::string stored, held;
    std::u16string shown;
    bool utf8FileName;  // stored names a file whose name on the disk is those bytes
  } cases[] = {
      {"de_DE", "Caf\xC3\xA9 cr\xC3\xA8me \xE2\x80\x94 na\xC3\xAFve.mp3", "Caf\xE9 cr\xE8me \x97 na\xEFve.mp3",
       u"Caf\u00e9 cr\u00e8me \u2014 na\u00efve.mp3", true},
      {"de_DE", "Caf\xE9 cr\xE8me \x97", "Caf\xE9 cr\xE8me \x97", u"Caf\u00e9 cr\u00e8me \u2014", false},
      {"de_DE", "\xCE\x9A\xCE\xB1 \xC3\xA9", "?? \xE9", u"?? \u00e9", false},
      {"en_US", "plain", "plain", u"plain", true},
      {"ru_RU.CP1251", "\xD0\x9C\xD0\xB8\xD1\x80", "\xCC\xE8\xF0", u"\u041c\u0438\u0440", true},
      {"ru_RU.CP1251", "\xCC\xE8\xF0", "\xCC\xE8\xF0", u"\u041c\u0438\u0440", false},
      {"ja_JP.SJIS", "\xE6\x97\xA5 A", "\x93\xFA A", u"\u65e5 A", true},
      {"ja_JP.SJIS", "\x93\xFA A", "\x93\xFA A", u"\u65e5 A", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale + (" " + c.stored));
    testsupport::ScopedLocale locale(c.locale);
    EXPECT_EQ(platform::StoredTextToAnsi(c.stored), c.held);
    EXPECT_EQ(platform::AnsiToWide(c.held), c.shown);
    EXPECT_EQ(platform::StoredTextToAnsi(c.held), c.held) << "stored anew by this run, it reads back the same";
    EXPECT_EQ(platform::StoredTextToAnsi(platform::AnsiToStoredText(c.held)), c.held) << "kept by the settings store";
    if (c.utf8FileName) {
      EXPECT_EQ(platform::FileSystemPath(c.held), c.stored) << "the file the stored text named";
    }
  }
  // "Ã©" in Windows-1252 has the bytes of UTF-8's "é": the settings store keeps it apart.
  testsupport::ScopedLocale western("de_DE");
  EXPECT_EQ(platform::StoredTextToAnsi(platform::AnsiToStoredText("\xC3\xA9")), "\xC3\xA9");
}

TEST(AnsiText, NoByteIsLostAndAMissingCharacterBecomesAQuestionMark) {
  testsupport::ScopedLocale locale("en_US");
  // 0x81 has no character in Windows-1252: it travels as U+0081 and comes back.
  EXPECT_EQ(platform::AnsiToWide("a\x81" "b"), u"a\u0081b");
  EXPECT_EQ(platform::WideToAnsi(u"a\u0081b"), "a\x81" "b");
  EXPECT_EQ(platform::WideToAnsi(u"\u65E5\u00E9"), "?\xE9");
  // Bytes that are not UTF-8 (a file name another program wrote) are taken as the code page's.
  EXPECT_EQ(platform::Utf8ToAnsi("Caf\xE9"), "Caf\xE9");

  testsupport::ScopedLocale utf8("C.UTF-8");
  EXPECT_EQ(platform::WideToAnsi(u"\u65E5\u00E9\U0001F3B5"), "\xE6\x97\xA5\xC3\xA9\xF0\x9F\x8E\xB5");
  EXPECT_EQ(platform::WideToAnsi(std::u16string(u"a") + char16_t(0xD800) + u"b"), "a?b") << "a lone surrogate is no character";
}

TEST(AnsiText, CutsKeepDoubleByteCharactersWhole) {
  const struct {
    const char* locale;
    std::string text;
    size_t limit, cut;
  } cases[] = {
      {"ja_JP.SJIS", "\x93\xFA\x96\x7B", 3, 2},
      {"ja_JP.SJIS", "\x93\xFA\x96\x7B", 4, 4},
      {"ja_JP.SJIS", "A\x93\xFA", 2, 1},
      {"en_US", "\xE9\xE9\xE9", 2, 2},
      {"C.UTF-8", "Dvo\xC5\x99\xC3\xA1k", 4, 3},           // not inside "ř"
      {"C.UTF-8", "\xE6\x97\xA5\xE6\x9C\xAC", 5, 3},     // Japanese: three bytes a letter
      {"C.UTF-8", "a\xF0\x9F\x8E\xB5", 4, 1},               // four bytes
      {"C.UTF-8", "\xCE\xA9\xE9\xE9", 3, 3},               // stray bytes count one each
      {"C.UTF-8", "\xD0\x9C\xD0\xB8", 4, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " limit " + std::to_string(c.limit));
    testsupport::ScopedLocale locale(c.locale);
    EXPECT_EQ(platform::AnsiCutLength(c.text, c.limit), c.cut);
  }
}

TEST(AnsiText, FileNamesAreStoredInUtf8AndListedInTheCodePage) {
  testsupport::ScopedLocale locale("en_US");
  testsupport::TempFolder folder;
  const std::string ansiName = "Caf\xE9 \xC5.txt";
  const std::string onDisk = "Caf\xC3\xA9 \xC3\x85.txt";
  ASSERT_TRUE(platform::ReplaceFileContents(folder.Path() + ansiName, "x"));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder.Path() + onDisk)));
  EXPECT_TRUE(platform::FileExists(folder.Path() + ansiName));
  const std::vector<platform::FolderEntry> entries = platform::ListFolder(folder.Path());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, ansiName);
  std::ofstream(folder.Path() + "\xCE\xA9.txt") << "y";  // Omega: not in Windows-1252
  EXPECT_EQ(platform::ListFolder(folder.Path(), "?.txt").at(0).name, "?.txt");
  EXPECT_FALSE(platform::IsRepresentableFileName("\xCE\xA9.txt")) << "Omega has no place in Windows-1252";
  EXPECT_TRUE(platform::IsRepresentableFileName(onDisk));
}

// Under UTF-8 every letter of a file name comes and goes unchanged; a name that is not UTF-8
// (another program's) cannot be told apart from an earlier build's text and is not representable.
TEST(AnsiText, FileNamesOfEveryScriptUnderUtf8) {
  testsupport::ScopedLocale locale("C.UTF-8");
  testsupport::TempFolder folder;
  const std::string names[] = {"001 Dvo\xC5\x99\xC3\xA1k \xC3\x87" "a va.mp3", "\xC5\x81\xC3\xB3" "d\xC5\xBA.mp3",
                               "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7.mp3", "006 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 Summer.mp3",
                               "\xE6\x97\xA5\xE6\x9C\xAC.mp3"};
  for (const std::string& name : names) {
    ASSERT_TRUE(platform::ReplaceFileContents(folder.Path() + name, "x")) << name;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder.Path() + name))) << name;
    EXPECT_TRUE(platform::IsRepresentableFileName(name)) << name;
  }
  std::vector<std::string> listed;
  for (const platform::FolderEntry& entry : platform::ListFolder(folder.Path())) listed.push_back(entry.name);
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> expected(std::begin(names), std::end(names));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
  EXPECT_FALSE(platform::IsRepresentableFileName("Caf\xE9.mp3"));
}

}  // namespace
