#pragma once
// A hidden window of the network code: it runs posted wake-ups and timers on the thread that
// made it (the user-interface thread), so that work asked for on another thread, or later, runs
// where the sockets live, and never inside the handler that asked for it.
//
// Threads: made, destroyed and given timers on its own thread; Post from any thread. Window
// handles are never reused, so a post that races with the destruction is dropped.
#include <cstdint>
#include <functional>

#include "platform/window_types.h"

namespace net {

class CNetMessageWindow : private platform::WindowProcedure {
 public:
  // onPosted(id) for every Post, onTimer(id) for every expiry of a running timer.
  CNetMessageWindow(std::function<void(unsigned)> onPosted, std::function<void(unsigned)> onTimer);
  ~CNetMessageWindow();
  CNetMessageWindow(const CNetMessageWindow&) = delete;
  CNetMessageWindow& operator=(const CNetMessageWindow&) = delete;

  bool IsValid() const { return m_window != nullptr; }
  // Any thread: onPosted(id) runs later on the window's thread. False when it cannot be queued.
  bool Post(unsigned id);
  // A repeating timer; starting a running one starts it over.
  void StartTimer(unsigned id, uint32_t ms);
  void StopTimer(unsigned id);

 private:
  platform::LRESULT WindowProc(platform::HWND hwnd, platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam) override;

  std::function<void(unsigned)> m_onPosted;
  std::function<void(unsigned)> m_onTimer;
  platform::HWND m_window = nullptr;
};

}  // namespace net
