#pragma once
// A recursive lock, as the design's critical sections are: the thread that holds it may enter
// again, and must leave as often as it entered. Marked as a capability for Clang's thread-safety
// analysis: members GUARDED_BY a critical section are checked to be used with it held.
#include <mutex>

#include "platform/cpu_relax.h"
#include "platform/thread_annotations.h"

namespace platform {

class CAPABILITY("critical section") CriticalSection {
 public:
  CriticalSection() = default;
  // With a spin count, a thread that finds the section held tries again that many times before
  // it sleeps: for sections held for a few instructions by threads on other cores, where going
  // to sleep and being woken costs far more than the wait.
  explicit CriticalSection(int spinCount) : m_spinCount(spinCount) {}
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void Enter() ACQUIRE() {
    for (int spin = 0; spin < m_spinCount; ++spin) {
      if (m_mutex.try_lock()) return;
      CpuRelax();
    }
    m_mutex.lock();
  }
  bool TryEnter() TRY_ACQUIRE(true) { return m_mutex.try_lock(); }
  void Leave() RELEASE() { m_mutex.unlock(); }

  // BasicLockable, so std::lock_guard and std::unique_lock work too.
  void lock() ACQUIRE() { Enter(); }
  bool try_lock() TRY_ACQUIRE(true) { return TryEnter(); }
  void unlock() RELEASE() { Leave(); }

 private:
  std::recursive_mutex m_mutex;
  const int m_spinCount = 0;
};

// Holds a critical section for the lifetime of a scope.
class SCOPED_CAPABILITY ScopedLock {
 public:
  explicit ScopedLock(CriticalSection& section) ACQUIRE(section) : m_section(section) { m_section.Enter(); }
  ~ScopedLock() RELEASE() { m_section.Leave(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  CriticalSection& m_section;
};

}  // namespace platform
