#pragma once
// What Dravik does with its caller's windows: it sends the caller's progress bar its range and
// position, and while a SCSI command is outstanding it keeps the calling thread's windows going:
// it dispatches the thread's pending window messages, one at a time, and gives the toolkit its
// turns, in which the windows are painted and, where the caller allows it, answer the user
// (platform/qt_message_pump.h). The platform library is the program's own, so its windows and
// thread queues are the caller's.
#include <chrono>
#include <cstdint>

#include "platform/event.h"
#include "platform/window_types.h"

namespace dravik {

// The window handle of the caller's progress bar.
using WindowHandle = platform::HWND;

// Progress-bar messages.
inline constexpr platform::UINT kPbmSetRange = platform::WM_USER + 1;
inline constexpr platform::UINT kPbmSetPos = platform::WM_USER + 2;

// The longest the caller's windows go without the toolkit's turn while a command is outstanding:
// what they show, and a click on them, waits at most this long.
inline constexpr int64_t kToolkitTurnMs = 20;

// Sends a message to a window and returns once it has been handled (or its bound passed).
void SendWindowMessage(WindowHandle window, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
// Removes at most one pending message of the calling thread's queue and dispatches it; false
// when none was pending. A quit request is left for the caller's own message loop.
bool DispatchOnePendingMessage();

// The toolkit's turns during one outstanding command, on the caller's thread. A thread whose
// windows run in no toolkit loop (a worker thread, a program without windows) gets none.
class ToolkitTurns {
 public:
  // Gives the toolkit its turn when one is due.
  void TakeWhenDue();
  // Waits up to timeoutMs for event, giving the toolkit its turns meanwhile; true when the event
  // was set.
  bool Wait(platform::Event& event, int64_t timeoutMs);

 private:
  std::chrono::steady_clock::time_point m_due{};
  // Cleared once the thread turns out to run no toolkit loop: its waits are then single ones.
  bool m_toolkit = true;
};

}  // namespace dravik
