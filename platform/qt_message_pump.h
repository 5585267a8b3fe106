#pragma once
// Runs the thread message queues inside Qt's event loop: on a thread with a Qt event loop the
// queue's messages, sent messages and timers are dispatched by that loop, woken through the
// queue's eventfd (so other threads never call into Qt) and a Qt timer for the next due timer.
#include "platform/window_types.h"

namespace platform {

class ThreadMessageQueue;

// Gives the queue a pump when a Qt application object exists (the queue's own thread only).
void InstallQtPumpIfRunning(ThreadMessageQueue& queue);

// Runs the calling thread's message loop until WM_QUIT reaches it and returns the quit code:
// Qt's event loop when a Qt application object exists, else a plain GetMessage loop.
int RunMessageLoop();
// Dispatches what waits now (Qt events too), without waiting: for code that keeps its thread
// busy and must still answer its windows. A WM_QUIT met here is posted again for the loop.
void PumpWaitingMessages();
// Waits up to timeoutMs for the calling thread's next message (with Qt, for any event), then
// dispatches what waits as PumpWaitingMessages does: for a thread that waits on other threads'
// work and must still answer its windows. The other threads end the wait early by posting to
// this thread; a message already waiting ends it at once.
void WaitAndPumpMessages(int64_t timeoutMs);
// Lets Qt take in what the window system has told it (a window's exposure, place and size) and
// paint what that asks for; input, timers and the queue's messages wait for the loop. For a
// window that is to be painted before the loop runs. Without Qt it does nothing.
void TakeInWindowSystemEvents();
// For a thread that is busy in a wait of its own and must keep its windows on the screen (a
// device command it waits for): takes in the window system's news and paints as
// TakeInWindowSystemEvents does, and takes in the user's input too while a UserInputWhileBusy
// lives on the thread. The queue's messages are left to the busy code, which dispatches them at
// its own pace. False on a thread whose messages do not run inside Qt's event loop (no Qt, or a
// worker thread): it has no windows of this kind, and nothing is done.
bool KeepWindowsPaintedWhileBusy();

// While one lives on a thread, KeepWindowsPaintedWhileBusy there takes in the user's input as
// well: for the time a window that must answer the user during the busy wait is shown (a progress
// dialog's Cancel). That window is to be modal, so that the input can reach no other window and
// nothing that the busy code still uses is closed under it.
class UserInputWhileBusy {
 public:
  UserInputWhileBusy();
  ~UserInputWhileBusy();
  UserInputWhileBusy(const UserInputWhileBusy&) = delete;
  UserInputWhileBusy& operator=(const UserInputWhileBusy&) = delete;
};

}  // namespace platform
