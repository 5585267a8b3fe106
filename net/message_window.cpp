/*
 * Wraps a platform message window. Post queues a private message that carries the id, timers are
 * platform timers keyed by id, and WindowProc hands both back to the two callbacks on the window's
 * thread. Every call checks m_window, so when the window could not be made, each operation does
 * nothing and Post returns false.
 */
#include "net/message_window.h"

#include "platform/window_messages.h"
#include "platform/window_registry.h"

namespace net {

namespace {
constexpr platform::UINT kPostedMessage = platform::WM_USER + 0x60;
}

CNetMessageWindow::CNetMessageWindow(std::function<void(unsigned)> onPosted, std::function<void(unsigned)> onTimer)
    : m_onPosted(std::move(onPosted)), m_onTimer(std::move(onTimer)) {
  m_window = platform::CreateMessageWindow(this, false);
}

CNetMessageWindow::~CNetMessageWindow() {
  if (m_window) platform::DestroyWindow(m_window);
}

bool CNetMessageWindow::Post(unsigned id) {
  return m_window && platform::PostMessage(m_window, kPostedMessage, id, 0);
}

void CNetMessageWindow::StartTimer(unsigned id, uint32_t ms) {
  if (m_window) platform::SetTimer(m_window, id, ms);
}

void CNetMessageWindow::StopTimer(unsigned id) {
  if (m_window) platform::KillTimer(m_window, id);
}

platform::LRESULT CNetMessageWindow::WindowProc(platform::HWND, platform::UINT message, platform::WPARAM wParam,
                                                platform::LPARAM) {
  // Both handled messages return 1 even when their callback is empty; every other message gets 0.
  if (message == kPostedMessage) {
    if (m_onPosted) m_onPosted(static_cast<unsigned>(wParam));
    return 1;
  }
  if (message == platform::WM_TIMER) {
    if (m_onTimer) m_onTimer(static_cast<unsigned>(wParam));
    return 1;
  }
  return 0;
}

}  // namespace net
