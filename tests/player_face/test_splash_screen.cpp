// The splash window of the real player under Xvfb: bitmap 623 pixel for pixel, centred on the
// frame it was shown over, gone after its time or at a press; "-nologo" shows none.
#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "player_on_display.h"
#include "support/test_data_dir.h"

namespace {

using faceshow::Display;
using faceshow::PlayerOnDisplay;

struct SplashPlace {
  int x = 0, y = 0, width = 0, height = 0;
  int overX = 0, overY = 0, overWidth = 0, overHeight = 0;
};

// Reads the player's lines up to the splash's report of its place (with above: up to its report
// that it was brought above the frame, the place being the last one reported); false when the
// first paint of the player or the end of its output came first.
bool WaitForSplash(PlayerOnDisplay& player, SplashPlace* place, std::string* seen, bool above = false) {
  bool placed = false, paintedFirst = false;
  const bool reached = player.WaitForLineWhere(
      [&](const std::string& line) {
        if (std::sscanf(line.c_str(), "splash %d %d %d %d over %d %d %d %d", &place->x, &place->y, &place->width, &place->height,
                        &place->overX, &place->overY, &place->overWidth, &place->overHeight) == 8) {
          placed = true;
          if (!above) return true;
        }
        if (above && placed && line == "splash above") return true;
        paintedFirst = !placed && line.starts_with("painted ");
        return paintedFirst;
      },
      PlayerOnDisplay::kLineWaitMs, seen);
  return reached && !paintedFirst;
}

QImage SplashBitmap() {
  return QImage(QString::fromStdString(std::string(tavoro_test_data_dir()) + "/../../resources/face/splash.bmp"))
      .convertToFormat(QImage::Format_RGB32);
}

// Whether the screen shows the splash bitmap pixel for pixel at its place; a miss is added to
// report. Brought above the frame, the splash repaints what the frame covered: a few captures
// catch it.
bool SplashOnScreen(Display& display, PlayerOnDisplay& player, const SplashPlace& place, const QImage& expected,
                    const std::string& attempt, std::string* report) {
  for (int shot = 0; shot < 4; ++shot) {
    const QImage screen = display.Capture(player.Folder());
    if (screen.isNull()) {
      *report += "no capture: ImageMagick's import is installed by scripts/setup\n";
      return false;
    }
    const QImage shown = screen.copy(place.x, place.y, place.width, place.height);
    // Pixel by pixel: the unused byte of a captured 32-bit pixel is no part of its colour.
    int differing = 0;
    std::string first;
    for (int y = 0; y < expected.height(); ++y)
      for (int x = 0; x < expected.width(); ++x)
        if (x >= shown.width() || y >= shown.height() || shown.pixel(x, y) != expected.pixel(x, y)) {
          if (differing++ == 0)
            first = " first at " + std::to_string(x) + "," + std::to_string(y) + ": " +
                    std::to_string(x < shown.width() && y < shown.height() ? shown.pixel(x, y) & 0xFFFFFF : 0) + " for " +
                    std::to_string(expected.pixel(x, y) & 0xFFFFFF);
        }
    if (differing == 0 && shown.size() == expected.size()) return true;
    *report += attempt + ": " + std::to_string(differing) + " pixels differ" + first + "\n";
  }
  return false;
}

TEST(SplashScreen, ShowsBitmap623CentredOnTheFrameUntilItsTimeRunsOut) {
  const QImage expected = SplashBitmap();
  ASSERT_FALSE(expected.isNull());
  // The splash keeps 1500 ms; a machine too busy to capture it in that time tries again.
  bool matched = false;
  std::string report;
  for (int attempt = 0; attempt < 3 && !matched; ++attempt) {
    Display display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb is installed by scripts/setup";
    PlayerOnDisplay player(display.Name(), nullptr, false, {}, {}, true);
    SplashPlace place;
    std::string seen;
    ASSERT_TRUE(WaitForSplash(player, &place, &seen, true)) << seen;
    EXPECT_EQ(place.width, expected.width());
    EXPECT_EQ(place.height, expected.height());
    EXPECT_EQ(place.x, place.overX + (place.overWidth - place.width) / 2);
    EXPECT_EQ(place.y, place.overY + (place.overHeight - place.height) / 2);
    matched = SplashOnScreen(display, player, place, expected, "attempt " + std::to_string(attempt), &report);
    // Whether or not it was caught, the splash goes by itself.
    EXPECT_TRUE(player.WaitForLine("splash hidden"));
  }
  EXPECT_TRUE(matched) << report;
}

// Where the window of a place, and the frame of the player, stand among the root's children as
// xwininfo lists them, topmost first; -1 for one not there.
struct Stacked {
  int splash = -1, frame = -1;
  std::string splashId, frameId;  // their X windows
};
Stacked StackingOf(const std::string& display, const SplashPlace& place) {
  const std::string geometry = std::to_string(place.width) + "x" + std::to_string(place.height) + "+" + std::to_string(place.x) +
                               "+" + std::to_string(place.y) + " ";
  Stacked stacked;
  int position = 0;
  for (const std::string& line : faceshow::ToolLines(display, "xwininfo", {"-root", "-children"})) {
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line.compare(start, 2, "0x") != 0) continue;
    const std::string id = line.substr(start, line.find(' ', start) - start);
    if (stacked.splash < 0 && line.find(geometry) != std::string::npos) stacked.splash = position, stacked.splashId = id;
    if (stacked.frame < 0 && line.find("\"Tavoro Player - ") != std::string::npos) stacked.frame = position, stacked.frameId = id;
    ++position;
  }
  return stacked;
}

// Opening the file named on the command line brings the frame forward; the splash stays above
// it, so that a press meant for the face is not spent on hiding a splash no one sees.
TEST(SplashScreen, StaysAboveTheFrameWhenAFileOnTheCommandLineOpens) {
  const std::string wav = std::string(tavoro_test_data_dir()) + "/wav/sine_s16_stereo_44100.wav";
  bool told = false;
  std::string report;
  for (int attempt = 0; attempt < 3 && !told; ++attempt) {
    Display display;
    PlayerOnDisplay player(display.Name(), nullptr, false, {wav}, {}, true);
    SplashPlace place;
    std::string seen;
    ASSERT_TRUE(WaitForSplash(player, &place, &seen, true)) << seen;
    // The open and its raise of the frame come first; a splash gone by then (a busy machine)
    // proves nothing, and the attempt is made again.
    bool hiddenFirst = false;
    ASSERT_TRUE(player.WaitForLineWhere([&](const std::string& line) {
      hiddenFirst = line == "splash hidden";
      return hiddenFirst || line == "open 0 " + wav;
    }, PlayerOnDisplay::kLineWaitMs, &seen)) << seen;
    const Stacked stacked = hiddenFirst ? Stacked{} : StackingOf(display.Name(), place);
    if (stacked.splash < 0) {
      report += "attempt " + std::to_string(attempt) + ": the splash went before the file opened\n";
      continue;
    }
    ASSERT_GE(stacked.frame, 0);
    EXPECT_LT(stacked.splash, stacked.frame);
    // Owned by the frame, as a window manager reads it: whatever raises the frame under one (a
    // first run's question does) raises the splash with it.
    const std::vector<std::string> owner = faceshow::ToolLines(display.Name(), "xprop", {"-id", stacked.splashId, "WM_TRANSIENT_FOR"});
    ASSERT_FALSE(owner.empty());
    EXPECT_NE(owner.front().find("# " + stacked.frameId), std::string::npos) << owner.front() << " (frame " << stacked.frameId << ")";
    told = true;
  }
  EXPECT_TRUE(told) << report;
}

TEST(SplashScreen, APressOnTheSplashHidesItAndNologoShowsNone) {
  {
    Display display;
    PlayerOnDisplay player(display.Name(), nullptr, false, {}, {}, true);
    SplashPlace place;
    std::string seen;
    ASSERT_TRUE(WaitForSplash(player, &place, &seen, true)) << seen;
    const std::string click = "DISPLAY=" + display.Name() + " xdotool mousemove " + std::to_string(place.x + place.width / 2) +
                              " " + std::to_string(place.y + place.height / 2) + " click 1";
    ASSERT_EQ(std::system(click.c_str()), 0) << click;
    EXPECT_TRUE(player.WaitForLine("splash hidden"));
  }
  Display display;
  PlayerOnDisplay player(display.Name(), nullptr, false);
  SplashPlace place;
  std::string seen;
  EXPECT_FALSE(WaitForSplash(player, &place, &seen)) << "the first paint came without a splash\n" << seen;
}

}  // namespace
