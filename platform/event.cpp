#include "platform/event.h"

#include <chrono>
#include <map>

namespace platform {

Event::Event(bool manualReset, bool initialState) : m_manualReset(manualReset), m_signaled(initialState) {}

void Event::Set() {
  // Notified under the lock: a waiter that returns may destroy the event at once, which must
  // not happen while this call still touches it.
  std::lock_guard<std::mutex> guard(m_mutex);
  m_signaled = true;
  if (m_manualReset)
    m_changed.notify_all();
  else
    m_changed.notify_one();
}

void Event::Reset() {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_signaled = false;
}

WaitResult Event::Wait(int64_t timeoutMs) {
  std::unique_lock<std::mutex> guard(m_mutex);
  auto ready = [this] { return m_signaled; };
  if (timeoutMs < 0) {
    m_changed.wait(guard, ready);
  } else if (!m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), ready)) {
    return WaitResult::Timeout;
  }
  if (!m_manualReset) m_signaled = false;
  return WaitResult::Signaled;
}

std::shared_ptr<Event> Event::OpenNamed(const std::string& name, bool manualReset, bool initialState) {
  // Entries live as long as someone holds the event; an expired one is replaced.
  static std::mutex registryLock;
  static std::map<std::string, std::weak_ptr<Event>> registry;
  std::lock_guard<std::mutex> guard(registryLock);
  auto& slot = registry[name];
  if (auto existing = slot.lock()) return existing;
  auto created = std::make_shared<Event>(manualReset, initialState);
  slot = created;
  return created;
}

}  // namespace platform
