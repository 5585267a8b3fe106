// Windows left where no screen is (a monitor unplugged, a smaller mode) come back onto a screen;
// windows on a screen, mostly on one (put partly past an edge by the user) and hidden ones stay
// where they are.
#include <gtest/gtest.h>

#include "framework/screen_placement.h"
#include "framework/windows_on_screens.h"
#include "framework/wnd.h"

namespace {

using framework::CRect;

CRect WindowRect(const framework::CWnd& window) {
  CRect rect;
  window.GetWindowRect(rect);
  return rect;
}

bool OnOneScreen(const CRect& rect) { return framework::PlaceOnScreen(rect) == rect; }

TEST(WindowsOnScreens, AShownWindowOffEveryScreenIsMovedOntoOneAndNoOtherMoves) {
  const CRect screen = framework::ScreenAreaOf(CRect{0, 0, 1, 1});
  const CRect away{screen.right + 400, screen.bottom + 300, screen.right + 700, screen.bottom + 500};
  const CRect home{screen.left + 10, screen.top + 20, screen.left + 210, screen.top + 120};
  const CRect pastTheEdge{screen.right - 150, screen.top + 20, screen.right + 50, screen.top + 120};
  framework::CWnd lost, hidden, placed, partly;
  ASSERT_TRUE(lost.CreateEx(0, "", framework::WS_POPUP | framework::WS_VISIBLE, away, nullptr, 0));
  ASSERT_TRUE(hidden.CreateEx(0, "", framework::WS_POPUP, away, nullptr, 0));
  ASSERT_TRUE(placed.CreateEx(0, "", framework::WS_POPUP | framework::WS_VISIBLE, home, nullptr, 0));
  ASSERT_TRUE(partly.CreateEx(0, "", framework::WS_POPUP | framework::WS_VISIBLE, pastTheEdge, nullptr, 0));
  ASSERT_FALSE(OnOneScreen(WindowRect(lost)));

  framework::MoveWindowsOntoScreens();
  const CRect back = WindowRect(lost);
  EXPECT_TRUE(OnOneScreen(back));
  EXPECT_EQ(back.Width(), away.Width());
  EXPECT_EQ(back.Height(), away.Height());
  EXPECT_EQ(WindowRect(hidden), away);
  EXPECT_EQ(WindowRect(placed), home);
  EXPECT_EQ(WindowRect(partly), pastTheEdge);
  for (framework::CWnd* window : {&lost, &hidden, &placed, &partly}) window->DestroyWindow();
}

}  // namespace
