#pragma once
// The wrapper through which the program runs its long jobs (the decode loop, CD conversion and
// writing, "Save As"): one thread and an auto-reset event on which the thread waits for work.
//
// Stopping is cooperative. A thread is never killed, since it may hold a lock or memory:
// Terminate sets the stop flag, wakes the thread and waits a bounded time for it to return.
// The procedure checks IsStopRequested after every Wait and between its steps.
//
// Threads: the worker calls Wait, IsStopRequested and Exit; any other thread calls Start,
// Signal, IsRunning, SetPriority, RequestStop and Terminate.
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/event.h"
#include "platform/mutex.h"
#include "platform/thread.h"

namespace foundation {

class CWorkerThread {
 public:
  using Procedure = void (*)(void* argument);

  CWorkerThread() = default;
  // Asks a running thread to stop and waits until it has returned: the procedure may still use
  // this object, so it must not outlive it.
  ~CWorkerThread();
  CWorkerThread(const CWorkerThread&) = delete;
  CWorkerThread& operator=(const CWorkerThread&) = delete;

  // Starts procedure(argument) on a new thread with the stop flag cleared. 0, or -1 when the
  // thread could not be started (or one still runs).
  int Start(Procedure procedure, void* argument);
  // 1 when the priority was set, 0 without a thread or when the system refused.
  int SetPriority(platform::ThreadPriority priority);
  // Waits for a Signal up to ms milliseconds, without limit when ms <= 0. 0; -1 when the event
  // cannot be created.
  int Wait(int64_t ms);
  // Wakes one Wait, or the next one when the worker is not waiting. 0; -1 when the event
  // cannot be created.
  int Signal();
  // 1 from Start until the procedure has returned, else 0.
  int IsRunning() const;
  void RequestStop();
  bool IsStopRequested() const { return m_stop.load(); }
  // Sets the stop flag, wakes the worker and waits up to timeoutMs for it to return. 1 when
  // it has ended (the thread is then forgotten), 0 without a thread or when it still runs.
  int Terminate(int64_t timeoutMs = 1000);
  // The procedure's last call before it returns; the thread ends when the procedure returns.
  void Exit() {}
  // Drops the event; the next Wait or Signal creates a new one.
  void CloseEvent();

 private:
  std::shared_ptr<platform::Event> EnsureEvent() EXCLUDES(m_eventMutex);

  platform::Thread m_thread;
  std::atomic<bool> m_stop{false};
  platform::Mutex m_eventMutex;
  std::shared_ptr<platform::Event> m_event GUARDED_BY(m_eventMutex);
};

}  // namespace foundation
