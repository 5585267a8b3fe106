/*
 * Carries window messages between threads over the per-thread queues and the window table. Each
 * call finds the target's queue by handle or thread id, then does one of three things: posts,
 * queues a send and waits for the reply, or calls the window's procedure directly when the caller
 * is already on the window's thread. Broadcasts fan out to this process's top-level windows and,
 * for registered numbers, to other processes. Taking and waiting work on the calling thread's own
 * queue, and DispatchMessage delivers only on the window's owning thread.
 */
#include "platform/window_messages.h"

#include <chrono>
#include <memory>

#include "platform/instance_broadcast.h"
#include "platform/message_queue.h"
#include "platform/window_registry.h"

namespace platform {

namespace {

// True when at least one window's queue took the message. The windows are listed once at the
// start, so a window created during the loop is not reached.
bool PostToTopLevelWindows(UINT message, WPARAM wParam, LPARAM lParam) {
  bool any = false;
  for (HWND hwnd : TopLevelWindows()) any |= PostMessage(hwnd, message, wParam, lParam);
  return any;
}

}  // namespace

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    bool here = PostToTopLevelWindows(message, wParam, lParam);
    // Only registered messages mean the same in another process; parameters of others may be
    // pointers into this one.
    bool elsewhere = message >= kFirstRegisteredMessage && BroadcastToOtherProcesses(message, wParam, lParam);
    // A registered message reports success even when no window here and no other process took it;
    // any other message succeeds only if some window here took it.
    return here || elsewhere || message >= kFirstRegisteredMessage;
  }
  auto queue = WindowQueue(hwnd);
  if (!queue) return false;
  return queue->Post(MSG{hwnd, message, wParam, lParam, 0});
}

bool SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int64_t timeoutMs, LRESULT* result) {
  if (result) *result = 0;
  auto queue = WindowQueue(hwnd);
  if (!queue) return false;
  // On the window's own thread the procedure is called at once, because queuing and waiting would
  // block the very thread that has to deliver the message.
  if (queue->IsCurrentThread()) {
    WindowProcedure* procedure = WindowProcedureOf(hwnd);
    if (!procedure) return false;
    LRESULT answer = procedure->WindowProc(hwnd, message, wParam, lParam);
    if (result) *result = answer;
    return true;
  }
  // The caller's own queue is named as sender and is the one waited on, so during the wait it can
  // deliver what other threads send to this thread.
  auto own = ThreadMessageQueue::ForCurrentThread();
  auto sent = std::make_shared<ThreadMessageQueue::SentMessage>();
  sent->msg = MSG{hwnd, message, wParam, lParam, 0};
  sent->sender = own;
  if (!queue->QueueSent(sent)) return false;
  // A negative bound is treated as 0, which makes the deadline the current time.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  if (!own->WaitForReply(*sent, deadline)) {
    // Not delivered yet: take it back, its parameters may point into this caller. Being
    // delivered: its answer comes too late and is dropped.
    if (!queue->Withdraw(sent.get()) && sent->done.load()) {
      if (result) *result = sent->result;
      return true;
    }
    return false;
  }
  if (result) *result = sent->result;
  return true;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Returns 0 both for a window that answered 0 and for one that gave no answer within
  // kSendMessageBoundMs; to tell these apart, use SendMessageTimeout.
  SendMessageTimeout(hwnd, message, wParam, lParam, kSendMessageBoundMs, &result);
  return result;
}

bool PostThreadMessage(uint64_t threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  auto queue = ThreadMessageQueue::ForThread(threadId);
  if (!queue) return false;
  // WM_QUIT goes through PostQuit, with wParam as the exit code, instead of the ordinary queue. It
  // counts as posted whenever the thread's queue exists.
  if (message == WM_QUIT) {
    queue->PostQuit(static_cast<int>(wParam));
    return true;
  }
  return queue->Post(MSG{nullptr, message, wParam, lParam, 0});
}

void PostQuitMessage(int exitCode) { ThreadMessageQueue::ForCurrentThread()->PostQuit(exitCode); }

bool GetMessage(MSG& message, HWND filter) {
  auto queue = ThreadMessageQueue::ForCurrentThread();
  while (!queue->Peek(message, filter, true)) queue->WaitForWork(-1);
  return message.message != WM_QUIT;
}

bool PeekMessage(MSG& message, HWND filter, bool remove) {
  return ThreadMessageQueue::ForCurrentThread()->Peek(message, filter, remove);
}

bool TakePostedMessage(MSG& message, HWND hwnd, UINT id, LPARAM lParam) {
  return ThreadMessageQueue::ForCurrentThread()->TakePosted(message, hwnd, id, lParam);
}

bool WaitMessage(int64_t timeoutMs) { return ThreadMessageQueue::ForCurrentThread()->WaitForWork(timeoutMs); }

LRESULT DispatchMessage(const MSG& message) {
  if (!message.hwnd) return 0;
  auto queue = WindowQueue(message.hwnd);
  // A window belonging to another thread is not called from here, and the message yields 0.
  if (!queue || !queue->IsCurrentThread()) return 0;
  WindowProcedure* procedure = WindowProcedureOf(message.hwnd);
  return procedure ? procedure->WindowProc(message.hwnd, message.message, message.wParam, message.lParam) : 0;
}

uintptr_t SetTimer(HWND hwnd, uintptr_t id, uint32_t intervalMs) {
  // Id 0 is refused because 0 is also the failure result.
  if (id == 0) return 0;
  auto queue = WindowQueue(hwnd);
  if (!queue || !queue->SetTimer(hwnd, id, intervalMs)) return 0;
  return id;
}

bool KillTimer(HWND hwnd, uintptr_t id) {
  auto queue = WindowQueue(hwnd);
  return queue && queue->KillTimer(hwnd, id);
}

}  // namespace platform
