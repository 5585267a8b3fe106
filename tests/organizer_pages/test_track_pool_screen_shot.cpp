// The Track Pool page on a real display: its list, buttons, filter combo, art frame and detail
// lines sit at the template's dialog-unit rectangles mapped through the page's base units, and
// the screenshot shows each button's icon (the scan lens, the green play triangle, the red
// delete cross).
#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "framework_screen/virtual_display.h"
#include "resources/organizer_ids.h"
#include "support/child_process.h"
#include "support/registry_sandbox.h"
#include "support/test_data_dir.h"

namespace {

int PoolDialogUnits(int value, int base, int divisor) { return (value * base + divisor / 2) / divisor; }

// How many pixels of the rectangle are mostly red, mostly green or mostly blue.
struct ShotColours {
  int red = 0, green = 0, blue = 0;
};
ShotColours ColoursIn(const QImage& shot, const framework::CRect& rect) {
  ShotColours found;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) {
      const QRgb p = shot.pixel(x, y);
      const int r = qRed(p), g = qGreen(p), b = qBlue(p);
      found.red += r > 150 && g < 80 && b < 80;
      found.green += g > 100 && r < 80 && b < 80;
      found.blue += b > 90 && r < 80 && g < 100;
    }
  return found;
}

TEST(TrackPoolScreenShot, ControlsSitAtTheirDialogUnitRectanglesAndTheButtonsShowTheirIcons) {
  screentest::VirtualDisplay screen("800x600");
  ASSERT_FALSE(screen.Name().empty()) << "Xvfb is installed by scripts/setup";
  testsupport::TempFolder folder;
  std::filesystem::create_directories(folder.Path() + "SongList");
  const std::string track = folder.Path() + "Alpha.wav";
  std::filesystem::copy_file(tavoro_test_data("wav/sine_s16_mono_11025.wav"), track);
  testsupport::ChildProcess window("track_pool_window", {folder.Path() + "SongList/", track},
                                   {"DISPLAY=" + screen.Name(), "QT_QPA_PLATFORM=xcb", "TAVORO_REGISTRY_DIR=" + folder.Path(),
                                    "TAVORO_PROGRAM_DIR=" + folder.Path()});
  ASSERT_TRUE(window.Started());
  int unitX = 0, unitY = 0, clientX = 0, clientY = 0;
  std::map<unsigned, framework::CRect> shown;
  for (std::string line; window.ReadLine(line, 30000);) {
    unsigned id = 0;
    int a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(line.c_str(), "ready %d %d", &a, &b) == 2) unitX = a, unitY = b;
    if (std::sscanf(line.c_str(), "control %u %d %d %d %d", &id, &a, &b, &c, &d) == 5) shown[id] = {a, b, c, d};
    if (std::sscanf(line.c_str(), "client %d %d", &a, &b) == 2) {
      clientX = a, clientY = b;
      break;
    }
  }
  ASSERT_GT(unitX, 0);
  ASSERT_EQ(shown.size(), 8u);
  // The template's rectangles, in dialog units (a combo's height is its list's: not compared).
  struct Place {
    unsigned id;
    int x, y, cx, cy;
  };
  const Place places[] = {{IDC_TRACK_POOL_LIST, 7, 24, 310, 150},   {IDC_TRACK_POOL_PLAY, 323, 24, 50, 14},
                          {IDC_TRACK_POOL_SCAN, 323, 42, 50, 14},   {IDC_TRACK_POOL_DELETE, 323, 60, 50, 14},
                          {IDC_TRACK_POOL_FILTER, 52, 7, 150, 0},   {IDC_TRACK_POOL_ART_FRAME, 7, 180, 62, 62},
                          {IDC_TRACK_POOL_TITLE, 76, 182, 297, 10}, {IDC_TRACK_POOL_PATH, 76, 221, 297, 10}};
  for (const Place& place : places) {
    SCOPED_TRACE("control " + std::to_string(place.id));
    const framework::CRect& rect = shown[place.id];
    EXPECT_EQ(rect.left, clientX + PoolDialogUnits(place.x, unitX, 4));
    EXPECT_EQ(rect.top, clientY + PoolDialogUnits(place.y, unitY, 8));
    EXPECT_EQ(rect.right, clientX + PoolDialogUnits(place.x + place.cx, unitX, 4));
    if (place.cy) {
      EXPECT_EQ(rect.bottom, clientY + PoolDialogUnits(place.y + place.cy, unitY, 8));
    }
  }

  const QImage shot = screen.Capture(folder.Path());
  ASSERT_FALSE(shot.isNull());
  // Each icon sits in the left part of its button: the play triangle green, the delete cross
  // red, the scan lens's rim blue; and no button shows another's colour.
  const auto iconPart = [&shown](unsigned id) {
    const framework::CRect& button = shown[id];
    return framework::CRect{button.left, button.top, button.left + 20, button.bottom};
  };
  const ShotColours play = ColoursIn(shot, iconPart(IDC_TRACK_POOL_PLAY));
  const ShotColours remove = ColoursIn(shot, iconPart(IDC_TRACK_POOL_DELETE));
  const ShotColours scan = ColoursIn(shot, iconPart(IDC_TRACK_POOL_SCAN));
  EXPECT_GT(play.green, 20);
  EXPECT_EQ(play.red, 0);
  EXPECT_GT(remove.red, 20);
  EXPECT_EQ(remove.green, 0);
  EXPECT_GT(scan.blue, 10);
  EXPECT_EQ(scan.red + scan.green, 0);
  // Kept beside the test programs for a look.
  shot.copy(clientX, clientY, shown[IDC_TRACK_POOL_PLAY].right - clientX + 10, shown[IDC_TRACK_POOL_PATH].bottom - clientY + 30)
      .save(QString::fromStdString(tavoro_test_keepsake("track_pool_page.png")));
}

}  // namespace
