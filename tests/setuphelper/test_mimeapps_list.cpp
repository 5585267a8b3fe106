/*
 * Tests the text-level handling of a mimeapps.list. GiveTypesTo makes a desktop entry the first
 * default for some types under [Default Applications]. DefaultApplication reads back a type's
 * first default from that group. Each merge case is checked three ways: the exact output, that a
 * second merge changes nothing, and that both types read back as ours.
 */
#include <gtest/gtest.h>

#include "setuphelper/mimeapps_list.h"

namespace {

using setuphelper::DefaultApplication;
using setuphelper::GiveTypesTo;

// The entry name that each merge gives the types to, and that every read-back must return.
constexpr const char* kOurs = "tavoro-player.desktop";

// One merge case: the file text before GiveTypesTo runs for audio/x-a and audio/x-b, and the exact
// text expected after it.
struct MergeCase {
  const char* name;
  const char* before;
  const char* after;
};

TEST(MimeappsList, GivesTypesToThePlayerAndKeepsEveryOtherLine) {
  // Keys not yet in the group go after its last entry, ahead of any trailing blanks or comments.
  // Existing lists are rewritten with ours first and not repeated. For example,
  // "vlc.desktop;tavoro-player.desktop;mpv.desktop" becomes
  // "tavoro-player.desktop;vlc.desktop;mpv.desktop;". Untouched lines such as
  // "text/html=firefox.desktop" keep their missing semicolon. A file without a final line break
  // gets one, then a blank line, before a new group.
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
      // Blank lines and comments after a group's last entry belong to what follows them.
      {"the next group's comment stays above it, after a blank line",
       "# My own defaults \xE2\x80\x94 na\xC3\xAFve\n[Default Applications]\ntext/html=firefox.desktop\naudio/x-a=vlc.desktop;\n"
       "x-scheme-handler/mailto=thunderbird.desktop\n\n# added by me\n[Added Associations]\naudio/x-a=vlc.desktop;rhythmbox.desktop;\n"
       "\n[X-Custom Group]\nKey=V\xC3\xA4lue with spaces",
       "# My own defaults \xE2\x80\x94 na\xC3\xAFve\n[Default Applications]\ntext/html=firefox.desktop\n"
       "audio/x-a=tavoro-player.desktop;vlc.desktop;\nx-scheme-handler/mailto=thunderbird.desktop\naudio/x-b=tavoro-player.desktop;\n"
       "\n# added by me\n[Added Associations]\naudio/x-a=vlc.desktop;rhythmbox.desktop;\n\n[X-Custom Group]\nKey=V\xC3\xA4lue with spaces"},
      {"the last group's trailing comments stay last",
       "[Default Applications]\ntext/html=firefox.desktop;\n# old: audio/x-a=mpv.desktop\n\n# end of my list\n",
       "[Default Applications]\ntext/html=firefox.desktop;\naudio/x-a=tavoro-player.desktop;\naudio/x-b=tavoro-player.desktop;\n"
       "# old: audio/x-a=mpv.desktop\n\n# end of my list\n"},
      {"a comment between entries stays between them",
       "[Default Applications]\ntext/html=firefox.desktop;\n# players\naudio/x-b=mpv.desktop;\n  # trailing\n[Added Associations]\n",
       "[Default Applications]\ntext/html=firefox.desktop;\n# players\naudio/x-b=tavoro-player.desktop;mpv.desktop;\n"
       "audio/x-a=tavoro-player.desktop;\n  # trailing\n[Added Associations]\n"},
      {"a group of comments only: the keys go under its header",
       "[Default Applications]\n\n# added by me\n[Added Associations]\n",
       "[Default Applications]\naudio/x-a=tavoro-player.desktop;\naudio/x-b=tavoro-player.desktop;\n\n# added by me\n"
       "[Added Associations]\n"},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string merged = GiveTypesTo(c.before, {"audio/x-a", "audio/x-b"}, kOurs);
    EXPECT_EQ(merged, c.after);
    // Merging the merged text again must return it unchanged, so repeated registrations never grow
    // the file.
    EXPECT_EQ(GiveTypesTo(merged, {"audio/x-a", "audio/x-b"}, kOurs), merged);
    EXPECT_EQ(DefaultApplication(merged, "audio/x-a"), kOurs);
    EXPECT_EQ(DefaultApplication(merged, "audio/x-b"), kOurs);
  }
}

// Only the [Default Applications] group counts, so the earlier [Added Associations] key is
// ignored. Spaces around '=' are allowed. An empty value, a missing key or empty text all read as
// no default.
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
