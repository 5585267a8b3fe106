// The File menu names a recent file by a path short enough for a menu: nearest folders first,
// letters of the code page counted whole, the list's own path untouched.
#include <gtest/gtest.h>

#include <string>

#include "framework/recent_file_name.h"
#include "platform/ansi_text.h"
#include "support/repeated_text.h"
#include "support/scoped_locale.h"

namespace {

using testsupport::Repeated;

TEST(RecentFileName, LongPathsAreShortenedFromTheMiddleAndLongNamesAreShownWhole) {
  testsupport::ScopedLocale locale("C.UTF-8");
  const std::string greekName = Repeated("\u0393", 60) + ".mp3";  // 64 letters, 124 bytes
  const struct {
    const char* name;
    std::string path, shown;
  } cases[] = {
      {"short enough", "/music/Song.mp3", "/music/Song.mp3"},
      {"exactly 30 letters", "/home/ab/Music/Rock/Song01.mp3", "/home/ab/Music/Rock/Song01.mp3"},
      {"deep folders", "/home/user/Music/Artists/Rock/Song.mp3", "/.../Artists/Rock/Song.mp3"},
      {"Greek folders count letters, not bytes", "/home/\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC/\u03A9\u03B4\u03AE/x.mp3",
       "/home/\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC/\u03A9\u03B4\u03AE/x.mp3"},
      {"a name that fits alone", "/home/user/Music/A rather long song name 1.mp3", "A rather long song name 1.mp3"},
      // Shown whole: names that begin alike stay apart.
      {"a name too long by itself", "/home/user/Music/" + greekName, greekName},
      {"no extension", "/m/" + Repeated("a", 40), Repeated("a", 40)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shown = framework::RecentFileDisplayName(c.path);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(platform::AnsiCutLength(shown, shown.size()), shown.size()) << "no letter is cut";
  }
}

}  // namespace
