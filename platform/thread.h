#pragma once
// Threads as the design uses them: started with a procedure, given a priority, asked whether
// they still run. There is no way to kill a thread here: a thread may hold a lock or memory, so
// every owner ends its threads with a stop flag and a bounded wait (Join).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// The Windows thread priorities, mapped onto nice values of the thread where the process may.
enum class ThreadPriority { Idle = -15, Lowest = -2, BelowNormal = -1, Normal = 0, AboveNormal = 1, Highest = 2, TimeCritical = 15 };

class Thread {
 public:
  Thread() = default;
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts procedure on a new thread. False when the thread could not be created or one is
  // already running.
  bool Start(std::function<void()> procedure);
  // True from Start until the procedure has returned.
  bool IsRunning() const;
  // Waits up to timeoutMs (kInfinite in event.h: no limit) for the procedure to return.
  bool Join(int64_t timeoutMs);
  // Best effort: raising a priority needs privileges the process may lack; false then.
  bool SetPriority(ThreadPriority priority);
  // Forgets a thread that did not end in time; it runs on by itself and releases its own state.
  void Detach();

 private:
  struct State;
  std::shared_ptr<State> m_state;
};

// Sleeps the calling thread.
void SleepMs(int64_t ms);
// The calling thread's id, for diagnostics and ownership checks.
uint64_t CurrentThreadId();
// Names the calling thread for the system's tools (at most 15 characters are kept), so that a
// measurement can tell a helper thread's time from the rest of the process.
void NameCurrentThread(const char* name);

}  // namespace platform
