// The "Scan for Tracks" dialog on a real display: its buttons and combo sit at the template's
// dialog-unit rectangles mapped through the dialog's base units, and the screenshot shows each
// button drawn inside its rectangle with the dialog's face between them. The Missing Track dialog
// there shows a long path's file name whole.
#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "framework/message_box.h"
#include "framework_screen/virtual_display.h"
#include "resources/organizer_scan_ids.h"
#include "support/child_process.h"
#include "support/registry_sandbox.h"
#include "support/test_data_dir.h"

namespace {

int ScanDialogUnits(int value, int base, int divisor) { return (value * base + divisor / 2) / divisor; }

TEST(ScanDialogScreen, ControlsSitAtTheirDialogUnitRectangles) {
  screentest::VirtualDisplay screen("640x300");
  ASSERT_FALSE(screen.Name().empty()) << "Xvfb is installed by scripts/setup";
  testsupport::TempFolder folder;
  testsupport::ChildProcess window("scan_dialog_window", {},
                                   {"DISPLAY=" + screen.Name(), "QT_QPA_PLATFORM=xcb", "TAVORO_REGISTRY_DIR=" + folder.Path()});
  ASSERT_TRUE(window.Started());
  int unitX = 0, unitY = 0, clientX = 0, clientY = 0;
  std::map<unsigned, framework::CRect> shown;
  for (std::string line; window.ReadLine(line, 20000);) {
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
  ASSERT_EQ(shown.size(), 4u);
  // The template's rectangles, in dialog units.
  struct Place {
    unsigned id;
    int x, y, cx, cy;
  };
  const Place places[] = {{framework::IDOK, 71, 41, 50, 14}, {framework::IDCANCEL, 129, 41, 50, 14}, {IDC_SCAN_BROWSE, 193, 19, 50, 14},
                          {IDC_SCAN_FOLDER_COMBO, 7, 20, 180, 14}};
  for (const Place& place : places) {
    SCOPED_TRACE("control " + std::to_string(place.id));
    const framework::CRect& rect = shown[place.id];
    EXPECT_EQ(rect.left, clientX + ScanDialogUnits(place.x, unitX, 4));
    EXPECT_EQ(rect.top, clientY + ScanDialogUnits(place.y, unitY, 8));
    EXPECT_EQ(rect.right, clientX + ScanDialogUnits(place.x + place.cx, unitX, 4));
    if (place.cy) {
      EXPECT_EQ(rect.bottom, clientY + ScanDialogUnits(place.y + place.cy, unitY, 8));
    }
  }

  const QImage shot = screen.Capture(folder.Path());
  ASSERT_FALSE(shot.isNull());
  // The dialog's face, from its top left corner, where no control is.
  const framework::COLORREF face = screentest::PixelAt(shot, clientX + 2, clientY + 2);
  // Each button draws something besides the face inside its rectangle (frame and caption) ...
  for (unsigned id : {static_cast<unsigned>(framework::IDOK), static_cast<unsigned>(framework::IDCANCEL), unsigned{IDC_SCAN_BROWSE}}) {
    const framework::CRect& rect = shown[id];
    int drawn = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = rect.left; x < rect.right; ++x) drawn += screentest::PixelAt(shot, x, y) != face;
    EXPECT_GT(drawn, 20) << "button " << id;
  }
  // ... and the gap between Scan and Cancel is the dialog's face.
  const framework::CRect& scan = shown[framework::IDOK];
  const framework::CRect& cancel = shown[framework::IDCANCEL];
  int foreign = 0;
  for (int y = scan.top; y < scan.bottom; ++y)
    for (int x = scan.right + 1; x < cancel.left - 1; ++x) foreign += screentest::PixelAt(shot, x, y) != face;
  EXPECT_EQ(foreign, 0);
  // Kept beside the test for a look.
  shot.copy(scan.left - 200, scan.top - 80, 420, 160).save(QString::fromStdString(tavoro_test_keepsake("scan_for_tracks.png")));
}

// A path in a deep folder whose file name is the longest the file system takes (251 bytes, no
// blank): its lines, as the label lays them out on this display, fit the text's room and end
// with the whole name, and the dialog is on the screen. The screenshot is kept for a look.
TEST(ScanDialogScreen, TheMissingTrackDialogShowsTheLongestFileNameWhole) {
  constexpr int kScreenWidth = 640, kScreenHeight = 400;
  screentest::VirtualDisplay screen(std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight));
  ASSERT_FALSE(screen.Name().empty()) << "Xvfb is installed by scripts/setup";
  testsupport::TempFolder folder;
  std::string name;
  for (int i = 0; i < 13; ++i) name += "Κατάλογος_";
  name += ".mp3";
  const std::string path = "/tmp/su/t3/home/Κατάλογος_Κατάλογος_/Μουσική/" + name;
  testsupport::ChildProcess window("scan_dialog_window", {"missing", path},
                                   {"DISPLAY=" + screen.Name(), "QT_QPA_PLATFORM=xcb", "TAVORO_REGISTRY_DIR=" + folder.Path()});
  ASSERT_TRUE(window.Started());
  framework::CRect dialog, text;
  int left = -1, right = 0, bottom = 0, width = 0, height = 0, lines = 0;
  std::string shown;
  bool ready = false;
  for (std::string line; !ready && window.ReadLine(line, 20000);) {
    unsigned id = 0;
    int a = 0, b = 0, c = 0, d = 0, e = 0;
    if (std::sscanf(line.c_str(), "dialog %d %d %d %d", &a, &b, &c, &d) == 4) dialog = {a, b, c, d};
    else if (std::sscanf(line.c_str(), "control %u %d %d %d %d", &id, &a, &b, &c, &d) == 5) text = {a, b, c, d};
    else if (std::sscanf(line.c_str(), "ink %d %d %d in %d %d", &a, &b, &c, &d, &e) == 5) left = a, right = b, bottom = c, width = d, height = e;
    else if (line.rfind("line ", 0) == 0) shown += line.substr(5), ++lines;
    ready = line == "ready";
  }
  ASSERT_TRUE(ready);
  EXPECT_GT(lines, 2);
  EXPECT_TRUE(left >= 0 && right <= width) << "ink from column " << left << " to " << right << " of " << width;
  EXPECT_LE(bottom, height) << "ink below the text's room, " << lines << " lines";
  EXPECT_EQ(shown, path);
  EXPECT_TRUE(dialog.left >= 0 && dialog.top >= 0 && dialog.right <= kScreenWidth && dialog.bottom <= kScreenHeight);
  const QImage shot = screen.Capture(folder.Path());
  ASSERT_FALSE(shot.isNull());
  shot.copy(dialog.left, dialog.top, dialog.Width(), dialog.Height()).save(QString::fromStdString(tavoro_test_keepsake("missing_track.png")));
}

}  // namespace
