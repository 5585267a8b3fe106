// The recording dialogs on a real display (Xvfb), captured by another program (ImageMagick's
// import): each control at its template's dialog-unit rectangle, the wait dialog's two frames
// pixel for pixel as the committed pictures laid through their mask, "Simulated" on and off in
// two captures a blink apart, the bar's filled width at 0, 50 and 100 %, and the demo dialog's
// picture.
#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "framework/dc.h"
#include "framework_screen/virtual_display.h"
#include "support/child_process.h"
#include "support/registry_sandbox.h"

namespace {

using framework::CPoint;
using framework::CRect;

struct ScreenReport {
  CPoint origin, units, client;
  std::map<unsigned, CRect> controls;
  std::map<std::string, QImage> shots;
  bool done = false;
};

// Runs recording_dialogs_window in mode on display and reads its report and captures.
ScreenReport RunDialogOnScreen(const screentest::VirtualDisplay& display, const std::string& mode, const std::string& folder) {
  testsupport::ChildProcess window("recording_dialogs_window", {mode, folder},
                                   {"DISPLAY=" + display.Name(), "QT_QPA_PLATFORM=xcb", "TAVORO_REGISTRY_DIR=" + folder});
  ScreenReport report;
  for (const std::string& line : window.ReadAllLines(120000)) {
    unsigned id = 0;
    int a = 0, b = 0, c = 0, d = 0;
    char name[64] = {};
    if (std::sscanf(line.c_str(), "ready %d %d", &a, &b) == 2) report.origin = {a, b};
    else if (std::sscanf(line.c_str(), "units %d %d", &a, &b) == 2) report.units = {a, b};
    else if (std::sscanf(line.c_str(), "client %d %d", &a, &b) == 2) report.client = {a, b};
    else if (std::sscanf(line.c_str(), "control %u %d %d %d %d", &id, &a, &b, &c, &d) == 5) report.controls[id] = {a, b, a + c, b + d};
    else if (std::sscanf(line.c_str(), "shot %63s", name) == 1)
      report.shots[name] = QImage(QString::fromStdString(folder + "/" + name + ".png")).convertToFormat(QImage::Format_RGB32);
    else if (line == "done") report.done = true;
  }
  window.Wait();
  return report;
}

// A template's control or client rectangle in dialog units.
struct UnitRect {
  unsigned id;
  int x, y, cx, cy;
};

// Every control listed at its dialog-unit rectangle for the dialog's base units, and the client
// area of the template's size.
void ExpectTemplateLayout(const ScreenReport& report, int cx, int cy, const std::vector<UnitRect>& controls) {
  EXPECT_EQ(report.client.x, framework::MulDiv(cx, report.units.x, 4));
  EXPECT_EQ(report.client.y, framework::MulDiv(cy, report.units.y, 8));
  for (const UnitRect& u : controls) {
    SCOPED_TRACE(u.id);
    ASSERT_EQ(report.controls.count(u.id), 1u);
    const CRect& at = report.controls.at(u.id);
    EXPECT_EQ(at.left, framework::MulDiv(u.x, report.units.x, 4));
    EXPECT_EQ(at.top, framework::MulDiv(u.y, report.units.y, 8));
    EXPECT_EQ(at.Width(), framework::MulDiv(u.cx, report.units.x, 4));
    EXPECT_EQ(at.Height(), framework::MulDiv(u.cy, report.units.y, 8));
  }
}

QImage FacePicture(const std::string& file) {
  return QImage(QString::fromStdString(std::string(TAVORO_TEST_DATA) + "/../../resources/face/" + file)).convertToFormat(QImage::Format_RGB32);
}

// The pixels of the screen at (x, y) that differ from picture, laid through mask (when given)
// over under (the screen before, at the same place).
int PictureMismatches(const QImage& screen, int x, int y, const QImage& picture, const QImage* mask, const QImage* under) {
  int wrong = 0;
  for (int py = 0; py < picture.height(); ++py)
    for (int px = 0; px < picture.width(); ++px) {
      const bool shows = !mask || (mask->pixel(px, py) & 0xFFFFFF) == 0;
      const QRgb expected = shows ? picture.pixel(px, py) : under->pixel(x + px, y + py);
      if ((screen.pixel(x + px, y + py) & 0xFFFFFF) != (expected & 0xFFFFFF)) ++wrong;
    }
  return wrong;
}

// The pixels of a rectangle of the screen (client coordinates) unlike its first pixel.
int UnlikeFirst(const QImage& screen, const CPoint& origin, const CRect& r) {
  const QRgb first = screen.pixel(origin.x + r.left, origin.y + r.top);
  int unlike = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) unlike += screen.pixel(origin.x + x, origin.y + y) != first;
  return unlike;
}

class RecordingDialogsScreen : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(m_display.Name().empty()) << "Xvfb is installed by scripts/setup"; }
  ScreenReport Run(const std::string& mode) {
    ScreenReport report = RunDialogOnScreen(m_display, mode, m_folder.Path());
    EXPECT_TRUE(report.done);
    return report;
  }
  screentest::VirtualDisplay m_display{"640x480"};
  testsupport::TempFolder m_folder;
};

TEST_F(RecordingDialogsScreen, TheWaitDialogSpinsItsDiscThroughTheMask) {
  const ScreenReport report = Run("toc");
  ExpectTemplateLayout(report, 160, 48, {{1092, 7, 10, 105, 8}, {1093, 7, 24, 105, 8}});
  ASSERT_EQ(report.shots.size(), 3u);
  const QImage mask = FacePicture("writing_toc_mask.bmp");
  const int x = report.origin.x + 175, y = report.origin.y + 20;
  const QImage& before = report.shots.at("before");
  // Frame 657 at the first tick, 656 at the second.
  EXPECT_EQ(PictureMismatches(report.shots.at("frame1"), x, y, FacePicture("writing_toc_2.bmp"), &mask, &before), 0);
  EXPECT_EQ(PictureMismatches(report.shots.at("frame2"), x, y, FacePicture("writing_toc_1.bmp"), &mask, &before), 0);
  // Outside the disc the dialog is what it was.
  EXPECT_EQ(PictureMismatches(report.shots.at("frame2"), report.origin.x, report.origin.y, before.copy(report.origin.x, report.origin.y, 170, 20), nullptr, nullptr), 0);
}

TEST_F(RecordingDialogsScreen, TheProgressDialogBlinksAndFillsItsBar) {
  const ScreenReport report = Run("progress");
  ExpectTemplateLayout(report, 220, 92,
                       {{1189, 7, 7, 206, 20}, {1092, 7, 31, 206, 8}, {1090, 7, 45, 206, 12}, {1093, 7, 74, 80, 8}, {2, 163, 71, 50, 14}});
  ASSERT_EQ(report.shots.size(), 5u);
  // A long title goes on in the song label's second line, and nothing of it is drawn below.
  const CRect song = report.controls.at(1189);
  const CRect secondLine{song.left, song.top + song.Height() / 2, song.right, song.bottom};
  EXPECT_GT(UnlikeFirst(report.shots.at("blink_on"), report.origin, secondLine), 30);
  const CRect below{song.left, song.bottom, song.right, report.controls.at(1092).top};
  EXPECT_EQ(UnlikeFirst(report.shots.at("blink_on"), report.origin, below), 0);
  // "Simulated" is drawn in one capture and gone in the next.
  const CRect blink = report.controls.at(1093);
  EXPECT_GT(UnlikeFirst(report.shots.at("blink_on"), report.origin, blink), 30);
  EXPECT_EQ(UnlikeFirst(report.shots.at("blink_off"), report.origin, blink), 0);

  // The bar's middle row: the pixels of the full bar's fill colour.
  const CRect bar = report.controls.at(1090);
  const int row = report.origin.y + bar.top + bar.Height() / 2;
  const QRgb fill = report.shots.at("bar100").pixel(report.origin.x + bar.left + bar.Width() / 2, row);
  auto filled = [&](const QImage& shot) {
    int count = 0;
    for (int x = bar.left; x < bar.right; ++x) count += shot.pixel(report.origin.x + x, row) == fill;
    return count;
  };
  const int full = filled(report.shots.at("bar100")), half = filled(report.shots.at("bar50"));
  EXPECT_EQ(filled(report.shots.at("bar0")), 0);
  // A full bar leaves only its frame unfilled; half a bar half of that.
  EXPECT_GE(full, bar.Width() - 8);
  EXPECT_NEAR(half, full / 2, 2);
}

TEST_F(RecordingDialogsScreen, TheDemoDialogShowsItsPictureInTheButton) {
  const ScreenReport report = Run("demo");
  ExpectTemplateLayout(report, 200, 76, {{1116, 7, 7, 32, 32}, {1064, 46, 10, 147, 8}, {1054, 46, 24, 147, 12}, {2, 75, 55, 50, 14}});
  ASSERT_EQ(report.shots.count("demo"), 1u);
  const QImage picture = FacePicture("toc_progress.bmp");
  ASSERT_FALSE(picture.isNull());
  const CRect button = report.controls.at(1116);
  ASSERT_GE(button.Width(), picture.width());
  ASSERT_GE(button.Height(), picture.height());
  const int x = report.origin.x + button.left + (button.Width() - picture.width()) / 2;
  const int y = report.origin.y + button.top + (button.Height() - picture.height()) / 2;
  EXPECT_EQ(PictureMismatches(report.shots.at("demo"), x, y, picture, nullptr, nullptr), 0);
}

TEST_F(RecordingDialogsScreen, TheWarningsLayTheirControlsOutByTheirTemplates) {
  struct Case {
    const char* mode;
    int cx, cy;
    std::vector<UnitRect> controls;
  };
  const Case cases[] = {
      {"warning", 230, 92, {{1114, 7, 48, 216, 10}, {1, 59, 70, 50, 14}, {2, 121, 70, 50, 14}}},
      {"autoinsert", 260, 138, {{1114, 7, 94, 246, 10}, {1, 74, 116, 50, 14}, {2, 136, 116, 50, 14}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const ScreenReport report = Run(c.mode);
    ExpectTemplateLayout(report, c.cx, c.cy, c.controls);
    ASSERT_EQ(report.shots.count("warning"), 1u);
    // The check box and the buttons are drawn where they are laid out.
    for (const UnitRect& u : c.controls) EXPECT_GT(UnlikeFirst(report.shots.at("warning"), report.origin, report.controls.at(u.id)), 10) << u.id;
  }
}

}  // namespace
