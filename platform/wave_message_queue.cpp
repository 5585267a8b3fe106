#include "platform/wave_message_queue.h"

#include <chrono>

namespace platform {

void WaveMessageQueue::Post(const WaveMessage& message) {
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_messages.push_back(message);
  }
  m_posted.notify_one();
}

bool WaveMessageQueue::Get(WaveMessage& message, int64_t timeoutMs) {
  std::unique_lock<std::mutex> guard(m_mutex);
  auto ready = [this] { return !m_messages.empty() || m_shut; };
  if (timeoutMs < 0)
    m_posted.wait(guard, ready);
  else if (!m_posted.wait_for(guard, std::chrono::milliseconds(timeoutMs), ready))
    return false;
  if (m_messages.empty()) return false;
  message = m_messages.front();
  m_messages.pop_front();
  return true;
}

void WaveMessageQueue::Shut() {
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_shut = true;
  }
  m_posted.notify_all();
}

bool WaveMessageQueue::IsShut() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_shut;
}

}  // namespace platform
