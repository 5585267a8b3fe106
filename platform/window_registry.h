#pragma once
// The table of window handles: which object receives a handle's messages and on which thread.
// Handles are numbers counted up from a start value and never reused while the process runs, so
// a stale handle finds nothing rather than another window.
#include <memory>
#include <string>
#include <vector>

#include "platform/window_types.h"

namespace platform {

class ThreadMessageQueue;

// A window owned by the calling thread whose messages go to procedure. Top-level windows also
// receive broadcasts, from this process and from other processes of this user.
HWND CreateMessageWindow(WindowProcedure* procedure, bool topLevel);
// On the window's own thread: sends WM_DESTROY to it, then forgets the handle and drops what
// waits for it (timers, posted messages; senders get 0). False for an unknown handle or from
// another thread.
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);

// The queue of the window's thread, null for an unknown handle.
std::shared_ptr<ThreadMessageQueue> WindowQueue(HWND hwnd);
// The receiving object; to be called on the window's thread only (it may end on that thread).
WindowProcedure* WindowProcedureOf(HWND hwnd);
std::vector<HWND> TopLevelWindows();

// The caption text other code finds a window by (FindWindowByTitle looks in this process).
void SetWindowTitle(HWND hwnd, const std::string& title);
std::string GetWindowTitle(HWND hwnd);
HWND FindWindowByTitle(const std::string& title);

// The window class a window was made as (its kind, as other programs see it), and the first
// window of this process, top-level or not, with that class and title (an empty text: any).
void SetWindowClassName(HWND hwnd, const std::string& className);
std::string GetWindowClassName(HWND hwnd);
HWND FindWindow(const std::string& className, const std::string& title);

// Called when a thread's queue closes: its windows are gone.
void ForgetWindowsOf(const ThreadMessageQueue* queue);

}  // namespace platform
