// The View menu's Show/Hide Media command: what it reads in each view mode, that it toggles
// both ways, and that a file handed over by a later start keeps the view mode; a hand-over
// waits until the start that made the frame has ended.
#include <gtest/gtest.h>

#include <string>

#include "app/main_frame.h"
#include "app/player_messages.h"
#include "framework/menu.h"
#include "platform/instance_handover.h"
#include "platform/registered_messages.h"
#include "engine/media_node.h"
#include "tests/app/player_fixture.h"
// Last: its command ids are macros.
#include "resources/resource.h"

namespace {

class ViewModeTest : public apptest::InProcessPlayer {
 protected:
  void SetUp() override {
    apptest::InProcessPlayer::SetUp();
    m_frame = dynamic_cast<app::CMainFrame*>(m_app->m_pMainWnd);
    ASSERT_NE(m_frame, nullptr);
    m_frame->ShowWindow(framework::SW_SHOWNORMAL);
    Engine().SetMode(app::ViewMode::kCompact);
  }

  // The menu text of the command as the frame shows it when its popup opens.
  std::string MediaItemText() {
    for (int i = 0; i < m_frame->GetMenu()->GetMenuItemCount(); ++i) {
      framework::CMenu* popup = m_frame->GetMenu()->GetSubMenu(i);
      if (!popup || popup->GetMenuState(ID_VIEW_MEDIA, framework::MF_BYCOMMAND) == 0xFFFFFFFF) continue;
      m_frame->UpdateMenuItems(popup);
      return popup->GetMenuString(ID_VIEW_MEDIA, framework::MF_BYCOMMAND);
    }
    return "(no such item)";
  }

  app::CMainFrame* m_frame = nullptr;
};

TEST_F(ViewModeTest, ShowAndHideMediaReadsTheModeAndTogglesBothWays) {
  const struct {
    app::ViewMode mode;
    bool zoomed;
    const char* text;
  } steps[] = {{app::ViewMode::kCompact, false, "&Show Media"},
               {app::ViewMode::kExpanded, true, "&Hide Media"},
               {app::ViewMode::kCompact, false, "&Show Media"},
               {app::ViewMode::kExpanded, true, "&Hide Media"}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    if (i > 0) m_frame->SendMessage(platform::WM_COMMAND, ID_VIEW_MEDIA, 0);
    EXPECT_EQ(Engine().GetMode(), steps[i].mode);
    EXPECT_EQ(m_frame->IsZoomed(), steps[i].zoomed);
    EXPECT_EQ(MediaItemText(), steps[i].text);
  }
}

// A later start's hand-over that comes while the frame is still being made (its splash lets
// messages through) waits in its queue until the start has ended, and is taken then.
TEST_F(ViewModeTest, AHandOverWaitsForTheStartThatMakesTheFrame) {
  app::WM_PLAYER_COMMAND_LINE = platform::RegisterWindowMessage(app::kInstanceName);
  const std::string track = std::string(TAVORO_TEST_DATA) + "/wav/sine_s16_mono_11025.wav";
  ASSERT_TRUE(platform::WriteHandOver(app::kInstanceName, track));
  EXPECT_EQ(m_frame->SendMessage(app::WM_PLAYER_COMMAND_LINE, 0, 0), 0);
  EXPECT_EQ(Engine().GetMedia(), nullptr);
  m_frame->TakeHandOvers();
  EXPECT_EQ(m_frame->SendMessage(app::WM_PLAYER_COMMAND_LINE, 0, 0), 1);
  EXPECT_NE(Engine().GetMedia(), nullptr);
  EXPECT_FALSE(platform::TakeHandOver(app::kInstanceName).has_value());
}

TEST_F(ViewModeTest, AFileHandedOverByALaterStartKeepsTheViewMode) {
  app::WM_PLAYER_COMMAND_LINE = platform::RegisterWindowMessage(app::kInstanceName);
  const std::string track = std::string(TAVORO_TEST_DATA) + "/wav/sine_s16_mono_11025.wav";
  m_frame->TakeHandOvers();
  for (app::ViewMode mode : {app::ViewMode::kExpanded, app::ViewMode::kCompact}) {
    const bool expanded = mode == app::ViewMode::kExpanded;
    SCOPED_TRACE(expanded ? "expanded" : "compact");
    if (Engine().GetMode() != mode) m_frame->SendMessage(platform::WM_COMMAND, ID_VIEW_MEDIA, 0);
    ASSERT_TRUE(platform::WriteHandOver(app::kInstanceName, track));
    EXPECT_EQ(m_frame->SendMessage(app::WM_PLAYER_COMMAND_LINE, 0, 0), 1);
    EXPECT_EQ(Engine().GetMode(), mode);
    EXPECT_EQ(m_frame->IsZoomed(), expanded);
    EXPECT_EQ(MediaItemText(), expanded ? "&Hide Media" : "&Show Media");
  }
}

}  // namespace

// The message of a song format the player does not understand sends the user to a menu item by
// its name and its menu's: that menu holds that item.
TEST_F(ViewModeTest, TheUpgradeItemStandsInTheMenuItsMessageNames) {
  char buffer[512];
  ASSERT_EQ(Listener().GetErrorText(-68, buffer, sizeof buffer), 0);
  const std::string message = buffer;
  const size_t open = message.find('"'), close = message.find('"', open + 1);
  const size_t from = message.find(" from the "), menuWord = message.find(" menu", from + 1);
  ASSERT_TRUE(open != std::string::npos && close != std::string::npos && from != std::string::npos && menuWord != std::string::npos) << message;
  const std::string item = message.substr(open + 1, close - open - 1), menu = message.substr(from + 10, menuWord - from - 10);
  const auto plain = [](std::string text) {
    std::erase(text, '&');
    return text;
  };
  framework::CMenu* bar = m_frame->GetMenu();
  bool found = false;
  for (int i = 0; i < bar->GetMenuItemCount(); ++i) {
    if (plain(bar->GetMenuString(static_cast<uint32_t>(i), framework::MF_BYPOSITION)) != menu) continue;
    framework::CMenu* popup = bar->GetSubMenu(i);
    ASSERT_NE(popup, nullptr);
    for (int at = 0; at < popup->GetMenuItemCount(); ++at)
      found = found || plain(popup->GetMenuString(static_cast<uint32_t>(at), framework::MF_BYPOSITION)) == item;
  }
  EXPECT_TRUE(found) << "\"" << item << "\" in the " << menu << " menu";
}
