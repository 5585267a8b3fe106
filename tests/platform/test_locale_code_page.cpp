// Locale numbers from the environment's locale names, and code pages through iconv, checked
// against the published Windows code page tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/code_page.h"
#include "platform/locale.h"

namespace {

// Sets locale variables for one test and restores them after.
class LocaleEnvironment {
 public:
  // Saves all three variables before setting any, so the destructor can restore the state from
  // before the test. A null argument unsets its variable rather than setting it empty.
  LocaleEnvironment(const char* lang, const char* ctype, const char* all) {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    Set("LANG", lang);
    Set("LC_CTYPE", ctype);
    Set("LC_ALL", all);
  }
  // An entry saved as nullopt is unset again, so a variable that was absent does not come back as
  // an empty string.
  ~LocaleEnvironment() {
    for (const auto& [name, value] : m_saved) Set(name, value ? value->c_str() : nullptr);
  }

 private:
  static void Set(const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  static constexpr const char* kNames[] = {"LANG", "LC_CTYPE", "LC_ALL"};
  // Each name is paired with its earlier value; nullopt means it was not set, which differs from
  // being set to an empty string.
  std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

TEST(Locale, IdsAndCodePagesFromTheEnvironment) {
  {
    LocaleEnvironment env("ja_JP.UTF-8", nullptr, nullptr);
    EXPECT_EQ(platform::GetUserDefaultLocaleId(), 0x0411u);
    EXPECT_EQ(platform::GetSystemDefaultLocaleId(), 0x0411u);
    EXPECT_EQ(platform::GetAnsiCodePage(), 65001u) << "a UTF-8 locale's code page is UTF-8";
  }
  {
    // With LANG and LC_CTYPE both set, the user id follows LC_CTYPE (ru gives 0x0419) while the
    // system id follows LANG (de gives 0x0407).
    LocaleEnvironment env("de_DE.UTF-8", "ru_RU.UTF-8", nullptr);
    EXPECT_EQ(platform::GetUserDefaultLocaleId(), 0x0419u);
    EXPECT_EQ(platform::GetSystemDefaultLocaleId(), 0x0407u);
    EXPECT_EQ(platform::GetAnsiCodePage(), 65001u);
  }
  {
    // The C locale names only ASCII, which UTF-8 holds: names beyond it keep their letters.
    LocaleEnvironment env(nullptr, nullptr, "C");
    EXPECT_EQ(platform::GetUserDefaultLocaleId(), 0x0409u);
    EXPECT_EQ(platform::GetAnsiCodePage(), 65001u);
  }
  // The character-set locale decides UTF-8 (C, POSIX and none among them); a legacy character
  // set keeps the language's page.
  const struct {
    // Each pointer sets one variable, and a null pointer leaves that variable unset.
    const char *lang, *ctype, *all;
    unsigned codePage;
  } cases[] = {
      {nullptr, nullptr, "C.UTF-8", 65001},     {nullptr, nullptr, "C.utf8", 65001},
      {"en_US.UTF-8", "C", nullptr, 65001},      {"C", "cs_CZ.utf8", nullptr, 65001},
      {"POSIX", nullptr, nullptr, 65001},        {"en_US", "POSIX", nullptr, 65001},
      {"en_US", nullptr, nullptr, 1252},
      {"ja_JP.UTF-8", nullptr, "ja_JP.eucJP", 932}, {"pl_PL.ISO-8859-2", nullptr, nullptr, 1250},
      {"el_GR.UTF-8@euro", nullptr, nullptr, 65001}, {nullptr, nullptr, nullptr, 65001},
      {"ru_RU.UTF8x", nullptr, nullptr, 1251},
      // The codeset's name alone, as an ssh login may set LC_CTYPE: the C library's C locale.
      {nullptr, "UTF-8", nullptr, 65001},        {"de_DE.ISO-8859-1", "utf8", nullptr, 65001},
      {nullptr, nullptr, "UTF-8@euro", 65001},
  };
  // A fresh LocaleEnvironment for each case, so no variable from one case carries into the next.
  // In each case LC_ALL is checked before LC_CTYPE and LC_CTYPE before LANG. For example,
  // ja_JP.UTF-8 under LC_ALL=ja_JP.eucJP gives 932, and "UTF8x" is not taken as UTF-8, so ru_RU
  // falls back to 1251.
  for (const auto& c : cases) {
    LocaleEnvironment env(c.lang, c.ctype, c.all);
    EXPECT_EQ(platform::GetAnsiCodePage(), c.codePage)
        << (c.lang ? c.lang : "-") << " " << (c.ctype ? c.ctype : "-") << " " << (c.all ? c.all : "-");
  }
  EXPECT_EQ(platform::LocaleIdFromName("de_LU.ISO-8859-1@euro"), 0x0407u) << "an unknown region takes its language";
  EXPECT_EQ(platform::LocaleIdFromName("xx_YY"), 0u);
  EXPECT_EQ(platform::LocaleIdFromName("UTF-8"), 0x0409u) << "a codeset alone is the C locale";
  // The text is an optional: locale 0x0439 answers with "0", while the unknown id 0 gives no
  // answer at all.
  EXPECT_EQ(platform::GetLocaleInfoText(0x0412, platform::kLocaleDefaultAnsiCodePage), "949");
  EXPECT_EQ(platform::GetLocaleInfoText(0x0439, platform::kLocaleDefaultAnsiCodePage), "0");
  EXPECT_FALSE(platform::GetLocaleInfoText(0, platform::kLocaleDefaultAnsiCodePage));
  EXPECT_EQ(platform::CharsetFromCodePage(932), 128u);
  EXPECT_EQ(platform::CharsetFromCodePage(1252), 0u);
  EXPECT_FALSE(platform::CharsetFromCodePage(0));
}

TEST(CodePage, SizesAndConversions) {
  EXPECT_EQ(platform::GetCodePageMaxCharSize(1252), 1u);
  EXPECT_EQ(platform::GetCodePageMaxCharSize(1251), 1u);
  for (unsigned dbcs : {932u, 936u, 949u, 950u}) EXPECT_EQ(platform::GetCodePageMaxCharSize(dbcs), 2u) << dbcs;
  EXPECT_EQ(platform::GetCodePageMaxCharSize(65001), 4u);
  EXPECT_EQ(platform::WideToCodePage(u"D\u0159\u03a9", 65001), "D\xc5\x99\xce\xa9");
  EXPECT_EQ(platform::CodePageToWide("\xe6\x97\xa5", 65001), u"\u65e5");
  // An unknown code page gives an empty optional, not a size of zero.
  EXPECT_FALSE(platform::GetCodePageMaxCharSize(12345));

  EXPECT_EQ(platform::WideToCodePage(u"caf\u00e9 \u20ac", 1252), "caf\xe9 \x80");
  EXPECT_EQ(platform::WideToCodePage(u"\u3042\u65e5", 932), "\x82\xa0\x93\xfa");
  // The third argument stands in for each character the code page cannot hold.
  EXPECT_EQ(platform::WideToCodePage(u"a\u3042b", 1252, '?'), "a?b");
  EXPECT_EQ(platform::CodePageToWide("\x82\xa0", 932), u"\u3042");
  EXPECT_EQ(platform::CodePageToWide("\xc0", 1251), u"\u0410");
  // A lead byte with nothing after it fails the whole conversion instead of yielding part of it.
  EXPECT_FALSE(platform::CodePageToWide("\x82", 932)) << "a lead byte without its trail byte";

  // Windows-1252's five undefined bytes keep their numbers.
  EXPECT_EQ(platform::SingleByteToUtf8("\x80\x81\x8d\x8f\x90\x9d\x9f\xff", 1252),
            "\xe2\x82\xac\xc2\x81\xc2\x8d\xc2\x8f\xc2\x90\xc2\x9d\xc5\xb8\xc3\xbf");
  // Double-byte page 932 is refused here even for pure ASCII input.
  EXPECT_FALSE(platform::SingleByteToUtf8("x", 932));
}

// Each code page converts by its own letters, whichever was asked for first and from whatever
// thread; above A0, 1252 is Latin-1.
TEST(CodePage, SingleByteTextsOfTwoCodePagesDoNotMix) {
  std::string latin1;
  std::string expected;
  for (unsigned b = 0xA0; b <= 0xFF; ++b) {
    latin1 += static_cast<char>(b);
    // Each byte from A0 to FF equals its code point and lies below 0x800, so it becomes two UTF-8
    // bytes; 0xE9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
    expected += static_cast<char>(0xC0 | (b >> 6));
    expected += static_cast<char>(0x80 | (b & 0x3F));
  }
  auto convertBoth = [&] {
    bool same = true;
    for (int round = 0; round < 50; ++round) {
      // The same two bytes must read as Cyrillic under 1251 and as Latin under 1252 in every
      // round, so a conversion from one page leaking into the other would show up.
      same &= platform::SingleByteToUtf8("\xc0\xe9 x", 1251) == std::optional<std::string>("\xd0\x90\xd0\xb9 x");
      same &= platform::SingleByteToUtf8("\xc0\xe9 x", 1252) == std::optional<std::string>("\xc3\x80\xc3\xa9 x");
      same &= platform::SingleByteToUtf8(latin1, 1252) == std::optional<std::string>(expected);
      same &= !platform::SingleByteToUtf8("x", 936);
    }
    return same;
  };
  std::vector<std::future<bool>> threads;
  // Four async threads and then the main thread each run all 50 rounds; the &= in the lambda keeps
  // a single failed round from being hidden by later passing rounds.
  for (int t = 0; t < 4; ++t) threads.push_back(std::async(std::launch::async, convertBoth));
  for (auto& thread : threads) EXPECT_TRUE(thread.get());
  EXPECT_TRUE(convertBoth());
}

TEST(CodePage, Utf8Validity) {
  EXPECT_TRUE(platform::IsValidUtf8("plain"));
  EXPECT_TRUE(platform::IsValidUtf8("\xc3\xa9\xe6\x97\xa5\xf0\x9f\x8e\xb5"));
  // Each bad string breaks UTF-8 in a different way, so one check passing cannot hide a fault in
  // another.
  for (const char* bad : {"\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80", "\xe9t\xe9"}) {
    EXPECT_FALSE(platform::IsValidUtf8(bad)) << bad;
  }
}

}  // namespace
