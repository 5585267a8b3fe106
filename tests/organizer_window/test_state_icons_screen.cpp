/*
 * Checks that the track-state icons a child window draws on a virtual display match their source
 * BMP files. FaceBitmapFiles maps each bitmap id to its file by parsing #define lines from two id
 * headers and BITMAP lines from face.rc in the source tree. The child reports its origin in a
 * "ready" line, and then the screen is captured. For each state, the image and mask ids from
 * kTrackStateIcons select two 16×16 files. The expected pixel is the image pixel where the mask is
 * dark and the button face elsewhere, placed at the offsets from state_icons_layout.h.
 */
#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "framework/sys_colors.h"
#include "framework_screen/virtual_display.h"
#include "organizer/track_state.h"
#include "state_icons_layout.h"
#include "support/child_process.h"
#include "support/registry_sandbox.h"
#include "support/test_data_dir.h"

namespace {

// The resource folder is found relative to the test data directory.
const std::string kResourceFolder = std::string(tavoro_test_data_dir()) + "/../../resources/";

// Bitmap id -> the BMP file the resource script compiles for it, read from the script and the
// id headers as they stand in the source tree.
std::map<uint32_t, std::string> FaceBitmapFiles() {
  // Only "#define NAME number" lines count. If a name is defined twice, the later value wins.
  std::map<std::string, uint32_t> ids;
  const std::regex define(R"(#define\s+(\w+)\s+(\d+))");
  for (const char* name : {"face_bitmap_ids.h", "track_state_bitmap_ids.h"}) {
    std::ifstream header(kResourceFolder + name);
    for (std::string line; std::getline(header, line);) {
      std::smatch m;
      if (std::regex_search(line, m, define)) ids[m[1]] = static_cast<uint32_t>(std::stoul(m[2]));
    }
  }
  std::map<uint32_t, std::string> files;
  std::ifstream script(kResourceFolder + "face.rc");
  const std::regex bitmap(R"re(^(\w+)\s+BITMAP\s+"([^"]+)")re");
  for (std::string line; std::getline(script, line);) {
    std::smatch m;
    if (std::regex_search(line, m, bitmap) && ids.count(m[1])) files[ids[m[1]]] = kResourceFolder + m[2].str();
  }
  return files;
}

// The state icons reach the screen as their BMP files say: where the mask is black the image's
// pixel, where it is white the button face. The files are read with Qt's own BMP reader.
TEST(StateIconsScreen, TheImageListDrawnOnTheButtonFaceIsEachBitmapThroughItsMask) {
  const std::map<uint32_t, std::string> files = FaceBitmapFiles();
  screentest::VirtualDisplay screen("400x120");
  ASSERT_FALSE(screen.Name().empty()) << "Xvfb is installed by scripts/setup";
  testsupport::TempFolder folder;
  testsupport::ChildProcess window("state_icons_window", {},
                                   {"DISPLAY=" + screen.Name(), "QT_QPA_PLATFORM=xcb", "TAVORO_REGISTRY_DIR=" + folder.Path()});
  ASSERT_TRUE(window.Started());
  std::string ready;
  // The window writes this line once every state's icon is drawn. Its first two numbers are the
  // origin that the layout offsets are added to.
  ASSERT_TRUE(window.ReadLine(ready, 20000)) << "the window draws every state's icon";
  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_EQ(std::sscanf(ready.c_str(), "ready %d %d %d %d", &x, &y, &width, &height), 4) << ready;
  const QImage shot = screen.Capture(folder.Path());
  ASSERT_FALSE(shot.isNull());

  // Transparent pixels are expected to show the system button-face colour, as this process reports
  // it.
  const framework::COLORREF face = framework::GetSysColor(framework::COLOR_BTNFACE);
  for (int state = 0; state < organizer::kTrackStateCount; ++state) {
    SCOPED_TRACE("state " + std::to_string(state));
    const organizer::TrackStateIconPair pair = organizer::kTrackStateIcons[static_cast<size_t>(state)];
    ASSERT_TRUE(files.count(pair.image) && files.count(pair.mask)) << "the resource script names both bitmaps";
    const QImage image = QImage(QString::fromStdString(files.at(pair.image))).convertToFormat(QImage::Format_RGB32);
    const QImage mask = QImage(QString::fromStdString(files.at(pair.mask))).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(16, 16));
    ASSERT_EQ(mask.size(), QSize(16, 16));
    // Icons sit in one row, so state n starts kIconPitch × n pixels right of kIconsLeft.
    const int left = x + stateicons::kIconsLeft + stateicons::kIconPitch * state, top = y + stateicons::kIconsTop;
    int mismatches = 0, shown = 0;
    for (int py = 0; py < 16; ++py)
      for (int px = 0; px < 16; ++px) {
        // Mask pixels darker than mid-grey count as opaque, which separates black from white even
        // after conversion.
        const bool opaque = qGray(mask.pixel(px, py)) < 128;
        shown += opaque;
        const framework::COLORREF expected = opaque ? screentest::PixelAt(image, px, py) : face;
        const framework::COLORREF seen = screentest::PixelAt(shot, left + px, top + py);
        // Every mismatch is counted, but only the first three are reported, to keep the output
        // short.
        if (seen != expected && mismatches++ < 3)
          ADD_FAILURE() << "pixel " << px << "," << py << " is " << std::hex << seen << " not " << expected;
      }
    EXPECT_EQ(mismatches, 0);
    // Out of 256 pixels, the mask must show more than 40 and fewer than all of them.
    EXPECT_GT(shown, 40) << "the mask shows the icon";
    EXPECT_LT(shown, 256) << "the mask leaves the face around the icon";
  }
}

}  // namespace
