#pragma once
// Posting, sending and taking window messages, and window timers.
//
// PostMessage queues onto the window's thread and returns at once; messages posted by one
// thread to one window arrive in the order they were posted. SendMessage on the window's own
// thread calls the window directly; from another thread it queues the message, waits for the
// window's thread to deliver it and returns its result. That wait has a bound
// (kSendMessageBoundMs); while it lasts the waiting thread delivers what other threads send to
// it, so two threads sending to each other do not lock up.
#include <cstdint>

#include "platform/window_types.h"

namespace platform {

// The longest SendMessage waits for another thread before it gives up and returns 0.
inline constexpr int64_t kSendMessageBoundMs = 60000;

// False for an unknown window or a thread that has ended. HWND_BROADCAST posts to every
// top-level window of this process and, for registered messages, of the other processes.
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The window's result; 0 for an unknown window or when the bound passed.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// As SendMessage with the caller's bound; false (and result 0) when the window is unknown or
// did not answer in time. A message not yet delivered at that time is taken back.
bool SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int64_t timeoutMs, LRESULT* result);
// Posts a message with no window to a thread's queue (threadId from CurrentThreadId).
bool PostThreadMessage(uint64_t threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Takes the next message for the calling thread (filter null: any); false for WM_QUIT. Waits
// until a message comes; a thread's loop ends by WM_QUIT (PostQuitMessage, PostThreadMessage).
bool GetMessage(MSG& message, HWND filter);
// The next message if one waits; remove takes it out of the queue.
bool PeekMessage(MSG& message, HWND filter, bool remove);
// Takes the calling thread's first posted message for hwnd with that id and lParam out of turn,
// leaving the others in order; false when none waits. For code that must handle a report about
// one object before it goes on (and before a modal loop of its own would deliver it).
bool TakePostedMessage(MSG& message, HWND hwnd, UINT id, LPARAM lParam);
// Waits up to timeoutMs for a message to come; false on timeout.
bool WaitMessage(int64_t timeoutMs);
// Calls the message's window; 0 for a thread message or an unknown window.
LRESULT DispatchMessage(const MSG& message);

// Starts or restarts timer id of the window: WM_TIMER (wParam id) every intervalMs on the
// window's thread. Returns id, or 0 for an unknown window or id 0.
uintptr_t SetTimer(HWND hwnd, uintptr_t id, uint32_t intervalMs);
bool KillTimer(HWND hwnd, uintptr_t id);

}  // namespace platform
