#pragma once
// CDeviceLibraryGate: the device library drives one device object for the whole process, and
// its members may be called by one thread at a time. Every recorder over the library passes
// this gate, held by one user (a recorder) at a time: for one call, or for a whole recording,
// speed test or disc close, so that nothing re-initialises or re-selects the device under a
// write. The user that holds it enters again freely, from any thread (its nested calls, its
// write thread).
//
// Another user is refused at once on the holder's own thread: it was reached from a message
// the holder's dispatching wait ran, and waiting would wait for its own caller. On another
// thread it waits for the gate, dispatching the thread's messages when the thread has a message
// queue, at most the gate's bound, and is refused after it. A refused user fails the way a
// device that does not answer fails, and says nothing of its own.
//
// Threads: any thread; the gate's state is guarded by its lock, and a waiting thread holds no
// lock while it dispatches.
#include <cstdint>
#include <vector>

#include "platform/mutex.h"
#include "platform/thread_annotations.h"

namespace cdrecord {

// How long a user waits for another thread's user to let the device library go.
inline constexpr int64_t kDeviceLibraryWaitMs = 10000;

class CAPABILITY("device library") CDeviceLibraryGate {
 public:
  explicit CDeviceLibraryGate(int64_t waitBoundMs);
  CDeviceLibraryGate(const CDeviceLibraryGate&) = delete;
  CDeviceLibraryGate& operator=(const CDeviceLibraryGate&) = delete;

  // True when user holds the gate now (once more when it held it already); false when refused.
  bool Enter(const void* user) EXCLUDES(m_lock);
  // Ends one Enter of user; the last lets the next user in.
  void Leave(const void* user) EXCLUDES(m_lock);
  bool IsHeldBy(const void* user) const EXCLUDES(m_lock);
  // Whether a user holds the gate from thread (its outermost Enter came from there).
  bool IsHeldOnThread(uint64_t thread) const EXCLUDES(m_lock);

 private:
  // Set at construction.
  const int64_t m_waitBoundMs;
  mutable platform::Mutex m_lock;
  platform::ConditionVariable m_released;
  const void* m_holder GUARDED_BY(m_lock) = nullptr;
  // The thread of the holder's outermost Enter.
  uint64_t m_holderThread GUARDED_BY(m_lock) = 0;
  int m_depth GUARDED_BY(m_lock) = 0;
  // Threads with a message queue that wait dispatching: a release posts to each to wake it.
  std::vector<uint64_t> m_dispatchingWaiters GUARDED_BY(m_lock);
};

// The gate every recorder over the device library passes.
extern CDeviceLibraryGate g_deviceLibraryGate;

// Whether a recorder's operation is under way on the calling thread: what runs now was reached
// from the dispatching wait of that operation, which still uses its recorder and windows.
bool DeviceLibraryInUseOnThisThread();

// Holds gate for user for the lifetime of a scope, when it was granted: test the hold before
// using the device. (The analysis counts the gate as held in the scope either way; the test of
// the hold is what makes it so.)
class SCOPED_CAPABILITY CDeviceLibraryHold {
 public:
  CDeviceLibraryHold(CDeviceLibraryGate& gate, const void* user) ACQUIRE(gate)
      : m_gate(gate), m_user(user), m_granted(gate.Enter(user)) {}
  ~CDeviceLibraryHold() RELEASE() {
    if (m_granted) m_gate.Leave(m_user);
  }
  CDeviceLibraryHold(const CDeviceLibraryHold&) = delete;
  CDeviceLibraryHold& operator=(const CDeviceLibraryHold&) = delete;

  explicit operator bool() const { return m_granted; }

 private:
  CDeviceLibraryGate& m_gate;
  const void* const m_user;
  const bool m_granted;
};

}  // namespace cdrecord
