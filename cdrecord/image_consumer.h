#pragma once
// The consumer end of the ring between the image reader and the write thread: it only wakes the
// write thread when the reader has committed data or set the end of data, so that the write
// thread waits for a short ring instead of leaving with part of a chunk.
//
// Threads: the notifications arrive on the reader's thread (the write thread itself, inside its
// commits, or the thread that prepared the reader); WaitForData on the write thread.
#include <cstdint>

#include "engine/media_element.h"
#include "platform/event.h"

namespace cdrecord {

class CImageConsumer : public engine::CMediaElement {
 public:
  CImageConsumer() : CMediaElement(nullptr) {}
  void OnDataAvailable() override { m_changed.Set(); }
  void OnDrained() override { m_changed.Set(); }
  // Waits up to ms for a notification since the last wait; false when none came.
  bool WaitForData(int64_t ms) { return m_changed.Wait(ms) == platform::WaitResult::Signaled; }

 private:
  platform::Event m_changed{false, false};
};

}  // namespace cdrecord
