// Letter case of names under a Turkish locale, whose C library lowers 'I' to a dotless i: file
// patterns and registered messages must treat names as every other process does.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/file_system.h"
#include "platform/named_mutex.h"
#include "platform/registered_messages.h"
#include "support/generated_locale.h"
#include "support/registry_sandbox.h"

namespace {

class UnderTurkishLocale : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_locale = new testsupport::GeneratedLocale("tr_TR", "UTF-8"); }
  static void TearDownTestSuite() {
    delete s_locale;
    s_locale = nullptr;
  }
  void SetUp() override {
    if (!s_locale->Missing().empty()) GTEST_SKIP() << s_locale->Missing();
    m_locale.emplace(*s_locale);
    ASSERT_TRUE(m_locale->Set()) << "the C library refused " << s_locale->Name();
    // The C library's own folding is Turkish now: what the code under test must not follow.
    ASSERT_NE(std::tolower('I'), 'i');
  }
  void TearDown() override { m_locale.reset(); }

  static testsupport::GeneratedLocale* s_locale;
  std::optional<testsupport::ScopedCLocale> m_locale;
};

testsupport::GeneratedLocale* UnderTurkishLocale::s_locale = nullptr;

TEST_F(UnderTurkishLocale, HelpersFoldAsciiLettersOnly) {
  EXPECT_EQ(platform::LowerAscii("INTRO.MP3 QSI"), "intro.mp3 qsi");
  EXPECT_EQ(platform::UpperAscii("intro.mp3 qsi"), "INTRO.MP3 QSI");
  // Bytes beyond ASCII stay as they are: "İ" (C4 B0), "ı" (C4 B1), Latin-1 "É" and "é".
  EXPECT_EQ(platform::LowerAscii("\xC4\xB0\xC4\xB1\xC9\xE9"), "\xC4\xB0\xC4\xB1\xC9\xE9");
  EXPECT_EQ(platform::UpperAscii("\xC4\xB0\xC4\xB1\xC9\xE9"), "\xC4\xB0\xC4\xB1\xC9\xE9");
  const struct {
    const char *a, *b;
    bool equal;
  } pairs[] = {{"QSI", "qsi", true},           {"WM_DCD_OVERRIDE_OPTION", "wm_dcd_override_option", true},
               {"\xC9", "\xE9", false},        {"\xC4\xB0", "i", false},
               {"INTRO", "\xC4\xB1ntro", false}, {"abc", "abcd", false}};
  for (const auto& p : pairs) {
    EXPECT_EQ(platform::EqualsIgnoringAsciiCase(p.a, p.b), p.equal) << p.a << " / " << p.b;
    EXPECT_EQ(platform::StartsWithIgnoringAsciiCase(std::string(p.a) + " tail", p.b), p.equal) << p.a;
    EXPECT_EQ(platform::EndsWithIgnoringAsciiCase(std::string("head ") + p.a, p.b), p.equal) << p.a;
  }
  // Hexadecimal digits of either case, and no other byte ("İ" and "ı" begin with C4).
  const std::string lowerDigits = "0123456789abcdef", upperDigits = "0123456789ABCDEF";
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const size_t lower = lowerDigits.find(c), upper = upperDigits.find(c);
    const int expected = lower != std::string::npos ? static_cast<int>(lower) : upper != std::string::npos ? static_cast<int>(upper) : -1;
    EXPECT_EQ(platform::AsciiHexDigitValue(c), expected) << byte;
  }
}

TEST_F(UnderTurkishLocale, FilePatternsFoldAsciiLettersOnly) {
  const struct {
    const char *name, *pattern;
    bool matches;
  } cases[] = {
      {"intro.mp3", "INTRO.MP3", true},
      {"INTRO.MP3", "intro.mp3", true},
      {"Mix.QSI", "*.qsi", true},
      {"intro.mp3", "?NTRO.*", true},
      // '?' still takes one whole character of the locale's multibyte text.
      {"caf\xC3\xA9.mp3", "CAF?.MP3", true},
      // Dotted capital and dotless small i are no ASCII letters.
      {"\xC4\xB0ntro.mp3", "intro.mp3", false},
      {"\xC4\xB1ntro.mp3", "INTRO.MP3", false},
      {"intro.mp3", "intro.wav", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::NameMatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;

  // A list's "INTRO.MP3" finds the file on the disk, as the search for a missing track asks.
  testsupport::TempFolder folder;
  std::ofstream(folder.Path() + "intro.mp3") << "x";
  std::vector<std::string> found;
  for (const platform::FolderEntry& entry : platform::ListFolder(folder.Path(), "INTRO.MP3")) found.push_back(entry.name);
  EXPECT_EQ(found, std::vector<std::string>{"intro.mp3"});
}

TEST_F(UnderTurkishLocale, ARegisteredMessageHasTheNumberEveryProcessGivesIt) {
  testsupport::RuntimeSandbox runtime;
  const char* kName = "WM_TEST_INDEPENDENT_OPTION";
  // A process under the "C" locale registers the name first.
  const std::string turkish = std::setlocale(LC_ALL, nullptr);
  ASSERT_TRUE(std::setlocale(LC_ALL, "C"));
  const platform::UINT elsewhere = platform::RegisterWindowMessage(kName);
  ASSERT_TRUE(std::setlocale(LC_ALL, turkish.c_str()));
  ASSERT_NE(std::tolower('I'), 'i');
  EXPECT_EQ(platform::RegisterWindowMessage(kName), elsewhere);
  // The shared table, as a process under any locale reads it: one entry, folded as "C" folds.
  std::ifstream table(platform::NamedMutex::RuntimeFolder() + "registered-messages");
  std::vector<std::string> lines;
  for (std::string line; std::getline(table, line);) lines.push_back(line);
  EXPECT_EQ(lines, std::vector<std::string>{std::to_string(elsewhere) + " wm_test_independent_option"});
}

}  // namespace
