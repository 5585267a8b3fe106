// The player's command line and the vendor file's number.
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace {

TEST(PlayerCommandLine, TheFileTheLaunchAddressAndTheSplash) {
  const struct {
    std::vector<std::string> words;
    std::string file, url, switchText;
    bool splash;
  } cases[] = {
      {{"/music/a.qv1"}, "/music/a.qv1", "", "", true},
      {{"-LaunchURL", "http://shop/x", "/music/a.qv1"}, "/music/a.qv1", "http://shop/x", "LaunchURL", true},
      {{"/music/a.qv1", "-LaunchURL", "ftp://shop/x"}, "/music/a.qv1", "ftp://shop/x", "LaunchURL", true},
      // The switch last: nothing follows to take as the address.
      {{"-LaunchURL"}, "", "", "LaunchURL", true},
      // Case matters for the player's own switch.
      {{"-launchurl", "http://shop/x"}, "http://shop/x", "", "", true},
      {{"-nologo", "exitPlayer"}, "exitPlayer", "", "", false},
      // After "--" every word is a file's name, one that begins with a dash too.
      {{"--", "-live.mp3"}, "-live.mp3", "", "", true},
      {{"-nologo", "--", "-LaunchURL", "http://shop/x"}, "-LaunchURL", "", "", false},
      {{"--", "--"}, "--", "", "", true},
  };
  for (const auto& c : cases) {
    app::CPlayerCommandLineInfo info;
    info.ParseCommandLine(c.words);
    EXPECT_EQ(info.m_strFileName, c.file);
    EXPECT_EQ(info.m_url, c.url);
    EXPECT_EQ(info.m_switch, c.switchText);
    EXPECT_EQ(info.m_bShowSplash, c.splash);
  }
}

TEST(PlayerCommandLine, VendorNumbersAreTheLeadingDigits) {
  EXPECT_EQ(app::ParseVendorNumber("12abc"), 12);
  EXPECT_EQ(app::ParseVendorNumber("abc"), 0);
  EXPECT_EQ(app::ParseVendorNumber(""), 0);
  EXPECT_EQ(app::ParseVendorNumber("7\n"), 7);
  EXPECT_EQ(app::ParseVendorNumber("999999999999999"), 0x7FFFFFFF);
}

}  // namespace
