#include "platform/event.h"

#include <chrono>
#include <map>

namespace platform {

Event::Event(bool manualReset, bool initialState) : m_manualReset(manualReset), m_signaled(initialState) {}

void Event::Set() {
  // Notified under the lock: a waiter that returns may destroy the event at once, which must
  // not happen while this call still touches it.
  MutexLock guard(m_mutex);
  m_signaled = true;
  if (m_manualReset)
    m_changed.NotifyAll();
  else
    m_changed.NotifyOne();
}

void Event::Reset() {
  MutexLock guard(m_mutex);
  m_signaled = false;
}

WaitResult Event::Wait(int64_t timeoutMs) {
  MutexLock guard(m_mutex);
  const auto deadline = ConditionVariable::Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!m_signaled) {
    if (timeoutMs < 0)
      m_changed.Wait(guard);
    else if (!m_changed.WaitUntil(guard, deadline) && !m_signaled)
      return WaitResult::Timeout;
  }
  if (!m_manualReset) m_signaled = false;
  return WaitResult::Signaled;
}

std::shared_ptr<Event> Event::OpenNamed(const std::string& name, bool manualReset, bool initialState) {
  // Entries live as long as someone holds the event; an expired one is replaced.
  static Mutex registryLock;
  static std::map<std::string, std::weak_ptr<Event>> registry GUARDED_BY(registryLock);
  MutexLock guard(registryLock);
  auto& slot = registry[name];
  if (auto existing = slot.lock()) return existing;
  auto created = std::make_shared<Event>(manualReset, initialState);
  slot = created;
  return created;
}

}  // namespace platform
