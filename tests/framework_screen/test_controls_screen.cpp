/*
 * Runs controls_window as a child process, mostly on a private Xvfb display, and checks what it
 * shows against its own report. ReadReport turns the child's "ready", "page" and "control" lines
 * into a Shown. XServer starts Xvfb and takes screenshots, which Mismatches or a per-pixel rule
 * then compare with the expected drawing. The keyboard tests type through xdotool and read back
 * the child's "selected", "rename" and "key" lines in order. The winsend test runs without a
 * display and sends messages to the child by window title and control id.
 */
#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "controls_screen.h"
#include "framework/dc.h"
#include "framework/gdi_objects.h"
#include "framework/list_tree_messages.h"
#include "framework/sys_colors.h"
#include "support/child_process.h"
#include "virtual_display.h"
#include "support/registry_sandbox.h"

using namespace framework;
using namespace controlsscreen;

namespace {

// origin is where the window's client area sits on the screen. page and the controls are in client
// coordinates, and units holds the dialog-unit sizes in pixels that the window reports.
struct Shown {
  CPoint origin;
  CPoint page, units;
  std::map<unsigned, CRect> controls;
};

// Reads the window's report up to the last control line (count of them given).
bool ReadReport(testsupport::ChildProcess& window, Shown& shown, size_t controls) {
  // The loop stops once the wanted count of distinct ids is read, or when a read fails or waits 20
  // seconds; other lines are skipped. A control line gives x, y, width and height, so "control
  // 1101 12 14 90 21" becomes the rectangle {12, 14, 102, 35}, and a repeated id replaces its
  // entry without adding to the count.
  std::string line;
  while (shown.controls.size() < controls && window.ReadLine(line, 20000)) {
    unsigned id = 0;
    int a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(line.c_str(), "ready %d %d", &a, &b) == 2) shown.origin = {a, b};
    else if (std::sscanf(line.c_str(), "page %d %d %d %d", &a, &b, &c, &d) == 4) shown.page = {a, b}, shown.units = {c, d};
    else if (std::sscanf(line.c_str(), "control %u %d %d %d %d", &id, &a, &b, &c, &d) == 5) shown.controls[id] = {a, b, a + c, b + d};
  }
  return shown.controls.size() == controls;
}

class XServer {
 public:
  // -displayfd 1 makes Xvfb pick a free display and write its number to its standard output; the
  // screen is 640x480 with 24-bit colour, and no TCP listener is opened.
  XServer() : m_server("Xvfb", {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"}) {
    std::string number;
    // Display() stays empty if the server did not start or gave no number within 20 seconds; each
    // test asserts on that.
    if (m_server.Started() && m_server.ReadLine(number, 20000)) m_display = ":" + number;
  }
  const std::string& Display() const { return m_display; }
  QImage Shot(const std::string& folder) const {
    const std::string file = folder + "screen.png";
    // ImageMagick's import grabs the root window, that is the whole virtual screen, into a PNG; a
    // null QImage means the command failed.
    const std::string command = "import -display " + m_display + " -window root png:" + file;
    if (std::system(command.c_str()) != 0) return QImage();
    return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
  }

 private:
  testsupport::ChildProcess m_server;
  std::string m_display;
};


// Counts the pixels where the screen's rectangle at (x, y) differs from expected.
int Mismatches(const QImage& screen, int x, int y, const QImage& expected) {
  // The comparison masks both pixels to their low 24 bits, so alpha never counts. The expected
  // image must fit inside the screen at (x, y).
  int wrong = 0;
  for (int py = 0; py < expected.height(); ++py)
    for (int px = 0; px < expected.width(); ++px)
      if ((screen.pixel(x + px, y + py) & 0xFFFFFF) != (expected.pixel(px, py) & 0xFFFFFF)) ++wrong;
  return wrong;
}

TEST(ControlsScreen, ASheetsPageShowsEachControlAtItsDialogUnitRectangle) {
  XServer x;
  ASSERT_FALSE(x.Display().empty()) << "Xvfb is installed by scripts/setup";
  testsupport::TempFolder folder;
  // The sheet mode gets the folder as an argument as well, and page.png, which is read below, is
  // loaded from that folder; the registry directory is sent to the temporary folder too.
  testsupport::ChildProcess window("controls_window", {"sheet", folder.Path()},
                                  {"DISPLAY=" + x.Display(), "QT_QPA_PLATFORM=xcb", "TAVORO_REGISTRY_DIR=" + folder.Path()});
  Shown shown;
  // All eight controls, ids 1101 to 1108, must be reported before the screenshot is taken.
  ASSERT_TRUE(ReadReport(window, shown, 8));
  const QImage screen = x.Shot(folder.Path());
  ASSERT_FALSE(screen.isNull());
  // The first test page's template, in dialog units: id, x, y, width (heights are the
  // controls' own for the combo box).
  struct Unit {
    unsigned id;
    int x, y, cx, cy;
    bool pixels;  // the trackbar's style animates its handle: only its place is compared
  };
  for (const Unit& u : {Unit{1101, 7, 7, 60, 14, true}, Unit{1102, 7, 25, 100, 14, true}, Unit{1103, 7, 43, 60, 10, true}, Unit{1104, 7, 57, 40, 10, true},
                        Unit{1105, 50, 57, 40, 10, true}, Unit{1106, 93, 57, 40, 10, true}, Unit{1107, 7, 71, 80, 14, true}, Unit{1108, 90, 71, 80, 20, false}}) {
    SCOPED_TRACE(u.id);
    const CRect& at = shown.controls[u.id];
    // Dialog units become pixels as x * units.x / 4 horizontally and y * units.y / 8 vertically;
    // for example, a width of 60 units with units.x at 6 gives 90 pixels, and a height of 14 with
    // units.y at 16 gives 28.
    EXPECT_EQ(at.left, shown.page.x + MulDiv(u.x, shown.units.x, 4));
    EXPECT_EQ(at.top, shown.page.y + MulDiv(u.y, shown.units.y, 8));
    EXPECT_EQ(at.Width(), MulDiv(u.cx, shown.units.x, 4));
    // A cy of 0 would leave the height unchecked; every entry in the list above gives one.
    if (u.cy > 0) {
      EXPECT_EQ(at.Height(), MulDiv(u.cy, shown.units.y, 8));
    }
    if (!u.pixels) continue;
    const QImage page(QString::fromStdString(folder.Path() + "page.png"));
    ASSERT_FALSE(page.isNull());
    // page.png starts at the page's corner, so the control's own drawing is cut out at its
    // position minus the page offset.
    const QImage own = page.copy(at.left - shown.page.x, at.top - shown.page.y, at.Width(), at.Height()).convertToFormat(QImage::Format_RGB32);
    // The control's place on the screen is the window's origin plus its client position.
    EXPECT_EQ(Mismatches(screen, shown.origin.x + at.left, shown.origin.y + at.top, own), 0)
        << "the screen shows the page's own drawing of the control there";
  }
  window.Kill();
}

TEST(ControlsScreen, LabelsShortenByTheirRuleAndOwnerDrawnButtonsShowTheirStates) {
  XServer x;
  ASSERT_FALSE(x.Display().empty());
  testsupport::TempFolder folder;
  // No folder argument is passed here, so this mode writes no page image.
  testsupport::ChildProcess window("controls_window", {"labels"},
                                  {"DISPLAY=" + x.Display(), "QT_QPA_PLATFORM=xcb", "TAVORO_REGISTRY_DIR=" + folder.Path()});
  Shown shown;
  ASSERT_TRUE(ReadReport(window, shown, 5));
  const QImage screen = x.Shot(folder.Path());
  ASSERT_FALSE(screen.isNull());

  // Each label as a context of this process draws it: button face, then the shortened text.
  for (auto [id, format] : {std::pair{kEndLabelId, DT_END_ELLIPSIS}, std::pair{kPathLabelId, DT_PATH_ELLIPSIS}}) {
    SCOPED_TRACE(id);
    const CRect& at = shown.controls[id];
    CScreenDC model;
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&model, at.Width(), at.Height()));
    CDC memory;
    memory.CreateCompatibleDC(&model);
    memory.SelectObject(&bitmap);
    CRect box{0, 0, at.Width(), at.Height()};
    memory.FillSolidRect(box, GetSysColor(COLOR_BTNFACE));
    CFont font;
    // The font is 8 high with normal weight 400, the face and size the expected labels are drawn
    // in.
    font.CreateFont(8, 0, 0, 0, 400, false, false, false, 0, 0, 0, 0, 0, "MS Sans Serif");
    memory.SelectObject(&font);
    memory.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    memory.SetBkColor(GetSysColor(COLOR_BTNFACE));
    memory.DrawText(kLongPath, box, format | DT_SINGLELINE);
    EXPECT_EQ(Mismatches(screen, shown.origin.x + at.left, shown.origin.y + at.top, bitmap.Image().convertToFormat(QImage::Format_RGB32)), 0);
  }

  // The buttons by the rules of a push button's face: the outer and inner edges, raised or
  // sunken, the face, and the focus mark's every other pixel inverted.
  const COLORREF white = GetSysColor(COLOR_BTNHIGHLIGHT), black = GetSysColor(COLOR_3DDKSHADOW);
  const COLORREF light = GetSysColor(COLOR_3DLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW), face = GetSysColor(COLOR_BTNFACE);
  struct Look {
    unsigned id;
    bool pushed, focus;
  };
  for (const Look& look : {Look{kPressedId, true, false}, Look{kDisabledId, false, false}, Look{kFocusedId, false, true}}) {
    SCOPED_TRACE(look.id);
    const CRect& at = shown.controls[look.id];
    const int w = at.Width(), h = at.Height();
    int wrong = 0;
    for (int py = 0; py < h; ++py)
      for (int px = 0; px < w; ++px) {
        COLORREF expected = face;
        // Each pixel falls into one edge class, and the first that applies wins. With w = 75 and h
        // = 23, pixel (74, 0) fails px < 74, so it counts as outerBR. Pixel (1, 1) is on no outer
        // edge and meets py == 1 with px < 73, so it counts as innerTL.
        const bool outerTL = (py == 0 && px < w - 1) || (px == 0 && py < h - 1);
        const bool outerBR = py == h - 1 || px == w - 1;
        const bool innerTL = !outerTL && !outerBR && ((py == 1 && px < w - 2) || (px == 1 && py < h - 2));
        const bool innerBR = !outerTL && !outerBR && (py == h - 2 || px == w - 2);
        // A pushed button swaps each light and dark pair, so it looks sunken; the disabled one is
        // checked as raised with no focus mark.
        if (outerTL) expected = look.pushed ? black : white;
        else if (outerBR) expected = look.pushed ? white : black;
        else if (innerTL) expected = look.pushed ? shadow : light;
        else if (innerBR) expected = look.pushed ? light : shadow;
        const CRect focus = FocusRect(CRect{0, 0, w, h});
        const bool onFocusEdge = focus.PtInRect({px, py}) && (px == focus.left || px == focus.right - 1 || py == focus.top || py == focus.bottom - 1);
        // Only the focused look inverts colours: on the border of FocusRect, each pixel whose px +
        // py is even is XORed with 0xFFFFFF.
        if (look.focus && onFocusEdge && ((px + py) & 1) == 0) expected ^= 0xFFFFFF;
        // wrong++ runs only on a mismatch, so every wrong pixel is counted but only the first
        // three are reported one by one.
        if (screentest::PixelAt(screen, shown.origin.x + at.left + px, shown.origin.y + at.top + py) != expected && wrong++ < 3)
          ADD_FAILURE() << "pixel " << px << "," << py;
      }
    EXPECT_EQ(wrong, 0);
  }
  window.Kill();
}

// Keys typed on the display reach a tree as the user's: Page Down and Page Up move its selection
// by the rows in sight less one, and typed letters to the next item that starts with them.
TEST(ControlsScreen, ATreeMovesItsSelectionByPagesAndByTypedText) {
  XServer x;
  ASSERT_FALSE(x.Display().empty());
  testsupport::TempFolder folder;
  const std::vector<std::string> environment{"DISPLAY=" + x.Display(), "QT_QPA_PLATFORM=xcb", "TAVORO_REGISTRY_DIR=" + folder.Path()};
  testsupport::ChildProcess window("controls_window", {"tree"}, environment);
  std::string line;
  int rows = 0;
  // The tree first prints "rows N", the rows it has in sight; a Page Down has to jump within the
  // items, so N must be over 2 and below the item count.
  ASSERT_TRUE(window.ReadLinesUntil([&](const std::string& read) { return std::sscanf(read.c_str(), "rows %d", &rows) == 1; }, 20000));
  Shown shown;
  ASSERT_TRUE(ReadReport(window, shown, 2));
  // The list is expected to follow the tree's order from the top: kTreeList, then the titles, then
  // the numbered tracks.
  std::vector<std::string> items{kTreeList};
  items.insert(items.end(), std::begin(kTreeTitles), std::end(kTreeTitles));
  for (int number = 1; number <= kTreeNumberedTracks; ++number) items.push_back(NumberedTrack(number));
  ASSERT_GT(rows, 2);
  ASSERT_GT(static_cast<int>(items.size()), rows);
  struct Step {
    std::vector<std::string> xdotool;
    std::vector<std::string> selected;  // in turn
  };
  const Step steps[] = {
      {{"key", "Next"}, {items[static_cast<size_t>(rows - 1)]}},
      {{"key", "Prior"}, {kTreeList}},
      {{"type", "roc"}, {"Rain", "Road", "Rock"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.xdotool.back());
    // xdotool runs with the same environment, so its keys go to the Xvfb display.
    testsupport::ProgramLines("xdotool", step.xdotool, environment);
    for (const std::string& expected : step.selected) {
      // line keeps the last line read; lines that do not start with "selected " are passed over.
      ASSERT_TRUE(window.ReadLinesUntil([&](const std::string& read) { return (line = read).rfind("selected ", 0) == 0; }, 20000));
      EXPECT_EQ(line, "selected " + expected);
    }
  }
  window.Kill();
}

// A label edit typed on the display ends with the keyboard still in the tree, whether Enter
// keeps the text or Escape drops it: the next arrow key moves the tree's selection, not the
// focus of the button after it.
TEST(ControlsScreen, ALabelEditEndedByEnterOrEscapeLeavesTheKeyboardInTheTree) {
  XServer x;
  ASSERT_FALSE(x.Display().empty());
  testsupport::TempFolder folder;
  const std::vector<std::string> environment{"DISPLAY=" + x.Display(), "QT_QPA_PLATFORM=xcb", "TAVORO_REGISTRY_DIR=" + folder.Path()};
  testsupport::ChildProcess window("controls_window", {"tree"}, environment);
  Shown shown;
  ASSERT_TRUE(ReadReport(window, shown, 2));
  struct Step {
    std::vector<std::string> xdotool;
    const char* told;
  };
  // Steps with no told line only type. Escape must print "rename cancelled" and Return "renamed
  // Ant"; each Down after them must then move the tree's selection, not the focus.
  const Step steps[] = {
      {{"key", "F2"}, nullptr},        {{"type", "zz"}, nullptr}, {{"key", "Escape"}, "rename cancelled"},
      {{"key", "Down"}, "selected Alpha"},
      {{"key", "F2"}, nullptr},        {{"type", "Ant"}, nullptr}, {{"key", "Return"}, "renamed Ant"},
      {{"key", "Down"}, "selected Beta"},
  };
  std::string line;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.xdotool.back());
    testsupport::ProgramLines("xdotool", step.xdotool, environment);
    if (!step.told) continue;
    // A stray selection line is accepted here as well as a rename line, so one out of turn shows
    // up as a mismatch rather than being skipped.
    ASSERT_TRUE(window.ReadLinesUntil([&](const std::string& read) { return (line = read).rfind("selected ", 0) == 0 || line.rfind("rename", 0) == 0; }, 20000));
    EXPECT_EQ(line, step.told);
  }
  window.Kill();
}

// Letters typed on the display reach a list as the user's: each is told as a key, then the list
// selects the next row whose title starts with the text typed, past a first column of icons
// alone. (A letter outside the display's layout, told as VK_PACKET, is typed by the list's own
// tests: xdotool lends such a letter a key while it types, and the window may read the key
// before it hears of the loan.)
TEST(ControlsScreen, AListMovesItsSelectionByTypedText) {
  XServer x;
  ASSERT_FALSE(x.Display().empty());
  testsupport::TempFolder folder;
  // A UTF-8 locale makes the window read and print non-ASCII titles as UTF-8, the encoding the
  // expected strings use.
  const std::vector<std::string> environment{"DISPLAY=" + x.Display(), "QT_QPA_PLATFORM=xcb", "TAVORO_REGISTRY_DIR=" + folder.Path(),
                                             "LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
  testsupport::ChildProcess window("controls_window", {"list"}, environment);
  Shown shown;
  ASSERT_TRUE(ReadReport(window, shown, 1));
  // For a letter the key line carries its virtual-key code, the upper-case ASCII code, so 'R'
  // prints as "key 82".
  const auto key = [](unsigned code) { return "key " + std::to_string(code); };
  struct Step {
    std::vector<std::string> xdotool;
    std::vector<std::string> told;  // in turn
  };
  const Step steps[] = {
      {{"type", "roc"}, {key('R'), "selected Rain", key('O'), "selected Road", key('C'), "selected Rock"}},
      {{"key", "Home"}, {key(VK_HOME), "selected Alpha"}},
      {{"type", "e"}, {key('E'), "selected \xc3\x89lan"}},
  };
  std::string line;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.xdotool.back());
    testsupport::ProgramLines("xdotool", step.xdotool, environment);
    for (const std::string& expected : step.told) {
      ASSERT_TRUE(window.ReadLinesUntil(
          [&](const std::string& read) { return (line = read).rfind("selected ", 0) == 0 || line.rfind("key ", 0) == 0; }, 20000));
      EXPECT_EQ(line, expected);
    }
  }
  window.Kill();
}

TEST(Winsend, DrivesAnotherProgramsSheetByTitleAndControlIds) {
  testsupport::TempFolder folder;
  const std::string runtime = folder.Path() + "runtime";
  // Qt wants XDG_RUNTIME_DIR to be a directory only its owner can reach, so a private one is made
  // with mode 700.
  ASSERT_EQ(std::system(("mkdir -m 700 -p " + runtime).c_str()), 0);
  const std::vector<std::string> environment = {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime, "TAVORO_REGISTRY_DIR=" + folder.Path()};
  testsupport::ChildProcess window("controls_window", {"sheet", folder.Path()}, environment);
  Shown shown;
  ASSERT_TRUE(ReadReport(window, shown, 8));
  // The tool's output lines are joined with no separator, and the lambda returns the tool's exit
  // code.
  auto winsend = [&](const std::vector<std::string>& arguments, std::string& output) {
    testsupport::ChildProcess tool("winsend", arguments, environment);
    output.clear();
    std::string line;
    while (tool.ReadLine(line, 20000)) output += line;
    const int status = tool.Wait();
    return testsupport::ExitCode(status);
  };
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* output;
  };
  // The cases run in order and depend on each other: selecting page 1 is read back from the tab
  // control, and a position set to 40 is read back by the raw number. A missing window or control,
  // after a 0.2 second wait, exits with 1, and an unknown message exits with 2. WM_CLOSE ends the
  // child, so it must stay last.
  const Case cases[] = {
      {{"Winsend Sheet/1102", "WM_GETTEXT"}, 0, ""},
      {{"Winsend Sheet/1107", "CB_GETCOUNT"}, 0, "0"},
      {{"Winsend Sheet/1107", "CB_GETCURSEL"}, 0, "-1"},
      {{"Winsend Sheet/1108", "TBM_GETPOS"}, 0, "0"},
      {{"Winsend Sheet", "PSM_SETCURSEL", "1"}, 0, "1"},
      {{"Winsend Sheet/12320", "TCM_GETCURSEL"}, 0, "1"},
      {{"Winsend Sheet/1109", "PBM_SETPOS", "40"}, 0, "0"},
      {{"Winsend Sheet/1109", "0x408"}, 0, "40"},
      {{"Winsend Sheet", "WM_GETTEXT"}, 0, "Winsend Sheet"},
      {{"--wait", "0.2", "Winsend Sheet/4242", "BM_CLICK"}, 1, ""},
      {{"--wait", "0.2", "No Such Window", "WM_CLOSE"}, 1, ""},
      {{"Winsend Sheet", "0x7777"}, 2, ""},
      {{"Winsend Sheet", "NOT_A_MESSAGE"}, 2, ""},
      {{"Winsend Sheet", "WM_CLOSE"}, 0, "0"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.arguments) joined += a + " ";
    SCOPED_TRACE(joined);
    std::string output;
    EXPECT_EQ(winsend(c.arguments, output), c.status);
    EXPECT_EQ(output, c.output);
  }
  // Wait collects the child's own exit, which should follow from the WM_CLOSE case.
  const int status = window.Wait();
  EXPECT_EQ(testsupport::ExitCode(status), 0) << "WM_CLOSE ended the program";
}

}  // namespace
