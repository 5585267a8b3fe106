// The "Scan for Tracks" dialog on a real display: its buttons and combo sit at the template's
// dialog-unit rectangles mapped through the dialog's base units, and the screenshot shows each
// button drawn inside its rectangle with the dialog's face between them.
#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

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

}  // namespace
