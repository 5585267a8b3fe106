#include <gtest/gtest.h>

#include "setuphelper/mimeapps_list.h"

namespace {

using setuphelper::DefaultApplication;
using setuphelper::GiveTypesTo;

constexpr const char* kOurs = "tavoro-player.desktop";

struct MergeCase {
  const char* name;
  const char* before;
  const char* after;
};

TEST(MimeappsList, GivesTypesToThePlayerAndKeepsEveryOtherLine) {
  const MergeCase cases[] = {
      {"empty file", "", "[Default Applications]\naudio/x-a=tavoro-player.desktop;\naudio/x-b=tavoro-player.desktop;\n"},
      {"other groups only, no final line break",
       "[Added Associations]\naudio/x-a=vlc.desktop;",
       "[Added Associations]\naudio/x-a=vlc.desktop;\n\n[Default Applications]\naudio/x-a=tavoro-player.desktop;\n"
       "audio/x-b=tavoro-player.desktop;\n"},
      {"existing defaults: ours goes first, the others stay behind it, other types untouched",
       "# mine\n[Default Applications]\ntext/html=firefox.desktop;\naudio/x-a=vlc.desktop;tavoro-player.desktop;mpv.desktop\n\n"
       "[Added Associations]\naudio/x-b=vlc.desktop;\n",
       "# mine\n[Default Applications]\ntext/html=firefox.desktop;\naudio/x-a=tavoro-player.desktop;vlc.desktop;mpv.desktop;\n"
       "audio/x-b=tavoro-player.desktop;\n\n[Added Associations]\naudio/x-b=vlc.desktop;\n"},
      {"already ours: no change", "[Default Applications]\naudio/x-a=tavoro-player.desktop;\naudio/x-b=tavoro-player.desktop;\n",
       "[Default Applications]\naudio/x-a=tavoro-player.desktop;\naudio/x-b=tavoro-player.desktop;\n"},
      {"a type key in another group is not a default",
       "[Added Associations]\naudio/x-a=vlc.desktop;\n[Default Applications]\naudio/x-b=mpv.desktop;\n",
       "[Added Associations]\naudio/x-a=vlc.desktop;\n[Default Applications]\naudio/x-b=tavoro-player.desktop;mpv.desktop;\n"
       "audio/x-a=tavoro-player.desktop;\n"},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string merged = GiveTypesTo(c.before, {"audio/x-a", "audio/x-b"}, kOurs);
    EXPECT_EQ(merged, c.after);
    EXPECT_EQ(GiveTypesTo(merged, {"audio/x-a", "audio/x-b"}, kOurs), merged);
    EXPECT_EQ(DefaultApplication(merged, "audio/x-a"), kOurs);
    EXPECT_EQ(DefaultApplication(merged, "audio/x-b"), kOurs);
  }
}

TEST(MimeappsList, ReadsTheFirstDefaultOfAType) {
  const char* text =
      "[Added Associations]\naudio/x-a=tavoro-player.desktop;\n"
      "[Default Applications]\naudio/x-a = vlc.desktop;tavoro-player.desktop;\naudio/x-empty=\n";
  EXPECT_EQ(DefaultApplication(text, "audio/x-a"), "vlc.desktop");
  EXPECT_EQ(DefaultApplication(text, "audio/x-empty"), std::nullopt);
  EXPECT_EQ(DefaultApplication(text, "audio/x-missing"), std::nullopt);
  EXPECT_EQ(DefaultApplication("", "audio/x-a"), std::nullopt);
}

}  // namespace
