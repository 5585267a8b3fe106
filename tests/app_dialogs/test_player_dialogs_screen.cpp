// The player's dialogs on a real display (Xvfb): every control of About, the upgrade notice,
// Select An Audio Image, the faceplate dialogs and both Song Properties pages at its template's
// dialog-unit rectangle for the dialog font's base units, and the About logo pixel for pixel
// through its mask in a capture that ImageMagick's import took.
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "framework/gdi_types.h"
#include "framework_screen/cap_height.h"
#include "framework/sys_colors.h"
#include "framework_screen/virtual_display.h"
#include "support/child_process.h"
#include "support/registry_sandbox.h"
#include "support/test_data_dir.h"

namespace {

using framework::CPoint;
using framework::CRect;

constexpr int kStaticId = 0xFFFF;  // IDC_STATIC as a 16-bit control id

// A control of a template: its id and rectangle in dialog units.
struct TemplateControl {
  int id;
  int x, y, cx, cy;
};

struct DialogTemplateCase {
  const char* name;
  unsigned id;
  int cx, cy;
  std::vector<TemplateControl> controls;  // in template order
};

struct ShownDialog {
  CPoint units, client, origin;
  std::vector<TemplateControl> controls;  // in pixels, client coordinates
  bool ready = false;
  std::string lines;
};

ShownDialog ShowDialogOnScreen(const screentest::VirtualDisplay& display, std::unique_ptr<testsupport::ChildProcess>& shown,
                               const std::vector<std::string>& arguments, const std::string& folder) {
  shown = std::make_unique<testsupport::ChildProcess>(
      PLAYER_DIALOGS_WINDOW_PATH, arguments,
      std::vector<std::string>{"DISPLAY=" + display.Name(), "QT_QPA_PLATFORM=xcb", "TAVORO_REGISTRY_DIR=" + folder,
                               "TAVORO_PROGRAM_DIR=" + folder});
  ShownDialog dialog;
  for (std::string line; shown->ReadLine(line, 30000);) {
    dialog.lines += line + "\n";
    TemplateControl c{};
    int a = 0, b = 0;
    if (std::sscanf(line.c_str(), "units %d %d", &a, &b) == 2) dialog.units = {a, b};
    else if (std::sscanf(line.c_str(), "client %d %d", &a, &b) == 2) dialog.client = {a, b};
    else if (std::sscanf(line.c_str(), "origin %d %d", &a, &b) == 2) dialog.origin = {a, b};
    else if (std::sscanf(line.c_str(), "control %d %d %d %d %d", &c.id, &c.x, &c.y, &c.cx, &c.cy) == 5) dialog.controls.push_back(c);
    else if (line == "ready") {
      dialog.ready = true;
      break;
    }
  }
  return dialog;
}

int UnitsToX(int units, const ShownDialog& shown) { return framework::MulDiv(units, shown.units.x, 4); }
int UnitsToY(int units, const ShownDialog& shown) { return framework::MulDiv(units, shown.units.y, 8); }

class PlayerDialogsScreen : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(m_display.Name().empty()) << "Xvfb is installed by scripts/setup"; }
  ShownDialog Show(const std::vector<std::string>& arguments) {
    return ShowDialogOnScreen(m_display, m_shown, arguments, m_folder.Path());
  }
  // xdotool on the display, with arguments as a shell reads them; true when it did them.
  bool Xdotool(const std::string& arguments) {
    return std::system(("DISPLAY=" + m_display.Name() + " xdotool " + arguments).c_str()) == 0;
  }
  // Preferences on the screen, and the user's click on its first tab, the page shown, before the
  // keys.
  void ShowPreferencesAndClickTheStrip() {
    const ShownDialog shown = Show({"preferences"});
    ASSERT_TRUE(shown.ready) << shown.lines;
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_EQ(std::sscanf(shown.lines.substr(shown.lines.find("tabs ")).c_str(), "tabs %d %d %d %d", &x, &y, &width, &height), 4) << shown.lines;
    ASSERT_TRUE(Xdotool("mousemove --sync " + std::to_string(x + 15) + " " + std::to_string(y + 8) + " click 1"));
  }
  // What follows prefix in the next line of the shown program that starts with it; empty when
  // none came.
  std::string NextLine(const std::string& prefix) {
    for (std::string line; m_shown->ReadLine(line, 20000);)
      if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    return std::string();
  }
  screentest::VirtualDisplay m_display{"800x600"};
  testsupport::TempFolder m_folder;
  std::unique_ptr<testsupport::ChildProcess> m_shown;
};

TEST_F(PlayerDialogsScreen, EveryControlSitsAtItsDialogUnitRectangle) {
  const int S = kStaticId;
  const DialogTemplateCase cases[] = {
      {"About", 100, 236, 96,
       {{1284, 7, 7, 40, 24}, {1162, 60, 8, 169, 9}, {1164, 60, 20, 169, 9}, {1166, 60, 32, 169, 9}, {S, 60, 46, 169, 9},
        {S, 60, 58, 169, 18}, {1, 179, 77, 50, 14}}},
      {"upgrade notice", 534, 240, 86, {{1186, 7, 7, 226, 28}, {1172, 7, 41, 226, 10}, {1, 57, 63, 60, 14}, {2, 123, 63, 60, 14}}},
      {"Select An Audio Image", 502, 220, 130,
       {{1128, 7, 7, 206, 60}, {1129, 7, 74, 206, 10}, {1130, 7, 88, 206, 10}, {1, 52, 109, 50, 14}, {2, 118, 109, 50, 14}}},
      {"Available Faceplates", 535, 180, 140, {{S, 7, 7, 166, 8}, {1175, 7, 18, 166, 92}, {1, 33, 119, 50, 14}, {2, 97, 119, 50, 14}}},
      {"Downloading Faceplate", 536, 220, 70, {{1176, 7, 7, 206, 12}, {1180, 7, 25, 206, 9}, {2, 85, 49, 50, 14}}},
      {"Download Faceplate?", 537, 230, 90, {{S, 7, 7, 216, 34}, {1178, 7, 47, 216, 10}, {1, 55, 69, 50, 14}, {2, 125, 69, 50, 14}}},
      {"Song Properties page", 583, 250, 190,
       {{S, 7, 4, 236, 92},      {1221, 14, 16, 150, 10}, {1222, 14, 30, 150, 10}, {1223, 14, 44, 150, 10}, {1224, 14, 78, 222, 10},
        {1201, 172, 14, 64, 60}, {1132, 176, 34, 56, 20}, {S, 7, 100, 236, 84},    {S, 14, 114, 80, 9},     {1225, 96, 114, 140, 9},
        {S, 14, 128, 80, 9},     {1226, 96, 128, 140, 9}, {S, 14, 142, 80, 9},     {1279, 96, 142, 140, 9}, {S, 14, 156, 80, 9},
        {1228, 96, 156, 140, 9}, {1227, 96, 170, 140, 9}}},
      {"Sealtone page", 584, 250, 190,
       {{1232, 7, 6, 40, 24},   {1271, 56, 8, 187, 20},  {1281, 7, 32, 236, 80},  {1285, 14, 44, 50, 9},   {1286, 14, 55, 50, 9},
        {1269, 66, 55, 170, 9}, {1287, 14, 66, 50, 9},   {1268, 66, 66, 170, 9},  {1288, 14, 77, 50, 9},   {1258, 66, 77, 170, 9},
        {1289, 14, 88, 50, 9},  {1257, 66, 88, 170, 9},  {1290, 14, 99, 50, 9},   {1233, 66, 99, 170, 9},  {1280, 7, 116, 80, 9},
        {1282, 7, 127, 236, 57}}},
  };
  const std::string track = tavoro_test_data("wav/sine_s16_stereo_44100.wav");
  CPoint firstUnits;
  for (const DialogTemplateCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments{std::to_string(c.id)};
    if (c.id == 583 || c.id == 584) arguments.push_back(track);
    const ShownDialog shown = Show(arguments);
    ASSERT_TRUE(shown.ready) << shown.lines;
    // Every dialog is in the same 8-point font, so the same base units.
    if (firstUnits.x == 0) firstUnits = shown.units;
    EXPECT_EQ(shown.units, firstUnits);
    EXPECT_GT(shown.units.x, 0);
    EXPECT_EQ(shown.client, (CPoint{UnitsToX(c.cx, shown), UnitsToY(c.cy, shown)}));
    ASSERT_EQ(shown.controls.size(), c.controls.size()) << shown.lines;
    // Controls by id; the statics, which share one, in template order.
    std::vector<TemplateControl> statics;
    for (const TemplateControl& got : shown.controls)
      if (got.id == kStaticId) statics.push_back(got);
    size_t nextStatic = 0;
    for (size_t i = 0; i < c.controls.size(); ++i) {
      const TemplateControl& want = c.controls[i];
      SCOPED_TRACE("control " + std::to_string(i) + " (" + std::to_string(want.id) + ")");
      const auto found = std::find_if(shown.controls.begin(), shown.controls.end(), [&](const TemplateControl& got) { return got.id == want.id; });
      ASSERT_TRUE(want.id == kStaticId ? nextStatic < statics.size() : found != shown.controls.end()) << shown.lines;
      const TemplateControl& got = want.id == kStaticId ? statics[nextStatic++] : *found;
      EXPECT_EQ(got.x, UnitsToX(want.x, shown));
      EXPECT_EQ(got.y, UnitsToY(want.y, shown));
      EXPECT_EQ(got.cx, UnitsToX(want.cx, shown));
      EXPECT_EQ(got.cy, UnitsToY(want.cy, shown));
    }
    m_shown.reset();
  }
}

// The About logo (bitmap 635) on the screen: the picture where mask 599 is black, the dialog's
// face elsewhere (no box of another grey), its corner at the picture control's.
TEST_F(PlayerDialogsScreen, TheAboutLogoIsDrawnThroughItsMaskAtThePictureCorner) {
  const ShownDialog shown = Show({"100"});
  ASSERT_TRUE(shown.ready) << shown.lines;
  const std::string face = std::string(TAVORO_TEST_DATA) + "/../../resources/face/";
  const QImage logo = QImage(QString::fromStdString(face + "logo_aac.bmp")).convertToFormat(QImage::Format_RGB32);
  const QImage mask = QImage(QString::fromStdString(face + "logo_mask.bmp")).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(logo.isNull());
  ASSERT_EQ(logo.size(), mask.size());
  const QImage shot = m_display.Capture(m_folder.Path());
  ASSERT_FALSE(shot.isNull()) << "ImageMagick's import is installed by scripts/setup";
  const int left = shown.origin.x + UnitsToX(7, shown), top = shown.origin.y + UnitsToY(7, shown);
  // The dialog's own face, in the margin before the picture.
  const framework::COLORREF button = screentest::PixelAt(shot, left - 3, top + 3);
  int differing = 0;
  std::string first;
  for (int y = 0; y < logo.height(); ++y)
    for (int x = 0; x < logo.width(); ++x) {
      const framework::COLORREF want = qGray(mask.pixel(x, y)) < 128 ? screentest::PixelAt(logo, x, y) : button;
      if (screentest::PixelAt(shot, left + x, top + y) != want && differing++ == 0)
        first = " first at " + std::to_string(x) + "," + std::to_string(y);
    }
  EXPECT_EQ(differing, 0) << first;
}

// A person reads Song Properties: the captions of its audio properties stand at least 7 pixels
// high on the screen (the template's 8-point font at the screen's resolution).
TEST_F(PlayerDialogsScreen, SongPropertiesCaptionsAreAtLeastSevenPixelsHigh) {
  const ShownDialog shown = Show({"583", tavoro_test_data("wav/sine_s16_stereo_44100.wav")});
  ASSERT_TRUE(shown.ready) << shown.lines;
  const QImage shot = m_display.Capture(m_folder.Path());
  ASSERT_FALSE(shot.isNull()) << "ImageMagick's import is installed by scripts/setup";
  // The statics in template order: two group boxes, then "Compression type:", "Encoded Sample
  // Rate:", "Playback Sample Rate:" and "Data Rate:".
  std::vector<CRect> captions;
  for (const TemplateControl& c : shown.controls)
    if (c.id == kStaticId) captions.push_back(CRect{c.x, c.y, c.x + c.cx, c.y + c.cy});
  ASSERT_EQ(captions.size(), 6u) << shown.lines;
  for (size_t i = 2; i < captions.size(); ++i) {
    SCOPED_TRACE("caption " + std::to_string(i));
    const CRect& r = captions[i];
    const CRect onScreen{shown.origin.x + r.left, shown.origin.y + r.top, shown.origin.x + r.right, shown.origin.y + r.bottom};
    EXPECT_GE(screentest::FirstLetterHeight(shot, onScreen), 7);
  }
}

// Every page of Preferences is reached from the keyboard, the CD Recording page too: Ctrl+Tab
// turns forward through all six and round, Ctrl+Shift+Tab back.
TEST_F(PlayerDialogsScreen, EveryPreferencesPageIsReachedWithCtrlTab) {
  ASSERT_NO_FATAL_FAILURE(ShowPreferencesAndClickTheStrip());
  for (int page : {1, 2, 3, 4, 5, 0}) {
    ASSERT_TRUE(Xdotool("key ctrl+Tab"));
    EXPECT_EQ(NextLine("page "), std::to_string(page));
  }
  for (int page : {5, 4}) {
    ASSERT_TRUE(Xdotool("key ctrl+shift+Tab"));
    EXPECT_EQ(NextLine("page "), std::to_string(page));
  }
}

// Every radio button of Preferences is reached and chosen from the keyboard, those without a
// mnemonic too: Tab from the tab strip stops once on a page's radio group, on its checked button,
// an arrow key checks the next button of the group, and Tab and Shift+Tab come back to that one.
TEST_F(PlayerDialogsScreen, EveryPreferencesRadioIsReachedWithTabAndChosenWithTheArrows) {
  constexpr int kTabStrip = 12320;
  struct Step {
    const char* key;
    std::string focus;  // the next "focus" line
  };
  struct Case {
    const char* page;
    std::vector<Step> steps;
  };
  // The settings' first values: UDP, no proxy, better audio quality.
  const Case cases[] = {
      {"Connection",
       {{"Tab", "1035"}, {"Tab", "1046"}, {"Tab", "1033 checked"}, {"Right", "1034 checked"}, {"shift+Tab", "1046"}, {"Tab", "1034 checked"}}},
      {"Firewall",
       {{"Tab", "1169 checked"}, {"Down", "1170 checked"}, {"Down", "1171 checked"}, {"Tab", "1043"}, {"shift+Tab", "1171 checked"}}},
      {"Performance", {{"Tab", "1298 checked"}, {"Down", "1299 checked"}, {"Tab", "1060"}, {"shift+Tab", "1299 checked"}}},
  };
  ASSERT_NO_FATAL_FAILURE(ShowPreferencesAndClickTheStrip());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    // Ctrl+Tab turns to the next page and leaves the keyboard on the tab strip.
    ASSERT_TRUE(Xdotool("key ctrl+Tab"));
    for (std::string focus; (focus = NextLine("focus ")) != std::to_string(kTabStrip);) ASSERT_FALSE(focus.empty());
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.key);
      ASSERT_TRUE(Xdotool(std::string("key ") + step.key));
      ASSERT_EQ(NextLine("focus "), step.focus);
    }
  }
}

}  // namespace

namespace {

// The part of a screenshot that a window's rectangle ("X Y WIDTH HEIGHT") covers.
QImage PartOf(const QImage& shot, const std::string& rect) {
  int x = 0, y = 0, width = 0, height = 0;
  if (std::sscanf(rect.c_str(), "%d %d %d %d", &x, &y, &width, &height) != 4) return {};
  return shot.copy(x, y, width, height);
}

// Song Properties, modal as the player shows it, opened three times and used by the keys alone.
// Its only Tab stops are the tab strip and OK (the hidden Cancel is none): the keyboard sits on
// the strip as the sheet opens, and wherever it is, the screen shows it there, on the strip and
// on OK alike, the same at every opening. Space on OK and Enter anywhere end it with OK,
// Escape with Cancel.
TEST_F(PlayerDialogsScreen, SongPropertiesShowsTheKeyboardOnItsTabsAndOKAndEndsByItsKeys) {
  constexpr int kTabStrip = 12320, kOK = 1, kCancel = 2;
  const std::string tabs = std::to_string(kTabStrip), ok = std::to_string(kOK);
  struct Opening {
    std::vector<std::string> closingKeys;  // after the walk, with the keyboard on the strip
    int result;
  };
  const Opening openings[] = {{{"Tab", "space"}, kOK}, {{"Return"}, kOK}, {{"Tab", "Escape"}, kCancel}};
  // Each key of the walk and where it leaves the keyboard.
  const std::vector<std::pair<std::string, std::string>> walk{{"Tab", ok}, {"Tab", tabs}, {"shift+Tab", ok}, {"shift+Tab", tabs}};
  const ShownDialog started = Show({"song-modal", tavoro_test_data("wav/sine_s16_stereo_44100.wav"), std::to_string(std::size(openings))});
  ASSERT_TRUE(started.ready) << started.lines;
  QImage firstOnTabs;
  for (size_t n = 0; n < std::size(openings); ++n) {
    SCOPED_TRACE("opening " + std::to_string(n + 1));
    const std::string stripRect = NextLine("tabs "), okRect = NextLine("ok ");
    ASSERT_EQ(NextLine("opened "), std::to_string(n + 1));
    const QImage onTabs = m_display.Capture(m_folder.Path());
    ASSERT_FALSE(onTabs.isNull()) << "ImageMagick's import is installed by scripts/setup";
    std::map<std::string, QImage> seen{{tabs, onTabs}};
    for (const auto& [key, focus] : walk) {
      SCOPED_TRACE(key);
      ASSERT_TRUE(Xdotool("key " + key));
      ASSERT_EQ(NextLine("focus "), focus);
      const QImage shot = m_display.Capture(m_folder.Path());
      if (!seen.count(focus)) seen[focus] = shot;
      // The same stop looks the same each time it is reached.
      EXPECT_EQ(PartOf(shot, stripRect), PartOf(seen[focus], stripRect));
      EXPECT_EQ(PartOf(shot, okRect), PartOf(seen[focus], okRect));
    }
    // Moving from the strip to OK changes how both look: each shows where the keyboard is.
    EXPECT_NE(PartOf(seen[tabs], stripRect), PartOf(seen[ok], stripRect));
    EXPECT_NE(PartOf(seen[tabs], okRect), PartOf(seen[ok], okRect));
    if (n == 0) firstOnTabs = PartOf(onTabs, okRect);
    else EXPECT_EQ(PartOf(onTabs, okRect), firstOnTabs) << "OK looks as it did at the first opening";
    for (const std::string& key : openings[n].closingKeys) ASSERT_TRUE(Xdotool("key " + key));
    EXPECT_EQ(NextLine("closed "), std::to_string(openings[n].result));
  }
}

}  // namespace
