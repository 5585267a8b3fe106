#pragma once
// What Dravik needs of window messages: sending the caller's progress bar its range and position,
// and dispatching the calling thread's pending messages while a SCSI command is outstanding.
#include <cstdint>

namespace dravik {

// The window handle of the caller's progress bar.
using WindowHandle = void*;

// Progress-bar messages (WM_USER + 1 and WM_USER + 2).
inline constexpr unsigned kPbmSetRange = 0x0401;
inline constexpr unsigned kPbmSetPos = 0x0402;

// Sends a message to a window and returns once it has been handled.
void SendWindowMessage(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam);
// Removes at most one pending message of the calling thread's queue and dispatches it; false
// when none was pending.
bool DispatchOnePendingMessage();

// Where the messages go until the platform layer carries window messages: the host (the tests)
// supplies both operations; without them nothing is sent and nothing is pending.
struct MessageHooks {
  void (*send)(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam) = nullptr;
  bool (*dispatchOne)() = nullptr;
};
void SetMessageHooks(const MessageHooks& hooks);

}  // namespace dravik
