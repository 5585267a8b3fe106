/*
 * Starts an Xvfb display and runs a child program that draws a known pattern in a view and prints
 * where that view sits on the screen. It then captures the whole screen with an outside tool and
 * compares each pixel of that area with the pattern's expected colour.
 */
#include <QImage>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen_pattern.h"
#include "virtual_display.h"
#include "support/child_process.h"
#include "support/registry_sandbox.h"

TEST(Screen, AFramesViewDrawingAKnownPatternMatchesItsScreenshotPixelForPixel) {
  screentest::VirtualDisplay server("320x240");
  ASSERT_FALSE(server.Name().empty()) << "Xvfb is installed by scripts/setup";
  const std::string& display = server.Name();

  testsupport::TempFolder folder;
  testsupport::ChildProcess window("pattern_window", {},
                                  {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "TAVORO_REGISTRY_DIR=" + folder.Path()});
  ASSERT_TRUE(window.Started());
  std::string ready;
  ASSERT_TRUE(window.ReadLine(ready, 20000));
  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_EQ(std::sscanf(ready.c_str(), "ready %d %d %d %d", &x, &y, &width, &height), 4) << ready;
  EXPECT_EQ(width, screenpattern::kWidth);
  EXPECT_EQ(height, screenpattern::kHeight);

  const QImage screen = server.Capture(folder.Path());
  ASSERT_FALSE(screen.isNull());
  int mismatches = 0;
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < width; ++px) {
      // The capture is the whole root window, so pattern coordinates are shifted by the view's
      // screen origin from the ready line.
      QRgb pixel = screen.pixel(x + px, y + py);
      framework::COLORREF seen = framework::RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
      // Every mismatch is counted, but only the first five get their own failure message: 100
      // wrong pixels give five messages and a final count of 100.
      if (seen != screenpattern::ExpectedPixel(px, py) && mismatches++ < 5)
        ADD_FAILURE() << "pixel " << px << "," << py << " is " << std::hex << seen << " not " << screenpattern::ExpectedPixel(px, py);
    }
  EXPECT_EQ(mismatches, 0);
}
