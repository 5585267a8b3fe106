// Popup menus in headless runs: the scripted answer chooses a command only when the menu holds
// it enabled (in a submenu too), the owner hears WM_INITMENUPOPUP first, and the choice is
// returned or posted as the flags say.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "framework/popup_menu.h"
#include "framework/test_answers.h"
#include "framework/wnd.h"
#include "platform/qt_message_pump.h"
#include "support/registry_sandbox.h"

using namespace framework;

namespace {

// Keeps what a tracked menu tells its owner.
class MenuOwner : public CWnd {
 public:
  // The map chains to CWnd's own map and adds only WM_INITMENUPOPUP, so OnInit counts one call for
  // each tracked menu that notifies its owner.
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CWnd::StaticMap(), {MapMessage<MenuOwner>(platform::WM_INITMENUPOPUP, &MenuOwner::OnInit)});
    return &map;
  }
  // Keeps the low word of wParam, the command id, for each WM_COMMAND that reaches the owner. Only
  // posted choices arrive here, and only once the test pumps the waiting messages.
  bool OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back(LOWORD(wParam));
    return true;
  }
  LRESULT OnInit(WPARAM, LPARAM) {
    ++inits;
    return 0;
  }
  std::vector<UINT> commands;
  int inits = 0;
};

class PopupMenuAnswers : public ::testing::Test {
 protected:
  // Clearing the variable and resetting the answers keeps a later test from reading this test's
  // script.
  void TearDown() override {
    unsetenv("TAVORO_TEST_ANSWERS");
    TestAnswers::Reset();
  }
  // The file is written, the variable is pointed at it, and only then are the answers reset, so
  // the reset reads the new script.
  void Script(const std::string& lines) {
    std::ofstream(m_folder.Path() + "answers") << lines;
    setenv("TAVORO_TEST_ANSWERS", (m_folder.Path() + "answers").c_str(), 1);
    TestAnswers::Reset();
  }
  testsupport::TempFolder m_folder;
};

// One case per rule: 301 is enabled at the top, 302 is grayed, a separator has id 0, and 303 sits
// enabled inside the "More" submenu.
CMenu ScriptedTestMenu() {
  CMenu menu;
  menu.LoadFrom({{"Play", 301, 0, {}},
                 {"Delete", 302, kMenuGrayed, {}},
                 {"", 0, kMenuSeparator, {}},
                 {"More", 0, kMenuPopup, {{"Inner", 303, 0, {}}}}});
  return menu;
}

TEST_F(PopupMenuAnswers, TakesOnlyAnEnabledCommandOfTheMenu) {
  struct Case {
    const char* answer;
    UINT chosen;
  };
  // Each case is one scripted "menu" line, read in order. 302 is grayed and 999 is not in the
  // menu, while "0", "30x" and "" name no command, so all of these choose 0.
  const Case cases[] = {{"301", 301}, {"303", 303}, {"302", 0}, {"999", 0}, {"0", 0}, {"30x", 0}, {"", 0}};
  std::string lines;
  for (const Case& c : cases) lines += std::string("menu ") + c.answer + "\n";
  Script(lines);
  MenuOwner owner;
  ASSERT_TRUE(owner.Create("", 0, CRect{0, 0, 50, 50}, nullptr, 0));
  CMenu menu = ScriptedTestMenu();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    testing::internal::CaptureStderr();
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, &owner), c.chosen);
    // The stderr line reports the command actually chosen, not the scripted text: the answer "302"
    // prints "answer menu 0".
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "answer menu " + std::to_string(c.chosen) + "\n");
  }
  // No answer left: nothing chosen.
  testing::internal::CaptureStderr();
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, &owner), 0u);
  testing::internal::GetCapturedStderr();
  // Eight tracks in all, the seven cases plus the one with no answer left, and each one tells the
  // owner WM_INITMENUPOPUP once.
  EXPECT_EQ(owner.inits, static_cast<int>(std::size(cases)) + 1);
  platform::PumpWaitingMessages();
  EXPECT_TRUE(owner.commands.empty()) << "TPM_RETURNCMD posts nothing";
  owner.DestroyWindow();
}

TEST_F(PopupMenuAnswers, PostsTheChoiceToTheOwnerWithoutReturnCmd) {
  Script("menu 301\nmenu 302\n");
  MenuOwner owner;
  ASSERT_TRUE(owner.Create("", 0, CRect{0, 0, 50, 50}, nullptr, 0));
  CMenu menu = ScriptedTestMenu();
  testing::internal::CaptureStderr();
  // Without TPM_RETURNCMD the call returns 1 and posts 301 rather than sending it, so nothing has
  // arrived yet.
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RIGHTBUTTON, 10, 10, &owner), 1u);
  EXPECT_TRUE(owner.commands.empty()) << "posted, not sent";
  // The second answer, 302, is grayed, so nothing is posted for it, yet the call still returns 1.
  // TPM_NONOTIFY keeps inits at one.
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_NONOTIFY, 10, 10, &owner), 1u);
  testing::internal::GetCapturedStderr();
  platform::PumpWaitingMessages();
  EXPECT_EQ(owner.commands, std::vector<UINT>{301});
  EXPECT_EQ(owner.inits, 1) << "TPM_NONOTIFY tells the owner nothing";
  EXPECT_EQ(TrackPopupMenu(menu, 0, 10, 10, nullptr), 0u) << "no owner, no menu";
  owner.DestroyWindow();
}

}  // namespace
