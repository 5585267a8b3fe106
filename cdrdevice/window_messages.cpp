/*
 * Holds the host's two message functions in atomics, so they can be set from any thread. Sending
 * does nothing and dispatching returns false until SetMessageHooks supplies them.
 */
#include "cdrdevice/window_messages.h"

#include <atomic>

namespace dravik {

namespace {

std::atomic<decltype(MessageHooks::send)> g_send{nullptr};
std::atomic<decltype(MessageHooks::dispatchOne)> g_dispatchOne{nullptr};

}  // namespace

void SetMessageHooks(const MessageHooks& hooks) {
  g_send = hooks.send;
  g_dispatchOne = hooks.dispatchOne;
}

void SendWindowMessage(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam) {
  if (auto send = g_send.load()) send(window, message, wParam, lParam);
}

bool DispatchOnePendingMessage() {
  auto dispatchOne = g_dispatchOne.load();
  return dispatchOne && dispatchOne();
}

}  // namespace dravik
