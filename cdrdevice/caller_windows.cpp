#include "cdrdevice/caller_windows.h"

#include "platform/window_messages.h"

namespace dravik {

void SendWindowMessage(WindowHandle window, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  platform::SendMessage(window, message, wParam, lParam);
}

bool DispatchOnePendingMessage() {
  platform::MSG message;
  if (!platform::PeekMessage(message, nullptr, true)) return false;
  if (message.message == platform::WM_QUIT) {
    platform::PostQuitMessage(static_cast<int>(message.wParam));
    return false;
  }
  platform::DispatchMessage(message);
  return true;
}

}  // namespace dravik
