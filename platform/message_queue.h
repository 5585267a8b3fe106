#pragma once
// The message queue of one thread, as every window's thread has one: posted messages in the
// order they were posted, messages sent from other threads (delivered first, each answered to
// its waiting sender), the thread's window timers and the quit request.
//
// Any thread may post, send, set or kill timers and ask to quit; only the owner thread takes
// messages out (Peek, DispatchSent, WaitForWork). A thread's queue is made on its first use and
// closed when the thread ends: then its windows are gone, its posted messages dropped and every
// sender still waiting is answered with 0.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/mutex.h"
#include "platform/thread_annotations.h"
#include "platform/window_types.h"

namespace platform {

class ThreadMessageQueue {
 public:
  // A message sent from another thread; the sender waits for done.
  struct SentMessage {
    MSG msg;
    std::shared_ptr<ThreadMessageQueue> sender;
    LRESULT result = 0;            // written before done is set
    std::atomic<bool> done{false};
  };

  explicit ThreadMessageQueue(uint64_t threadId);
  ~ThreadMessageQueue();
  ThreadMessageQueue(const ThreadMessageQueue&) = delete;
  ThreadMessageQueue& operator=(const ThreadMessageQueue&) = delete;

  // The calling thread's queue, made on first use.
  static std::shared_ptr<ThreadMessageQueue> ForCurrentThread();
  // The queue of the thread with that id (CurrentThreadId), or null when it has none.
  static std::shared_ptr<ThreadMessageQueue> ForThread(uint64_t threadId);

  uint64_t ThreadId() const { return m_threadId; }
  bool IsCurrentThread() const;

  // --- any thread ---
  // False once the queue is closed.
  bool Post(const MSG& message);
  bool QueueSent(const std::shared_ptr<SentMessage>& sent);
  // Takes a sent message back when it has not been delivered yet (its sender gave up waiting).
  bool Withdraw(const SentMessage* sent);
  void PostQuit(int exitCode);
  // Starts or restarts the timer (window, id); WM_TIMER comes every intervalMs (at least 1 ms),
  // never more than one waiting at a time. False once the queue is closed.
  bool SetTimer(HWND hwnd, uintptr_t id, uint32_t intervalMs);
  bool KillTimer(HWND hwnd, uintptr_t id);
  // Drops what waits for a window that is being destroyed; its senders get 0.
  void ForgetWindow(HWND hwnd);
  // Wakes the owner when something came: its condition and, when a pump watches it, its eventfd.
  void Wake();

  // --- the owner thread ---
  // Work left for the moment this thread next looks at its queue (Peek, WaitForWork), run once
  // there, before anything is taken: the socket layer arms its read notifications there after a
  // handler's receives rather than at each receive.
  void DeferToNextTurn(void (*task)());
  // Delivers every message other threads sent, in order; each sender gets its answer.
  void DispatchSent();
  // Sent messages first (delivered), then the first posted message for filter (null: any), then
  // a due timer as WM_TIMER, then WM_QUIT once nothing else is left (unless takeQuit is false,
  // for a pump with no loop to end). False when none waits. When nothing is posted it looks at
  // the wait set, except at the first such peek after a look that found events (see Peek).
  bool Peek(MSG& message, HWND filter, bool remove, bool takeQuit = true);
  // Takes the first posted message for hwnd with that id and lParam out of turn; false when none
  // waits. Sent messages and timers are left alone.
  bool TakePosted(MSG& message, HWND hwnd, UINT id, LPARAM lParam) EXCLUDES(m_mutex);
  // Waits up to timeoutMs (kInfinite: no limit) until a message may be taken; false on timeout.
  bool WaitForWork(int64_t timeoutMs);
  // Waits up to the deadline for a reply to a message this thread sent, delivering messages sent
  // to this thread meanwhile (so two threads sending to each other do not lock up).
  bool WaitForReply(const SentMessage& sent, std::chrono::steady_clock::time_point deadline);
  // Milliseconds until the next timer is due (0: one is due now), -1 without timers.
  int64_t MsUntilNextTimer();
  // The quit code once WM_QUIT was taken; cleared by ClearQuit.
  bool QuitTaken(int& exitCode) const;
  void ClearQuit();

  // An eventfd written at every wake; made on first call, -1 when it cannot be made.
  int WakeDescriptor();
  // What the thread waits on beside its messages: an epoll set that holds the wake descriptor
  // (key kWakeKey), to which other layers add descriptors of their own (the sockets of this
  // thread's windows). While it exists the thread waits in it for work, a Qt pump watches it,
  // and each event of another key found there is handed to the ready handler on this thread
  // when it looks at its queue or waits for work. Made on first call by any thread; -1 when it
  // cannot be made.
  int WaitSet();
  static constexpr uint64_t kWakeKey = ~uint64_t{0};
  using ReadyHandler = void (*)(uint64_t key, uint32_t events);
  static void SetReadyHandler(ReadyHandler handler);
  // Keeps an object (the thread's pump) alive with the queue; released at Close or on reset.
  void SetPump(std::shared_ptr<void> pump);
  std::shared_ptr<void> Pump();

  // Ends the queue (the owner thread ends).
  void Close();

 private:
  struct Timer {
    HWND hwnd;
    uintptr_t id;
    std::chrono::milliseconds interval;
    std::chrono::steady_clock::time_point due;
  };
  using Clock = std::chrono::steady_clock;
  bool WorkWaitingLocked(Clock::time_point now) const REQUIRES(m_mutex);
  static void Complete(SentMessage& sent, LRESULT result);
  void RunTurnTasks();
  // Hands the wait set's events to the ready handler, waiting up to timeoutMs (-1: no limit)
  // for the first; true when any came.
  bool CollectReady(int timeoutMs);
  bool PeekLocked(MSG& message, HWND filter, bool remove, bool takeQuit) EXCLUDES(m_mutex);
  void WakePump();  // the eventfd a Qt pump watches, when there is one

  const uint64_t m_threadId;
  mutable Mutex m_mutex;
  ConditionVariable m_changed;
  std::deque<MSG> m_posted GUARDED_BY(m_mutex);
  std::deque<std::shared_ptr<SentMessage>> m_sent GUARDED_BY(m_mutex);
  std::vector<Timer> m_timers GUARDED_BY(m_mutex);
  bool m_quitPosted GUARDED_BY(m_mutex) = false;
  int m_quitCode GUARDED_BY(m_mutex) = 0;
  bool m_quitTaken GUARDED_BY(m_mutex) = false;
  bool m_closed GUARDED_BY(m_mutex) = false;
  std::atomic<int> m_wakeFd{-1};
  std::atomic<int> m_waitSet{-1};
  uint32_t m_peeksSinceCollect = 0;                         // owner thread only
  bool m_collecting = false;                                // owner thread only
  bool m_skipNextEmptyLook = false;                         // owner thread only
  std::shared_ptr<void> m_pump;                             // owner thread only
  std::vector<void (*)()> m_turnTasks;                      // owner thread only
};

}  // namespace platform
