// Dialogs, sheets and message boxes on a real display (Xvfb, no window manager): where they open
// over their owner as xdotool measures it, that they stay above it in the stacking order xwininfo
// reports (also after the owner is clicked and after the program raises the owner), and that
// Enter, Escape and Ctrl+Tab typed with xdotool reach them from any control.
#include <QImage>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "dialog_screen.h"
#include "framework/framework_test_ids.h"
#include "support/child_process.h"
#include "support/registry_sandbox.h"
#include "support/shown_window.h"
#include "virtual_display.h"

namespace {

using framework::CRect;

constexpr int kScreenWidth = 800, kScreenHeight = 600;
constexpr int kIdOk = 1, kIdCancel = 2;
constexpr unsigned kSheetTabs = 12320;

std::vector<std::string> ToolLines(const std::string& display, const std::string& tool, const std::vector<std::string>& arguments) {
  return testsupport::ProgramLines(tool, arguments, {"DISPLAY=" + display});
}

// A window's rectangle as xdotool reports it; empty when there is no such window.
CRect Geometry(const std::string& display, const std::string& id) {
  int x = 0, y = 0, width = 0, height = 0;
  for (const std::string& line : ToolLines(display, "xdotool", {"getwindowgeometry", "--shell", id})) {
    std::sscanf(line.c_str(), "X=%d", &x);
    std::sscanf(line.c_str(), "Y=%d", &y);
    std::sscanf(line.c_str(), "WIDTH=%d", &width);
    std::sscanf(line.c_str(), "HEIGHT=%d", &height);
  }
  return CRect{x, y, x + width, y + height};
}

std::string FindWindow(const std::string& display, const std::string& pattern) { return testsupport::SearchShownWindow(display, pattern); }

// The position of a window among the root's children, topmost first; -1 when it is not there.
int StackingPosition(const std::string& display, const std::string& decimalId) {
  char hex[32];
  std::snprintf(hex, sizeof(hex), "0x%lx", std::strtoul(decimalId.c_str(), nullptr, 10));
  int position = 0;
  for (const std::string& line : ToolLines(display, "xwininfo", {"-root", "-children"})) {
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line.compare(start, 2, "0x") != 0) continue;
    if (line.substr(start, line.find(' ', start) - start) == hex) return position;
    ++position;
  }
  return -1;
}

void Xdotool(const std::string& display, const std::vector<std::string>& arguments) { ToolLines(display, "xdotool", arguments); }

void ClickAt(const std::string& display, int x, int y) {
  Xdotool(display, {"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
}

// dialog_window in one mode, with what it reported up to "ready".
class ShownDialog {
 public:
  ShownDialog(const std::string& display, const std::string& folder, const std::string& mode)
      : m_process(DIALOG_WINDOW_PATH, {mode}, {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "TAVORO_REGISTRY_DIR=" + folder}) {
    for (std::string line; m_process.ReadLine(line, 30000);) {
      m_lines += line + "\n";
      unsigned id = 0;
      int x = 0, y = 0, width = 0, height = 0;
      if (std::sscanf(line.c_str(), "owner %d %d %d %d", &x, &y, &width, &height) == 4) owner = CRect{x, y, x + width, y + height};
      else if (std::sscanf(line.c_str(), "earlier %d %d %d %d", &x, &y, &width, &height) == 4) earlier = CRect{x, y, x + width, y + height};
      else if (std::sscanf(line.c_str(), "dialog %d %d %d %d", &x, &y, &width, &height) == 4) dialog = CRect{x, y, x + width, y + height};
      else if (std::sscanf(line.c_str(), "control %u %d %d %d %d", &id, &x, &y, &width, &height) == 5)
        controls[id] = CRect{x, y, x + width, y + height};
      else if (std::sscanf(line.c_str(), "focus %u", &id) == 1)
        focused = id;
      else if (line == "ready") {
        ready = true;
        break;
      }
    }
  }
  // The next line that starts with prefix, the lines before it skipped; empty when none came.
  std::string Await(const std::string& prefix) {
    for (std::string line; m_process.ReadLine(line, 20000);) {
      m_lines += line + "\n";
      if (line.rfind(prefix, 0) == 0) return line;
    }
    return {};
  }
  void ClickControl(const std::string& display, unsigned id) {
    const CRect r = controls.at(id);
    ClickAt(display, r.left + r.Width() / 2, r.top + r.Height() / 2);
  }
  const std::string& Lines() const { return m_lines; }

  CRect owner, earlier, dialog;
  std::map<unsigned, CRect> controls;
  // The control that had the keyboard when the dialog was ready; 0 for none.
  unsigned focused = 0;
  bool ready = false;

 private:
  testsupport::ChildProcess m_process;
  std::string m_lines;
};

// Centred over the owner as far as the screen lets it be: a dialog too big for the room beside
// the owner stops at the screen's edge.
void ExpectCentredOver(const CRect& dialog, const CRect& owner) {
  const int left = std::clamp(owner.left + owner.Width() / 2 - dialog.Width() / 2, 0, kScreenWidth - dialog.Width());
  const int top = std::clamp(owner.top + owner.Height() / 2 - dialog.Height() / 2, 0, kScreenHeight - dialog.Height());
  EXPECT_NEAR(dialog.left, left, 1) << "dialog width " << dialog.Width();
  EXPECT_NEAR(dialog.top, top, 1) << "dialog height " << dialog.Height();
}

void ExpectOnScreen(const CRect& r) {
  EXPECT_GE(r.left, 0);
  EXPECT_GE(r.top, 0);
  EXPECT_LE(r.right, kScreenWidth);
  EXPECT_LE(r.bottom, kScreenHeight);
}

class DialogScreen : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(m_screen.Name().empty()) << "Xvfb is installed by scripts/setup"; }
  const std::string& Display() const { return m_screen.Name(); }
  screentest::VirtualDisplay m_screen{std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight)};
  testsupport::TempFolder m_folder;
};

TEST_F(DialogScreen, DialogsSheetsBoxesAndFileAndFolderPickersOpenCentredOverTheirOwnerAndOnTheScreen) {
  struct Case {
    const char* mode;
    const char* title;
  };
  for (const Case& c : {Case{"dialog", "^Test Dialog$"}, Case{"sheet", "^Test Sheet$"}, Case{"box", ""},
                       Case{"open", "^Test Open$"}, Case{"folder", "^Test Folder$"}}) {
    SCOPED_TRACE(c.mode);
    ShownDialog shown(Display(), m_folder.Path(), c.mode);
    ASSERT_TRUE(shown.ready) << shown.Lines();
    const std::string ownerId = FindWindow(Display(), "^dialog_window$");
    ASSERT_FALSE(ownerId.empty());
    const CRect owner = Geometry(Display(), ownerId);
    EXPECT_EQ(owner, dialogscreen::kOwner);
    // Measured by xdotool where the window has a title of its own, else as the program saw it.
    const std::string dialogId = *c.title ? FindWindow(Display(), c.title) : std::string();
    const CRect dialog = dialogId.empty() ? shown.dialog : Geometry(Display(), dialogId);
    EXPECT_GT(dialog.Width(), 0);
    ExpectCentredOver(dialog, owner);
    ExpectOnScreen(dialog);
    Xdotool(Display(), {"key", "Escape"});
    EXPECT_EQ(shown.Await("ended"), "ended " + std::to_string(kIdCancel)) << shown.Lines();
  }
}

// A box asked with no owner named goes where the user works: over the window in use, also when
// it follows another box at once, and the keyboard goes back to that window when it closes. With
// no window manager on this display, only the program itself gives it back.
TEST_F(DialogScreen, BoxesWithoutANamedOwnerOpenOverTheWindowInUseWhichGetsTheKeyboardBack) {
  ShownDialog shown(Display(), m_folder.Path(), "second");
  ASSERT_TRUE(shown.ready) << shown.Lines();
  const std::string secondId = FindWindow(Display(), "^second_window$");
  ASSERT_FALSE(secondId.empty());
  const CRect second = Geometry(Display(), secondId);
  EXPECT_EQ(second, dialogscreen::kSecond);
  {
    SCOPED_TRACE("the first box");
    ExpectCentredOver(shown.dialog, second);
  }
  Xdotool(Display(), {"key", "Escape"});
  EXPECT_EQ(shown.Await("box"), "box " + std::to_string(kIdCancel)) << shown.Lines();
  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_EQ(std::sscanf(shown.Await("dialog").c_str(), "dialog %d %d %d %d", &x, &y, &width, &height), 4) << shown.Lines();
  ASSERT_EQ(shown.Await("ready"), "ready");
  {
    SCOPED_TRACE("the box that follows at once");
    ExpectCentredOver(CRect{x, y, x + width, y + height}, second);
  }
  Xdotool(Display(), {"key", "Escape"});
  EXPECT_EQ(shown.Await("box"), "box " + std::to_string(kIdCancel)) << shown.Lines();
  EXPECT_EQ(shown.Await("active"), "active second") << shown.Lines();
  EXPECT_EQ(shown.Await("ended"), "ended " + std::to_string(kIdCancel));
}

TEST_F(DialogScreen, ADialogOpenedOverAnotherNeverSharesItsSpot) {
  ShownDialog shown(Display(), m_folder.Path(), "twice");
  ASSERT_TRUE(shown.ready) << shown.Lines();
  ExpectCentredOver(shown.earlier, shown.owner);
  EXPECT_NE(shown.dialog.TopLeft(), shown.earlier.TopLeft());
  ExpectOnScreen(shown.dialog);
  Xdotool(Display(), {"key", "Escape"});
  EXPECT_EQ(shown.Await("ended"), "ended " + std::to_string(kIdCancel));
}

// The modal dialog over its owner in the screenshot: no pixel of its rectangle has the owner's
// colour, and xwininfo stacks it above the owner.
void ExpectDialogAboveOwner(const screentest::VirtualDisplay& screen, const std::string& folder, const CRect& dialog,
                            const std::string& dialogId, const std::string& ownerId) {
  const QImage shot = screen.Capture(folder);
  ASSERT_FALSE(shot.isNull()) << "ImageMagick's import is installed by scripts/setup";
  int ownerPixels = 0;
  for (int y = dialog.top; y < dialog.bottom; ++y)
    for (int x = dialog.left; x < dialog.right; ++x)
      if (screentest::PixelAt(shot, x, y) == dialogscreen::kOwnerColour) ++ownerPixels;
  EXPECT_EQ(ownerPixels, 0);
  const int dialogAt = StackingPosition(screen.Name(), dialogId), ownerAt = StackingPosition(screen.Name(), ownerId);
  ASSERT_GE(dialogAt, 0);
  ASSERT_GE(ownerAt, 0);
  EXPECT_LT(dialogAt, ownerAt);
}

TEST_F(DialogScreen, AModalDialogStaysAboveItsOwnerWhenTheOwnerIsRaisedOrClicked) {
  ShownDialog shown(Display(), m_folder.Path(), "raise");
  ASSERT_TRUE(shown.ready) << shown.Lines();
  const std::string ownerId = FindWindow(Display(), "^dialog_window$"), dialogId = FindWindow(Display(), "^Test Dialog$");
  ASSERT_FALSE(ownerId.empty());
  ASSERT_FALSE(dialogId.empty());
  {
    SCOPED_TRACE("after the program raised the owner");
    ExpectDialogAboveOwner(m_screen, m_folder.Path(), shown.dialog, dialogId, ownerId);
  }
  ClickAt(Display(), shown.owner.left + 10, shown.owner.bottom - 10);
  {
    SCOPED_TRACE("after a click on the owner");
    ExpectDialogAboveOwner(m_screen, m_folder.Path(), shown.dialog, dialogId, ownerId);
  }
  // The keyboard is still the dialog's.
  Xdotool(Display(), {"key", "Escape"});
  EXPECT_EQ(shown.Await("ended"), "ended " + std::to_string(kIdCancel)) << shown.Lines();
}

TEST_F(DialogScreen, EnterAndEscapeReachTheDialogFromAnyControl) {
  struct Case {
    const char* mode;
    const char* where;
    unsigned clicked;  // 0: a Tab press instead of a click
    const char* key;
    int result;
  };
  const Case cases[] = {
      {"dialog", "edit", IDC_NAME, "Return", kIdOk},
      {"dialog", "edit", IDC_NAME, "Escape", kIdCancel},
      {"dialog", "check box", IDC_REMEMBER, "Return", kIdOk},
      {"dialog", "check box", IDC_REMEMBER, "Escape", kIdCancel},
      {"dialog", "after Tab", 0, "Return", kIdOk},
      {"dialog", "after Tab", 0, "Escape", kIdCancel},
      {"sheet", "page's edit", IDC_COUNT, "Return", kIdOk},
      {"sheet", "page's edit", IDC_HOST, "Escape", kIdCancel},
      {"sheet", "page's check box", IDC_ENABLED, "Return", kIdOk},
      {"sheet", "page's check box", IDC_ENABLED, "Escape", kIdCancel},
      {"sheet", "tab strip", kSheetTabs, "Return", kIdOk},
      {"sheet", "tab strip", kSheetTabs, "Escape", kIdCancel},
      {"sheet", "after Tab", 0, "Escape", kIdCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + ", " + c.where + ", " + c.key);
    ShownDialog shown(Display(), m_folder.Path(), c.mode);
    ASSERT_TRUE(shown.ready) << shown.Lines();
    if (c.clicked == 0) {
      Xdotool(Display(), {"key", "Tab"});
    } else {
      ASSERT_EQ(shown.controls.count(c.clicked), 1u) << shown.Lines();
      // The tab strip is clicked on its first tab, which is the page shown.
      if (c.clicked == kSheetTabs) {
        const CRect tabs = shown.controls.at(kSheetTabs);
        ClickAt(Display(), tabs.left + 12, tabs.top + 6);
      } else {
        shown.ClickControl(Display(), c.clicked);
      }
    }
    Xdotool(Display(), {"key", c.key});
    EXPECT_EQ(shown.Await("ended"), "ended " + std::to_string(c.result)) << shown.Lines();
  }
}

// Tab visits a dialog's controls in the template's order, also when the program has put its own
// controls in the template's places in another order, and on a sheet goes from the tab strip
// straight to the page's first control: the focus lands on no window the user cannot see.
TEST_F(DialogScreen, TabVisitsTheControlsInTheTemplatesOrder) {
  struct Case {
    const char* mode;
    unsigned opened;   // the control that has the keyboard when the dialog opens; 0: not looked at
    unsigned clicked;  // the control the user starts from
    std::vector<unsigned> visited;
  };
  const Case cases[] = {
      // The list box and the track bar have no WS_TABSTOP; Apply is disabled.
      {"dialog", IDC_NAME, IDC_NAME, {IDC_REMEMBER, IDC_CHOICE, kIdOk, kIdCancel, IDC_OTHER, IDC_NAME}},
      {"subclassed", IDC_NAME, IDC_NAME, {IDC_REMEMBER, IDC_CHOICE, kIdOk, kIdCancel, IDC_OTHER, IDC_NAME}},
      {"views", IDC_TRACKS, IDC_TRACKS, {IDC_FOLDERS, kIdOk, IDC_TRACKS}},
      {"sheet", 0, IDC_SPEEDS, {kIdOk, kIdCancel, kSheetTabs, IDC_COUNT, IDC_HOST}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ShownDialog shown(Display(), m_folder.Path(), c.mode);
    ASSERT_TRUE(shown.ready) << shown.Lines();
    ASSERT_EQ(shown.controls.count(c.clicked), 1u) << shown.Lines();
    if (c.opened) {
      EXPECT_EQ(shown.focused, c.opened) << shown.Lines();
    }
    if (shown.focused != c.clicked) {
      shown.ClickControl(Display(), c.clicked);
      ASSERT_EQ(shown.Await("focus " + std::to_string(c.clicked)), "focus " + std::to_string(c.clicked)) << shown.Lines();
    }
    for (unsigned next : c.visited) {
      Xdotool(Display(), {"key", "Tab"});
      EXPECT_EQ(shown.Await("focus"), "focus " + std::to_string(next)) << shown.Lines();
    }
    Xdotool(Display(), {"key", "Escape"});
    EXPECT_EQ(shown.Await("ended"), "ended " + std::to_string(kIdCancel)) << shown.Lines();
  }
}

// Tab stops once on each radio group that has a stop: on its checked button, whichever of the
// group's buttons the template gave the style, and passes over a group with none. The arrow keys
// go round within a group and check the button they reach, leaving the other groups' checks as
// they were; Enter still ends the dialog from a radio button.
TEST_F(DialogScreen, TabStopsOnEachRadioGroupsCheckedButtonAndArrowsMoveWithinIt) {
  constexpr unsigned kSlow = IDC_SPEED_SLOW, kMedium = IDC_SPEED_MEDIUM, kFast = IDC_SPEED_FAST;
  constexpr unsigned kLeft = IDC_SIDE_LEFT, kRight = IDC_SIDE_RIGHT, kBoth = IDC_SIDE_BOTH, kOff = IDC_LOOP_OFF;
  struct Step {
    const char* key;
    unsigned focus;
    std::vector<unsigned> checks;  // the checked buttons after the key's click; empty: no click
  };
  const Step steps[] = {
      {"Tab", kMedium, {}},
      {"Tab", kBoth, {}},
      {"Tab", kIdOk, {}},
      {"Tab", kIdCancel, {}},
      {"Tab", IDC_NAME, {}},
      {"shift+Tab", kIdCancel, {}},
      {"shift+Tab", kIdOk, {}},
      {"shift+Tab", kBoth, {}},
      {"shift+Tab", kMedium, {}},
      {"Right", kFast, {kFast, kBoth, kOff}},
      {"Down", kSlow, {kSlow, kBoth, kOff}},
      {"Left", kFast, {kFast, kBoth, kOff}},
      {"Tab", kBoth, {}},
      {"Down", kLeft, {kFast, kLeft, kOff}},
      {"Up", kBoth, {kFast, kBoth, kOff}},
      {"Up", kRight, {kFast, kRight, kOff}},
      {"shift+Tab", kFast, {}},
      {"Tab", kRight, {}},
  };
  ShownDialog shown(Display(), m_folder.Path(), "radios");
  ASSERT_TRUE(shown.ready) << shown.Lines();
  if (shown.focused != IDC_NAME) {
    shown.ClickControl(Display(), IDC_NAME);
    ASSERT_EQ(shown.Await("focus " + std::to_string(IDC_NAME)), "focus " + std::to_string(IDC_NAME)) << shown.Lines();
  }
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.key) + " to " + std::to_string(step.focus));
    Xdotool(Display(), {"key", step.key});
    ASSERT_EQ(shown.Await("focus"), "focus " + std::to_string(step.focus)) << shown.Lines();
    if (step.checks.empty()) continue;
    std::string checks = "checks";
    for (unsigned id : step.checks) checks += " " + std::to_string(id);
    ASSERT_EQ(shown.Await("checks"), checks) << shown.Lines();
  }
  Xdotool(Display(), {"key", "Return"});
  EXPECT_EQ(shown.Await("ended"), "ended " + std::to_string(kIdOk)) << shown.Lines();
}

// A modeless sheet shows no buttons and still ends with Escape from its page's controls, as the
// organizer does; made again, it shows its page's controls as before.
TEST_F(DialogScreen, EscapeEndsAModelessSheetWithoutButtonsWhichComesBackWhole) {
  ShownDialog shown(Display(), m_folder.Path(), "modeless");
  ASSERT_TRUE(shown.ready) << shown.Lines();
  EXPECT_EQ(shown.controls.count(kIdCancel), 0u) << "a modeless sheet shows no Cancel button";
  if (shown.focused != IDC_HOST) {
    shown.ClickControl(Display(), IDC_HOST);
    ASSERT_EQ(shown.Await("focus " + std::to_string(IDC_HOST)), "focus " + std::to_string(IDC_HOST)) << shown.Lines();
  }
  Xdotool(Display(), {"key", "Escape"});
  ASSERT_EQ(shown.Await("closed"), "closed") << shown.Lines();
  // Shown again: its page's controls where they were, and Escape ends it again.
  std::set<unsigned> again;
  for (std::string line; (line = shown.Await("")) != "ready" && !line.empty();) {
    unsigned id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    if (std::sscanf(line.c_str(), "control %u %d %d %d %d", &id, &x, &y, &width, &height) == 5) again.insert(id);
  }
  for (unsigned id : {unsigned{IDC_COUNT}, unsigned{IDC_HOST}, unsigned{IDC_ENABLED}, kSheetTabs}) EXPECT_EQ(again.count(id), 1u) << id << "\n" << shown.Lines();
  ClickAt(Display(), shown.controls.at(IDC_HOST).left + 5, shown.controls.at(IDC_HOST).top + 5);
  Xdotool(Display(), {"key", "Escape"});
  EXPECT_EQ(shown.Await("ended"), "ended " + std::to_string(kIdCancel)) << shown.Lines();
}

// Moves and resizes a top-level window in one request, as a window manager does while the user
// drags the window's top or left edge: the program learns of both changes in one event.
bool MoveAndResize(const std::string& display, const std::string& decimalId, const CRect& to) {
  xcb_connection_t* server = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(server)) {
    xcb_disconnect(server);
    return false;
  }
  const uint32_t values[] = {static_cast<uint32_t>(to.left), static_cast<uint32_t>(to.top), static_cast<uint32_t>(to.Width()),
                             static_cast<uint32_t>(to.Height())};
  xcb_configure_window(server, static_cast<xcb_window_t>(std::strtoul(decimalId.c_str(), nullptr, 10)),
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
  // A round trip: the server has made the change when its answer comes.
  std::free(xcb_get_input_focus_reply(server, xcb_get_input_focus(server), nullptr));
  const bool made = !xcb_connection_has_error(server);
  xcb_disconnect(server);
  return made;
}

// A sheet that lays itself out on each size change from its controls' places on the screen finds
// them where they are: after a resize alone and after a move and resize at once, in either
// direction.
TEST_F(DialogScreen, ASizableSheetFindsItsControlsInPlaceWhenItsFrameMovesAndResizesAtOnce) {
  ShownDialog shown(Display(), m_folder.Path(), "sizable");
  ASSERT_TRUE(shown.ready) << shown.Lines();
  const std::string sheetId = FindWindow(Display(), "^Sizable Sheet$");
  ASSERT_FALSE(sheetId.empty());
  const CRect opened = Geometry(Display(), sheetId);
  struct Change {
    const char* what;
    int left, top, growX, growY;  // where it goes, and how much bigger than it opened
  };
  const Change changes[] = {
      {"resized in place", opened.left, opened.top, 100, 60},
      {"moved up and left, bigger", 10, 5, 240, 180},
      {"moved down and right, smaller", 200, 150, 30, 20},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    const int width = opened.Width() + c.growX, height = opened.Height() + c.growY;
    ASSERT_TRUE(MoveAndResize(Display(), sheetId, CRect{c.left, c.top, c.left + width, c.top + height}));
    const std::string sized = shown.Await("sized " + std::to_string(width) + " " + std::to_string(height) + " ");
    int x = 0, y = 0, placedX = 0, placedY = 0;
    ASSERT_EQ(std::sscanf(sized.c_str(), "sized %*d %*d %d %d %d %d", &x, &y, &placedX, &placedY), 4) << shown.Lines();
    EXPECT_EQ(x, placedX) << sized;
    EXPECT_EQ(y, placedY) << sized;
  }
  Xdotool(Display(), {"key", "Escape"});
  EXPECT_EQ(shown.Await("ended"), "ended " + std::to_string(kIdCancel)) << shown.Lines();
}

// A picker of the toolkit's own (the folder picker, the file dialog) opened over one of the
// program's sheets takes Enter and Escape itself: the key ends the picker, the sheet stays open,
// and the sheet has the keyboard again.
TEST_F(DialogScreen, APickerOverASheetTakesEnterAndEscapeAndTheSheetStaysOpen) {
  struct Case {
    const char* mode;
    const char* key;
    int picked;
  };
  for (const Case& c : {Case{"sheetfolder", "Escape", 0}, Case{"sheetfolder", "Return", 1}, Case{"sheetopen", "Escape", kIdCancel}}) {
    SCOPED_TRACE(std::string(c.mode) + ", " + c.key);
    ShownDialog shown(Display(), m_folder.Path(), c.mode);
    ASSERT_TRUE(shown.ready) << shown.Lines();
    Xdotool(Display(), {"key", c.key});
    EXPECT_EQ(shown.Await("picked"), "picked " + std::to_string(c.picked)) << shown.Lines();
    Xdotool(Display(), {"key", "Escape"});
    EXPECT_EQ(shown.Await("ended"), "ended " + std::to_string(kIdCancel)) << shown.Lines();
  }
}

// A drop-down combo box shows one line; a click opens its list below it, and a click on a row
// chooses that row.
TEST_F(DialogScreen, DropDownCombosAreOneLineHighAndChooseWithTheMouse) {
  struct Case {
    const char* mode;
    unsigned combo;
    unsigned edit;  // an edit of the same dialog: the combo's field is no higher than it
  };
  for (const Case& c : {Case{"dialog", IDC_CHOICE, IDC_NAME}}) {
    SCOPED_TRACE(c.mode);
    ShownDialog shown(Display(), m_folder.Path(), c.mode);
    ASSERT_TRUE(shown.ready) << shown.Lines();
    ASSERT_EQ(shown.controls.count(c.combo), 1u) << shown.Lines();
    const CRect combo = shown.controls.at(c.combo), edit = shown.controls.at(c.edit);
    EXPECT_LE(combo.Height(), edit.Height() + 4);
    shown.ClickControl(Display(), c.combo);
    std::map<int, std::pair<int, int>> items;
    for (std::string line; items.size() < 4 && !(line = shown.Await("item")).empty();) {
      int row = 0, x = 0, y = 0;
      if (std::sscanf(line.c_str(), "item %d %d %d", &row, &x, &y) == 3) items[row] = {x, y};
    }
    ASSERT_EQ(items.size(), 4u) << shown.Lines();
    ClickAt(Display(), items[2].first, items[2].second);
    EXPECT_EQ(shown.Await("combo"), "combo " + std::to_string(c.combo) + " 2") << shown.Lines();
    Xdotool(Display(), {"key", "Escape"});
    EXPECT_EQ(shown.Await("ended"), "ended " + std::to_string(kIdCancel));
  }
}

TEST_F(DialogScreen, CtrlTabTurnsEverySheetPageBothWays) {
  ShownDialog shown(Display(), m_folder.Path(), "sheet");
  ASSERT_TRUE(shown.ready) << shown.Lines();
  shown.ClickControl(Display(), IDC_HOST);
  struct Step {
    const char* key;
    const char* page;
  };
  for (const Step& step : {Step{"ctrl+Tab", "page 1"}, Step{"ctrl+Tab", "page 0"}, Step{"ctrl+shift+Tab", "page 1"},
                           Step{"ctrl+Next", "page 0"}, Step{"ctrl+Prior", "page 1"}, Step{"ctrl+Tab", "page 0"}}) {
    SCOPED_TRACE(step.key);
    Xdotool(Display(), {"key", step.key});
    EXPECT_EQ(shown.Await("page"), step.page) << shown.Lines();
  }
  // The turns leave the keyboard on the tab strip (the first turn moved it there, before the
  // second), from which Tab goes on to the page.
  Xdotool(Display(), {"key", "Tab"});
  EXPECT_EQ(shown.Await("focus"), "focus " + std::to_string(IDC_COUNT)) << shown.Lines();
  Xdotool(Display(), {"key", "Escape"});
  EXPECT_EQ(shown.Await("ended"), "ended " + std::to_string(kIdCancel));
}

}  // namespace
