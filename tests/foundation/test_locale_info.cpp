// CLocaleInfo from the environment's locale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "foundation/locale_info.h"

namespace {

// Runs the check with LANG set and LC_ALL, LC_CTYPE as given, restoring all three after.
template <typename Check>
void WithLocale(const char* lang, const char* user, Check check) {
  // saved[i] stays empty when names[i] is unset, so the restore below unsets that variable again
  // instead of leaving it set to an empty value.
  const char* names[] = {"LANG", "LC_CTYPE", "LC_ALL"};
  std::optional<std::string> saved[3];
  for (int i = 0; i < 3; ++i) {
    if (const char* v = std::getenv(names[i])) saved[i] = v;
  }
  setenv("LANG", lang, 1);
  // LC_CTYPE is cleared so that only LANG and, when given, LC_ALL decide. LC_ALL outranks LANG,
  // and the tests below read LC_ALL as the user locale and LANG as the system locale.
  unsetenv("LC_CTYPE");
  if (user) {
    setenv("LC_ALL", user, 1);
  } else {
    unsetenv("LC_ALL");
  }
  // The info is built only after the variables are changed, and it is checked before they are
  // restored.
  check(foundation::CFontLocaleInfo());
  for (int i = 0; i < 3; ++i) {
    if (saved[i]) {
      setenv(names[i], saved[i]->c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
}

TEST(LocaleInfo, SingleByteUnlessTheAnsiCodePageIsDoubleByte) {
  WithLocale("en_US", nullptr, [](const foundation::CLocaleInfo& info) {
    EXPECT_EQ(info.GetAnsiCodePage(), 1252u);
    EXPECT_TRUE(info.IsSingleByteCodePage());
    EXPECT_EQ(info.GetAnsiCharset(), 0u);
  });
  // Under UTF-8 the ANSI code page is UTF-8, which no double-byte rule covers; the user code
  // page is still the language's.
  WithLocale("ja_JP.UTF-8", nullptr, [](const foundation::CLocaleInfo& info) {
    EXPECT_EQ(info.GetAnsiCodePage(), 65001u);
    EXPECT_TRUE(info.IsSingleByteCodePage());
    EXPECT_EQ(info.GetAnsiCharset(), 1u);
    EXPECT_EQ(info.GetUserCodePage(), 932u);
    EXPECT_EQ(info.GetUserCharset(), 128u);
  });
  WithLocale("ja_JP.SJIS", nullptr, [](const foundation::CLocaleInfo& info) {
    EXPECT_EQ(info.GetAnsiCodePage(), 932u);
    EXPECT_FALSE(info.IsSingleByteCodePage());
    EXPECT_EQ(info.GetUserCodePage(), 932u);
    EXPECT_EQ(info.GetUserCharset(), 128u);
  });
  // LANG and LC_ALL name different languages here, so the system and user locale values differ:
  // th_TH gives 0x041E and ko_KR.EUC-KR gives 0x0412.
  WithLocale("th_TH", "ko_KR.EUC-KR", [](const foundation::CLocaleInfo& info) {
    EXPECT_EQ(info.GetSystemLocale(), 0x041Eu);
    EXPECT_FALSE(info.IsSingleByteCodePage());
    EXPECT_EQ(info.GetUserLocale(), 0x0412u);
    EXPECT_EQ(info.GetUserCodePage(), 949u);
    EXPECT_EQ(info.GetUserCharset(), 129u);
  });
}

TEST(LocaleInfo, UnreadableUserCodePageIsZeroWithTheDefaultCharset) {
  // A locale the info does not know yields zero for both locale and code page, and charset 1, the
  // same as under a UTF-8 ANSI code page above.
  WithLocale("en_GB.UTF-8", "xx_YY.UTF-8", [](const foundation::CLocaleInfo& info) {
    EXPECT_EQ(info.GetUserLocale(), 0u);
    EXPECT_EQ(info.GetUserCodePage(), 0u);
    EXPECT_EQ(info.GetUserCharset(), 1u);
    EXPECT_TRUE(info.IsSingleByteCodePage());
  });
  WithLocale("en_GB.UTF-8", "hi_IN.UTF-8", [](const foundation::CLocaleInfo& info) {
    EXPECT_EQ(info.GetUserCodePage(), 0u) << "a locale without an ANSI code page";
    EXPECT_EQ(info.GetUserCharset(), 1u);
  });
}

}  // namespace
