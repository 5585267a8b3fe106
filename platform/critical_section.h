#pragma once
// A recursive lock, as the design's critical sections are: the thread that holds it may enter
// again, and must leave as often as it entered.
#include <mutex>

#include "platform/cpu_relax.h"

namespace platform {

class CriticalSection {
 public:
  CriticalSection() = default;
  // With a spin count, a thread that finds the section held tries again that many times before
  // it sleeps: for sections held for a few instructions by threads on other cores, where going
  // to sleep and being woken costs far more than the wait.
  explicit CriticalSection(int spinCount) : m_spinCount(spinCount) {}
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void Enter() {
    for (int spin = 0; spin < m_spinCount; ++spin) {
      if (m_mutex.try_lock()) return;
      CpuRelax();
    }
    m_mutex.lock();
  }
  bool TryEnter() { return m_mutex.try_lock(); }
  void Leave() { m_mutex.unlock(); }

  // BasicLockable, so std::lock_guard and std::unique_lock work too.
  void lock() { Enter(); }
  bool try_lock() { return TryEnter(); }
  void unlock() { Leave(); }

 private:
  std::recursive_mutex m_mutex;
  const int m_spinCount = 0;
};

// Holds a critical section for the lifetime of a scope.
class ScopedLock {
 public:
  explicit ScopedLock(CriticalSection& section) : m_section(section) { m_section.Enter(); }
  ~ScopedLock() { m_section.Leave(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  CriticalSection& m_section;
};

}  // namespace platform
