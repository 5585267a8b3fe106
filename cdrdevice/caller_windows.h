#pragma once
// What Dravik does with its caller's windows: it sends the caller's progress bar its range and
// position, and while a SCSI command is outstanding it dispatches the calling thread's pending
// window messages, one at a time. The platform library is the program's own, so its windows and
// thread queues are the caller's.
#include "platform/window_types.h"

namespace dravik {

// The window handle of the caller's progress bar.
using WindowHandle = platform::HWND;

// Progress-bar messages.
inline constexpr platform::UINT kPbmSetRange = platform::WM_USER + 1;
inline constexpr platform::UINT kPbmSetPos = platform::WM_USER + 2;

// Sends a message to a window and returns once it has been handled (or its bound passed).
void SendWindowMessage(WindowHandle window, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
// Removes at most one pending message of the calling thread's queue and dispatches it; false
// when none was pending. A quit request is left for the caller's own message loop.
bool DispatchOnePendingMessage();

}  // namespace dravik
