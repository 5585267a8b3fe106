// Popup menus on a real display: a right click tracks the menu at the cursor with its corner
// where the alignment flags say; xdotool's clicks choose an item, which is posted to the owner
// or returned; a greyed item does not close the menu; a click beside the menu or Escape
// dismisses it with nothing chosen; a submenu tells its owner before it opens.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "framework/popup_menu.h"
#include "support/child_process.h"
#include "support/registry_sandbox.h"
#include "virtual_display.h"

namespace {

int MenuXdotool(const std::string& display, const std::string& arguments) {
  return std::system(("DISPLAY=" + display + " xdotool " + arguments).c_str());
}

struct ShownMenu {
  int x = 0, y = 0, width = 0, height = 0;
  std::map<std::string, std::pair<int, int>> items;
};

// Reads the window's lines up to the items of the next menu shown; false when none showed.
bool ReadMenu(testsupport::ChildProcess& window, ShownMenu& menu, std::vector<std::string>& seen, size_t itemCount) {
  std::string line;
  menu = {};
  while (window.ReadLine(line, 20000)) {
    seen.push_back(line);
    if (std::sscanf(line.c_str(), "popup %d %d %d %d", &menu.x, &menu.y, &menu.width, &menu.height) == 4) continue;
    char text[64] = {};
    int ix = 0, iy = 0;
    if (std::sscanf(line.c_str(), "item %63s %d %d", text, &ix, &iy) == 3) menu.items[text] = {ix, iy};
    if (menu.items.size() == itemCount) return true;
  }
  return false;
}

// The window's lines up to "done".
std::vector<std::string> LinesToDone(testsupport::ChildProcess& window) {
  std::vector<std::string> lines;
  std::string line;
  while (window.ReadLine(line, 20000) && line != "done") lines.push_back(line);
  return lines;
}

std::string Click(const std::pair<int, int>& at) { return "mousemove " + std::to_string(at.first) + " " + std::to_string(at.second) + " click 1"; }

TEST(PopupMenuClicks, ChoosesPostsReturnsAndDismissesAsTheFlagsSay) {
  screentest::VirtualDisplay screen("800x600");
  ASSERT_FALSE(screen.Name().empty()) << "Xvfb is installed by scripts/setup";
  const std::string& display = screen.Name();
  testsupport::TempFolder folder;
  using framework::TPM_RETURNCMD;
  using framework::TPM_RIGHTALIGN;
  using framework::TPM_RIGHTBUTTON;

  // What the test does once the menu is up: click an item (through the submenu for "Inner"),
  // click beside the menu, or press Escape.
  enum class Act { kFirst, kGreyedThenEscape, kInner, kBeside };
  struct Case {
    const char* name;
    framework::UINT flags;
    Act act;
    std::vector<std::string> expected;  // the lines after the menu's own, up to "done" (a posted command comes after the return)
  };
  const Case cases[] = {
      {"posted", TPM_RIGHTBUTTON, Act::kFirst, {"returned 1", "command 101"}},
      {"returned", TPM_RETURNCMD | TPM_RIGHTALIGN, Act::kFirst, {"returned 101"}},
      {"greyed", TPM_RETURNCMD, Act::kGreyedThenEscape, {"returned 0"}},
      {"submenu", 0, Act::kInner, {"returned 1", "command 201"}},
      {"beside", 0, Act::kBeside, {"returned 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ChildProcess window("menu_window", {std::to_string(c.flags)},
                                     {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "TAVORO_REGISTRY_DIR=" + folder.Path()});
    ASSERT_TRUE(window.Started());
    std::string line;
    ASSERT_TRUE(window.ReadLine(line, 20000));
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "ready %d %d %d %d", &x, &y, &width, &height), 4) << line;
    const int pressX = x + width / 2, pressY = y + height / 2;
    ASSERT_EQ(MenuXdotool(display, "mousemove " + std::to_string(pressX) + " " + std::to_string(pressY) + " click 3"), 0);

    ShownMenu menu;
    std::vector<std::string> seen;
    ASSERT_TRUE(ReadMenu(window, menu, seen, 3)) << "no menu; last line: " << (seen.empty() ? "" : seen.back());
    ASSERT_EQ(seen.front(), "init 4") << "the owner is told before the menu opens";
    // The menu's corner sits at the cursor: its top-left, or with TPM_RIGHTALIGN its top-right.
    EXPECT_EQ(menu.y, pressY);
    EXPECT_EQ((c.flags & TPM_RIGHTALIGN) ? menu.x + menu.width : menu.x, pressX);

    switch (c.act) {
      case Act::kFirst:
        ASSERT_EQ(MenuXdotool(display, Click(menu.items["First"])), 0);
        break;
      case Act::kGreyedThenEscape:
        ASSERT_EQ(MenuXdotool(display, Click(menu.items["Greyed"])), 0);
        ASSERT_EQ(MenuXdotool(display, "key Escape"), 0);
        break;
      case Act::kInner: {
        ASSERT_EQ(MenuXdotool(display, Click(menu.items["More"])), 0);
        ShownMenu sub;
        std::vector<std::string> subSeen;
        ASSERT_TRUE(ReadMenu(window, sub, subSeen, 1));
        EXPECT_EQ(subSeen.front(), "init 1") << "the owner is told before the submenu opens";
        ASSERT_EQ(MenuXdotool(display, Click(sub.items["Inner"])), 0);
        break;
      }
      case Act::kBeside:
        ASSERT_EQ(MenuXdotool(display, Click({menu.x + menu.width + 40, menu.y + menu.height + 40})), 0);
        break;
    }
    std::vector<std::string> after = LinesToDone(window);
    EXPECT_EQ(after, c.expected);
    window.Kill();
  }
}

}  // namespace
