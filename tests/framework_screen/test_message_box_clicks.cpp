// Message boxes on a real display answer the mouse: a box shown while a window holds the mouse
// (a face button pressed, its release not yet seen) closes with the answer of the button that
// xdotool clicks.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "framework/message_box.h"
#include "support/child_process.h"
#include "support/registry_sandbox.h"
#include "virtual_display.h"

namespace {

int Xdotool(const std::string& display, const std::string& arguments) {
  return std::system(("DISPLAY=" + display + " xdotool " + arguments).c_str());
}

TEST(MessageBoxClicks, EachButtonClickedClosesTheBoxWithItsAnswer) {
  screentest::VirtualDisplay screen("640x480");
  ASSERT_FALSE(screen.Name().empty()) << "Xvfb is installed by scripts/setup";
  const std::string& display = screen.Name();
  testsupport::TempFolder folder;

  struct Case {
    uint32_t type;
    const char* button;
    int answer;
  };
  const Case cases[] = {
      {framework::MB_OK, "OK", framework::IDOK},
      {framework::MB_YESNO | framework::MB_ICONQUESTION, "Yes", framework::IDYES},
      {framework::MB_YESNO, "No", framework::IDNO},
      {framework::MB_OKCANCEL, "Cancel", framework::IDCANCEL},
      {framework::MB_YESNOCANCEL, "Cancel", framework::IDCANCEL},
      {framework::MB_YESNOCANCEL | framework::MB_DEFBUTTON2, "Yes", framework::IDYES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.button);
    testsupport::ChildProcess window("box_window", {std::to_string(c.type)},
                                     {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb", "TAVORO_REGISTRY_DIR=" + folder.Path()});
    ASSERT_TRUE(window.Started());
    std::string line;
    ASSERT_TRUE(window.ReadLine(line, 20000));
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "ready %d %d %d %d", &x, &y, &width, &height), 4) << line;
    // A whole click on the window: the box comes up between the press and the release.
    ASSERT_EQ(Xdotool(display, "mousemove " + std::to_string(x + width / 2) + " " + std::to_string(y + height / 2) + " click 1"), 0);
    std::map<std::string, std::pair<int, int>> buttons;
    while (window.ReadLine(line, 20000) && line.rfind("button ", 0) == 0) {
      char text[64] = {};
      int bx = 0, by = 0;
      if (std::sscanf(line.c_str(), "button %63s %d %d", text, &bx, &by) == 3) buttons[text] = {bx, by};
      if (buttons.count(c.button)) break;
    }
    ASSERT_EQ(buttons.count(c.button), 1u) << "last line: " << line;
    const auto [bx, by] = buttons[c.button];
    ASSERT_EQ(Xdotool(display, "mousemove " + std::to_string(bx) + " " + std::to_string(by) + " click 1"), 0);
    bool answered = false;
    while (!answered && window.ReadLine(line, 10000)) answered = line.rfind("answer ", 0) == 0;
    ASSERT_TRUE(answered) << "the box did not answer the click";
    EXPECT_EQ(line, "answer " + std::to_string(c.answer));
    window.Kill();
  }
}

}  // namespace
