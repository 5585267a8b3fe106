#pragma once
// A reader-writer lock: many readers at once, or one writer. Not re-entrant. Marked as a
// capability for Clang's thread-safety analysis, with scoped holders for either side.
#include <shared_mutex>

#include "platform/thread_annotations.h"

namespace platform {

class CAPABILITY("reader-writer lock") ReaderWriterLock {
 public:
  ReaderWriterLock() = default;
  ReaderWriterLock(const ReaderWriterLock&) = delete;
  ReaderWriterLock& operator=(const ReaderWriterLock&) = delete;

  void LockExclusive() ACQUIRE() { m_mutex.lock(); }
  void UnlockExclusive() RELEASE() { m_mutex.unlock(); }
  void LockShared() ACQUIRE_SHARED() { m_mutex.lock_shared(); }
  void UnlockShared() RELEASE_SHARED() { m_mutex.unlock_shared(); }

 private:
  std::shared_mutex m_mutex;
};

class SCOPED_CAPABILITY ExclusiveLock {
 public:
  explicit ExclusiveLock(ReaderWriterLock& lock) ACQUIRE(lock) : m_lock(lock) { m_lock.LockExclusive(); }
  ~ExclusiveLock() RELEASE() { m_lock.UnlockExclusive(); }
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

 private:
  ReaderWriterLock& m_lock;
};

class SCOPED_CAPABILITY SharedLock {
 public:
  explicit SharedLock(ReaderWriterLock& lock) ACQUIRE_SHARED(lock) : m_lock(lock) { m_lock.LockShared(); }
  ~SharedLock() RELEASE() { m_lock.UnlockShared(); }
  SharedLock(const SharedLock&) = delete;
  SharedLock& operator=(const SharedLock&) = delete;

 private:
  ReaderWriterLock& m_lock;
};

}  // namespace platform
