/*
 * A mutex-guarded FIFO of wave messages: Post appends and wakes one waiter, Get blocks for a
 * message, the deadline or Shut, and Shut wakes every waiter.
 */
#include "platform/wave_message_queue.h"

#include <chrono>

namespace platform {

void WaveMessageQueue::Post(const WaveMessage& message) {
  {
    MutexLock guard(m_mutex);
    m_messages.push_back(message);
  }
  m_posted.NotifyOne();
}

bool WaveMessageQueue::Get(WaveMessage& message, int64_t timeoutMs) {
  MutexLock guard(m_mutex);
  const auto deadline = ConditionVariable::Clock::now() + std::chrono::milliseconds(timeoutMs);
  // Loops so a wake with nothing queued waits again; once shut, waiting stops but queued messages
  // are still handed out.
  while (m_messages.empty() && !m_shut) {
    if (timeoutMs < 0)
      m_posted.Wait(guard);
    else if (!m_posted.WaitUntil(guard, deadline))
      break;
  }
  if (m_messages.empty()) return false;
  message = m_messages.front();
  m_messages.pop_front();
  return true;
}

void WaveMessageQueue::Shut() {
  {
    MutexLock guard(m_mutex);
    m_shut = true;
  }
  m_posted.NotifyAll();
}

bool WaveMessageQueue::IsShut() const {
  MutexLock guard(m_mutex);
  return m_shut;
}

}  // namespace platform
