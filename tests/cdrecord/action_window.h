#pragma once
// A window of the calling thread that runs an action for each message of its kind it gets: a
// test posts to it to have something run inside whatever loop dispatches that thread's
// messages, or gives it to code that reports to a window.
#include <functional>
#include <utility>

#include "platform/window_messages.h"
#include "platform/window_registry.h"

namespace cdrtest {

class ActionWindow final : public platform::WindowProcedure {
 public:
  static constexpr platform::UINT kActionMessage = platform::WM_APP + 0x51;

  explicit ActionWindow(std::function<void()> action, platform::UINT message = kActionMessage)
      : m_action(std::move(action)), m_message(message), m_hwnd(platform::CreateMessageWindow(this, false)) {}
  ~ActionWindow() { platform::DestroyWindow(m_hwnd); }
  ActionWindow(const ActionWindow&) = delete;
  ActionWindow& operator=(const ActionWindow&) = delete;

  platform::HWND Handle() const { return m_hwnd; }
  bool Post() const { return platform::PostMessage(m_hwnd, m_message, 0, 0); }
  platform::LRESULT WindowProc(platform::HWND, platform::UINT message, platform::WPARAM, platform::LPARAM) override {
    if (message == m_message) m_action();
    return 0;
  }

 private:
  std::function<void()> m_action;
  const platform::UINT m_message;
  const platform::HWND m_hwnd;
};

}  // namespace cdrtest
