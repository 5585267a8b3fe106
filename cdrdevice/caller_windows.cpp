#include "cdrdevice/caller_windows.h"

#include "platform/program_window_messages.h"

namespace dravik {

void SendWindowMessage(WindowHandle window, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  if (const auto* program = platform::ProgramWindowMessages()) program->sendMessage(window, message, wParam, lParam);
}

bool DispatchOnePendingMessage() {
  const auto* program = platform::ProgramWindowMessages();
  platform::MSG message;
  if (!program || !program->peekMessage(message, nullptr, true)) return false;
  if (message.message == platform::WM_QUIT) {
    program->postQuitMessage(static_cast<int>(message.wParam));
    return false;
  }
  program->dispatchMessage(message);
  return true;
}

}  // namespace dravik
