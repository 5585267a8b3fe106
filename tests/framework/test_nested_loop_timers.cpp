// The thread's timers inside a modal loop that a timer's own handler runs, as a question shown
// from a timer does: nothing else happens meanwhile that could wake the thread.
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include "framework/wnd.h"
#include "platform/qt_message_pump.h"
#include "platform/window_messages.h"

namespace {

// Its first timer's handler runs a loop of its own until the second timer comes (or a bound).
class NestingWindow : public framework::CWnd {
 public:
  const framework::MessageMap* GetMessageMap() const override {
    static const framework::MessageMap map(framework::CWnd::StaticMap(),
                                           {framework::MapMessage<NestingWindow>(platform::WM_TIMER, &NestingWindow::OnTimer)});
    return &map;
  }
  bool secondCameInside = false;

 private:
  platform::LRESULT OnTimer(platform::WPARAM id, platform::LPARAM) {
    if (id == 1 && !m_nested) {
      QEventLoop nested;
      m_nested = &nested;
      // The bound of the wait: the second timer is due long before.
      QTimer::singleShot(5000, &nested, &QEventLoop::quit);
      nested.exec();
      m_nested = nullptr;
      KillTimer(1);
      KillTimer(2);
      platform::PostQuitMessage(0);
    } else if (id == 2 && m_nested) {
      secondCameInside = true;
      m_nested->quit();
    }
    return 0;
  }
  QEventLoop* m_nested = nullptr;
};

TEST(NestedLoopTimers, ATimerComesInsideALoopThatAnotherTimersHandlerRuns) {
  NestingWindow window;
  ASSERT_TRUE(window.CreateEx(0, "", framework::WS_POPUP, framework::CRect{0, 0, 10, 10}, nullptr, 0));
  window.SetTimer(1, 5);
  window.SetTimer(2, 100);
  platform::RunMessageLoop();
  EXPECT_TRUE(window.secondCameInside);
  window.DestroyWindow();
}

}  // namespace
