#include "cdrecord/device_library_gate.h"

#include <algorithm>
#include <chrono>

#include "platform/message_queue.h"
#include "platform/qt_message_pump.h"
#include "platform/thread.h"
#include "platform/window_messages.h"

namespace cdrecord {

CDeviceLibraryGate g_deviceLibraryGate(kDeviceLibraryWaitMs);

CDeviceLibraryGate::CDeviceLibraryGate(int64_t waitBoundMs) : m_waitBoundMs(waitBoundMs) {}

bool CDeviceLibraryGate::Enter(const void* user) {
  const uint64_t thread = platform::CurrentThreadId();
  // A window thread must go on answering its windows while it waits (the holder may be waiting
  // for one of them).
  const bool dispatching = platform::ThreadMessageQueue::ForThread(thread) != nullptr;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_waitBoundMs);
  platform::MutexLock lock(m_lock);
  for (;;) {
    if (m_depth == 0) {
      m_holder = user;
      m_holderThread = thread;
    }
    if (m_holder == user) {
      ++m_depth;
      return true;
    }
    if (m_holderThread == thread) return false;
    const int64_t left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    if (!dispatching) {
      m_released.WaitUntil(lock, deadline);
      continue;
    }
    // Listed before the lock goes, so that a release after it posts the wake, which ends the
    // wait at once even when it comes before the wait begins.
    m_dispatchingWaiters.push_back(thread);
    lock.Unlock();
    platform::WaitAndPumpMessages(left);
    lock.Lock();
    m_dispatchingWaiters.erase(std::find(m_dispatchingWaiters.begin(), m_dispatchingWaiters.end(), thread));
  }
}

void CDeviceLibraryGate::Leave(const void* user) {
  platform::MutexLock lock(m_lock);
  // A leave without its enter would let a second user in under the first.
  if (m_depth == 0 || m_holder != user) return;
  if (--m_depth > 0) return;
  m_holder = nullptr;
  m_holderThread = 0;
  m_released.NotifyAll();
  for (const uint64_t waiter : m_dispatchingWaiters) platform::PostThreadMessage(waiter, platform::WM_NULL, 0, 0);
}

bool CDeviceLibraryGate::IsHeldBy(const void* user) const {
  platform::MutexLock lock(m_lock);
  return m_depth > 0 && m_holder == user;
}

bool CDeviceLibraryGate::IsHeldOnThread(uint64_t thread) const {
  platform::MutexLock lock(m_lock);
  return m_depth > 0 && m_holderThread == thread;
}

bool DeviceLibraryInUseOnThisThread() { return g_deviceLibraryGate.IsHeldOnThread(platform::CurrentThreadId()); }

}  // namespace cdrecord
