// The toolkit's application object sets the C library's locale from the user's environment: it
// must leave the program's numbers in the "C" locale, and the character type the user's. A
// program of its own: the toolkit sets the locale once a process, with its first application.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/gui_toolkit.h"
#include "support/environment_override.h"
#include "support/generated_locale.h"
#include "support/scoped_locale.h"

namespace {

TEST(ToolkitLocale, NumbersStayInTheCLocaleAndCharactersFollowTheUser) {
  testsupport::GeneratedLocale german("de_DE", "UTF-8");
  if (!german.Missing().empty()) GTEST_SKIP() << german.Missing();
  testsupport::EnvironmentOverride path("LOCPATH", german.Folder().c_str());
  testsupport::ScopedLocale variables(german.Name());
  const std::string earlier = std::setlocale(LC_ALL, nullptr);
  {
    static int argc = 1;
    static char name[] = "framework_locale_tests";
    static char* argv[] = {name, nullptr};
    framework::CGuiToolkit toolkit(argc, argv);
    toolkit.Start();
    // The application did take the user's locale.
    EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), german.Name());
    EXPECT_EQ(std::string(std::setlocale(LC_TIME, nullptr)), german.Name());
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), "C");
    // "2.5 Seconds" under the buffer trackbar, "44.1 kHz" in the Download File dialog.
    char text[32];
    std::snprintf(text, sizeof text, "%.1f Seconds, %.1f kHz", 2.5, 44.1);
    EXPECT_STREQ(text, "2.5 Seconds, 44.1 kHz");
    EXPECT_EQ(std::strtod("0.5", nullptr), 0.5);
  }
  std::setlocale(LC_ALL, earlier.c_str());
}

}  // namespace
