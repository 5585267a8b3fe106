/*
 * Helpers for a thread that waits on window messages: sending one, dispatching one pending
 * message, and ToolkitTurns, which waits on an event in slices so KeepWindowsPaintedWhileBusy runs
 * every kToolkitTurnMs while it keeps returning true.
 */
#include "cdrdevice/caller_windows.h"

#include <algorithm>

#include "platform/qt_message_pump.h"
#include "platform/window_messages.h"

namespace dravik {

namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

void SendWindowMessage(WindowHandle window, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  platform::SendMessage(window, message, wParam, lParam);
}

bool DispatchOnePendingMessage() {
  platform::MSG message;
  // False when the queue is empty or a WM_QUIT was taken; the quit is posted again so an outer
  // loop still sees it.
  if (!platform::PeekMessage(message, nullptr, true)) return false;
  if (message.message == platform::WM_QUIT) {
    platform::PostQuitMessage(static_cast<int>(message.wParam));
    return false;
  }
  platform::DispatchMessage(message);
  return true;
}

void ToolkitTurns::TakeWhenDue() {
  if (!m_toolkit || Clock::now() < m_due) return;
  m_toolkit = platform::KeepWindowsPaintedWhileBusy();
  m_due = Clock::now() + std::chrono::milliseconds(kToolkitTurnMs);
}

bool ToolkitTurns::Wait(platform::Event& event, int64_t timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max<int64_t>(timeoutMs, 0));
  for (;;) {
    TakeWhenDue();
    const auto until = m_toolkit ? std::min(deadline, m_due) : deadline;
    // Rounding up makes 0.3 ms left wait 1 ms instead of 0.
    const int64_t sliceMs = std::max<int64_t>(std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count(), 0);
    if (event.Wait(sliceMs) == platform::WaitResult::Signaled) return true;
    if (Clock::now() >= deadline) return false;
  }
}

}  // namespace dravik
