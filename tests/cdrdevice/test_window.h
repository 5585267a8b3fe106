#pragma once
// Test helper: a window of the test thread that receives what Dravik sends and dispatches.
#include <functional>
#include <vector>

#include "platform/window_registry.h"
#include "platform/window_types.h"

namespace dravtest {

// A window of the test thread that keeps the messages it receives and hands them to a function.
class TestWindow : public platform::WindowProcedure {
 public:
  struct Received {
    platform::UINT message;
    platform::WPARAM wParam;
    platform::LPARAM lParam;
    bool operator==(const Received&) const = default;
  };
  using Handler = std::function<void(platform::UINT message)>;

  explicit TestWindow(Handler handler = {})
      : m_handler(std::move(handler)), m_hwnd(platform::CreateMessageWindow(this, false)) {}
  ~TestWindow() {
    if (platform::IsWindow(m_hwnd)) platform::DestroyWindow(m_hwnd);
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  platform::HWND Handle() const { return m_hwnd; }
  platform::LRESULT WindowProc(platform::HWND, platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam) override {
    if (message == platform::WM_DESTROY) return 0;
    received.push_back({message, wParam, lParam});
    if (m_handler) m_handler(message);
    return 0;
  }

  std::vector<Received> received;

 private:
  Handler m_handler;
  platform::HWND m_hwnd;
};

}  // namespace dravtest
