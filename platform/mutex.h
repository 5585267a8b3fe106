#pragma once
// A plain lock (not re-entrant), its scoped holder and a condition variable that waits with the
// holder, all marked for Clang's thread-safety analysis: members GUARDED_BY a Mutex are checked
// to be used with it held. Where a lock needs no condition and may be entered again by its
// holder, the critical section (platform/critical_section.h) serves instead.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/thread_annotations.h"

namespace platform {

class CAPABILITY("mutex") Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock() ACQUIRE() { m_mutex.lock(); }
  bool TryLock() TRY_ACQUIRE(true) { return m_mutex.try_lock(); }
  void Unlock() RELEASE() { m_mutex.unlock(); }

 private:
  friend class MutexLock;
  std::mutex m_mutex;
};

// Holds a mutex for the lifetime of a scope; Unlock and Lock let it go for a while (for a call
// that must run without it) and take it again.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : m_lock(mutex.m_mutex) {}
  ~MutexLock() RELEASE() {}
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  void Unlock() RELEASE() { m_lock.unlock(); }
  void Lock() ACQUIRE() { m_lock.lock(); }

 private:
  friend class ConditionVariable;
  std::unique_lock<std::mutex> m_lock;
};

// Waits let go of the holder's mutex while they sleep and hold it again when they return. A
// wait may end without a notification: callers test their condition in a loop around it.
class ConditionVariable {
 public:
  using Clock = std::chrono::steady_clock;

  ConditionVariable() = default;
  ConditionVariable(const ConditionVariable&) = delete;
  ConditionVariable& operator=(const ConditionVariable&) = delete;

  void NotifyOne() { m_condition.notify_one(); }
  void NotifyAll() { m_condition.notify_all(); }
  void Wait(MutexLock& lock) { m_condition.wait(lock.m_lock); }
  // False once the deadline has passed.
  bool WaitUntil(MutexLock& lock, Clock::time_point deadline) {
    return m_condition.wait_until(lock.m_lock, deadline) == std::cv_status::no_timeout;
  }

 private:
  std::condition_variable m_condition;
};

}  // namespace platform
