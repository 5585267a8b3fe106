#pragma once
// The message queue of a wave stream's callback thread: the stream posts WOM_OPEN, WOM_DONE
// (with the finished header) and WOM_CLOSE; the callback thread takes them in order.
#include <cstdint>
#include <deque>

#include "platform/mutex.h"
#include "platform/thread_annotations.h"

namespace platform {

class WaveOut;
struct WaveHeader;

enum class WaveMessageType { Open = 0x3BB, Close = 0x3BC, Done = 0x3BD };

struct WaveMessage {
  WaveMessageType type = WaveMessageType::Done;
  WaveOut* stream = nullptr;
  WaveHeader* header = nullptr;
};

class WaveMessageQueue {
 public:
  void Post(const WaveMessage& message);
  // Waits up to timeoutMs (negative: no limit) for a message. False on timeout or once the
  // queue has been shut and drained.
  bool Get(WaveMessage& message, int64_t timeoutMs);
  // Wakes every waiter; Get returns false once the queue is empty.
  void Shut();
  bool IsShut() const;

 private:
  mutable Mutex m_mutex;
  ConditionVariable m_posted;
  std::deque<WaveMessage> m_messages GUARDED_BY(m_mutex);
  bool m_shut GUARDED_BY(m_mutex) = false;
};

}  // namespace platform
