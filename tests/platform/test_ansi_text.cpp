// The player's 8-bit texts against Unicode under the code pages of several locales: the way
// there and back, bytes a code page leaves undefined, characters it lacks, double-byte
// characters kept whole, and file names as the file system stores them.
#include <gtest/gtest.h>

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
      {"en_US.UTF-8", "Caf\xE9 \xF1 \xDF \xC5 \xF6 \x80", "Caf\xC3\xA9 \xC3\xB1 \xC3\x9F \xC3\x85 \xC3\xB6 \xE2\x82\xAC"},
      {"C", "na\xEFve", "na\xC3\xAFve"},  // no locale: Windows-1252
      {"el_GR.UTF-8", "\xCA\xE1\xEB\xE7", "\xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7"},
      {"ru_RU.UTF-8", "\xCC\xE8\xF0", "\xD0\x9C\xD0\xB8\xD1\x80"},
      {"ja_JP.UTF-8", "\x93\xFA\x96\x7B A", "\xE6\x97\xA5\xE6\x9C\xAC A"},
      {"en_US.UTF-8", "plain", "plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale + (" " + c.ansi));
    testsupport::ScopedLocale locale(c.locale);
    EXPECT_EQ(platform::AnsiToUtf8(c.ansi), c.utf8);
    EXPECT_EQ(platform::Utf8ToAnsi(c.utf8), c.ansi);
  }
}

TEST(AnsiText, NoByteIsLostAndAMissingCharacterBecomesAQuestionMark) {
  testsupport::ScopedLocale locale("en_US.UTF-8");
  // 0x81 has no character in Windows-1252: it travels as U+0081 and comes back.
  EXPECT_EQ(platform::AnsiToWide("a\x81" "b"), u"a\u0081b");
  EXPECT_EQ(platform::WideToAnsi(u"a\u0081b"), "a\x81" "b");
  EXPECT_EQ(platform::WideToAnsi(u"\u65E5\u00E9"), "?\xE9");
  // Bytes that are not UTF-8 (a file name another program wrote) are taken as the code page's.
  EXPECT_EQ(platform::Utf8ToAnsi("Caf\xE9"), "Caf\xE9");
}

TEST(AnsiText, CutsKeepDoubleByteCharactersWhole) {
  const struct {
    const char* locale;
    std::string text;
    size_t limit, cut;
  } cases[] = {
      {"ja_JP.UTF-8", "\x93\xFA\x96\x7B", 3, 2},
      {"ja_JP.UTF-8", "\x93\xFA\x96\x7B", 4, 4},
      {"ja_JP.UTF-8", "A\x93\xFA", 2, 1},
      {"en_US.UTF-8", "\xE9\xE9\xE9", 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " limit " + std::to_string(c.limit));
    testsupport::ScopedLocale locale(c.locale);
    EXPECT_EQ(platform::AnsiCutLength(c.text, c.limit), c.cut);
  }
}

TEST(AnsiText, FileNamesAreStoredInUtf8AndListedInTheCodePage) {
  testsupport::ScopedLocale locale("en_US.UTF-8");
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
}

}  // namespace
