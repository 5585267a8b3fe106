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

// A plain lock that a caller may also try to take with a deadline, for a holder that can be held
// up without bound (a call into a device that stopped answering). Made of a mutex and a
// condition rather than the library's timed mutex, whose timed wait on the steady clock the
// thread sanitizer does not see.
class CAPABILITY("mutex") TimedMutex {
 public:
  using Clock = std::chrono::steady_clock;

  TimedMutex() = default;
  TimedMutex(const TimedMutex&) = delete;
  TimedMutex& operator=(const TimedMutex&) = delete;

  void Lock() ACQUIRE() {
    std::unique_lock<std::mutex> state(m_state);
    while (m_held) m_free.wait(state);
    m_held = true;
  }
  // False when the lock was not free by the deadline.
  bool TryLockUntil(Clock::time_point deadline) TRY_ACQUIRE(true) {
    std::unique_lock<std::mutex> state(m_state);
    while (m_held)
      if (m_free.wait_until(state, deadline) == std::cv_status::timeout && m_held) return false;
    m_held = true;
    return true;
  }
  void Unlock() RELEASE() {
    {
      std::lock_guard<std::mutex> state(m_state);
      m_held = false;
    }
    m_free.notify_one();
  }

 private:
  std::mutex m_state;
  std::condition_variable m_free;
  bool m_held = false;
};

// Holds a timed mutex for the lifetime of a scope.
class SCOPED_CAPABILITY TimedMutexLock {
 public:
  explicit TimedMutexLock(TimedMutex& mutex) ACQUIRE(mutex) : m_mutex(mutex) { m_mutex.Lock(); }
  ~TimedMutexLock() RELEASE() { m_mutex.Unlock(); }
  TimedMutexLock(const TimedMutexLock&) = delete;
  TimedMutexLock& operator=(const TimedMutexLock&) = delete;

 private:
  TimedMutex& m_mutex;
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
