/*
 * Starts list_window on an 320x240 Xvfb display with a scratch registry folder and reads its
 * "ready" line. That line gives the list's rectangle on the screen, the selected row's top and
 * bottom, and the right edge of its last column. A screenshot is then compared pixel by pixel with
 * the image the program saved of what it drew. Finally, the selected row of the unfocused list is
 * checked against the system colours.
 */
#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/smoothed_ink.h"
#include "framework/sys_colors.h"
#include "support/child_process.h"
#include "support/registry_sandbox.h"
#include "virtual_display.h"

using framework::COLORREF;

namespace {


}  // namespace

TEST(Screen, ASelectedRowOfAnUnfocusedListReachesTheScreenInTheFaceColour) {
  screentest::VirtualDisplay screen("320x240");
  ASSERT_FALSE(screen.Name().empty()) << "Xvfb is installed by scripts/setup";
  testsupport::TempFolder folder;
  // The program writes its own rendering of the list here, so it can be set against what reached
  // the screen.
  const std::string drawn = folder.Path() + "list.png";
  testsupport::ChildProcess window("list_window", {drawn},
                                   {"DISPLAY=" + screen.Name(), "QT_QPA_PLATFORM=xcb", "TAVORO_REGISTRY_DIR=" + folder.Path()});
  ASSERT_TRUE(window.Started());
  std::string ready;
  ASSERT_TRUE(window.ReadLine(ready, 20000));
  int x = 0, y = 0, width = 0, height = 0, top = 0, bottom = 0, right = 0;
  // x, y, width and height place the list on the screen; top, bottom and right are list
  // coordinates bounding the selected row.
  ASSERT_EQ(std::sscanf(ready.c_str(), "ready %d %d %d %d %d %d %d", &x, &y, &width, &height, &top, &bottom, &right), 7) << ready;
  const QImage shot = screen.Capture(folder.Path());
  ASSERT_FALSE(shot.isNull());
  const QImage image = QImage(QString::fromStdString(drawn)).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(image.width(), width);
  ASSERT_EQ(image.height(), height);

  // What the list drew is what the screen shows, pixel for pixel.
  int mismatches = 0;
  // Every mismatch is counted, but only the first five add a failure message, so a wholly wrong
  // image does not flood the log.
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < width; ++px)
      if (screentest::PixelAt(shot, x + px, y + py) != screentest::PixelAt(image, px, py) && mismatches++ < 5)
        ADD_FAILURE() << "pixel " << px << "," << py << " is " << std::hex << screentest::PixelAt(shot, x + px, y + py) << " not " << screentest::PixelAt(image, px, py);
  EXPECT_EQ(mismatches, 0);

  // The selected row shows in the face colour with window-text ink (its smoothed edges mixing
  // the two), never in the highlight;
  // the rows about it keep the window colour; right of the last column nothing is selected.
  const COLORREF face = framework::GetSysColor(framework::COLOR_BTNFACE);
  const COLORREF window_ = framework::GetSysColor(framework::COLOR_WINDOW);
  const COLORREF ink = framework::GetSysColor(framework::COLOR_WINDOWTEXT);
  const COLORREF highlight = framework::GetSysColor(framework::COLOR_HIGHLIGHT);
  int facePixels = 0, inkPixels = 0;
  for (int py = top; py < bottom; ++py)
    for (int px = 0; px < right; ++px) {
      const COLORREF seen = screentest::PixelAt(shot, x + px, y + py);
      EXPECT_NE(seen, highlight) << px << "," << py;
      facePixels += seen == face;
      inkPixels += testsupport::InkOrPixel(seen, ink, face) == ink;
    }
  // More than half the row must be plain face colour; for example, a row 16 high and 200 wide
  // needs over 1600 such pixels.
  EXPECT_GT(facePixels, (bottom - top) * right / 2);
  EXPECT_GT(inkPixels, 10) << "the row's texts";
  // Each probe sits one to three pixels off the row's bounds, so it lands inside the row, on the
  // rows above and below, or right of the columns.
  EXPECT_EQ(screentest::PixelAt(shot, x + right - 2, y + top + 1), face);
  EXPECT_EQ(screentest::PixelAt(shot, x + right - 2, y + top - 2), window_) << "the row above";
  EXPECT_EQ(screentest::PixelAt(shot, x + right - 2, y + bottom + 1), window_) << "the row below";
  EXPECT_EQ(screentest::PixelAt(shot, x + right + 3, y + top + 1), window_) << "right of the columns";
}
