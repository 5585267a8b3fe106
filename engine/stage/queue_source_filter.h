#pragma once
// The first filter of every decoding graph: hands on the compressed bytes that a source element
// wrote into the decoder stage's input, a ring buffer or a block queue. A pull that finds no
// data waits until data or end of data arrives, or until its waiter gives up (the stage stops).
//
// Threads: pulled by the decode thread only; Wake is called by the thread that writes the input.
#include <cstdint>

#include "engine/stream_adapter.h"

namespace engine {

class CBlockQueue;
class CRingBuffer;

// What a waiting pull sleeps on: the decoder stage's decode thread.
class IInputWaiter {
 public:
  virtual ~IInputWaiter() = default;
  // Sleeps until WakeInput or until the waiter is abandoned.
  virtual void WaitForInput() = 0;
  virtual void WakeInput() = 0;
  // True once the pull should give up waiting (a stop was requested).
  virtual bool IsInputAbandoned() = 0;
};

class CQueueSourceFilter : public CStreamAdapter {
 public:
  // input is not owned; queue is the same object when the input is a block queue whose blocks
  // are packets to hand on whole, else null (a ring buffer, or a block queue read as bytes).
  CQueueSourceFilter(CRingBuffer* input, CBlockQueue* queue);

  // The waiter of pulls that find no data; null makes such pulls fail at once.
  void SetWaiter(IInputWaiter* waiter) { m_waiter = waiter; }
  // Wakes a waiting pull.
  void Wake();

  QVfiltErr Query(void*) override { return QVFILT_OK; }
  uint32_t ChunkSize() override;
  // QVFILT_FRAMING when the block queue has data but no block; QVFILT_WRONG_STATE when a wait
  // is abandoned.
  QVfiltErr PullChunk(uint32_t pin, CMediaBuffer** buffer) override;
  // Input bytes handed on since the filter was made.
  uint64_t BytesDelivered() const { return m_bytesDelivered; }

 private:
  // One attempt; *again when the caller must wait and retry.
  QVfiltErr TryPull(CMediaBuffer** buffer, bool* again);
  QVfiltErr TakeWholeBlock(bool ended, CMediaBuffer** buffer, bool* again);
  QVfiltErr FillBuffer(CMediaBuffer* buffer, bool* again);
  QVfiltErr Wait();

  CRingBuffer* const m_input;
  CBlockQueue* const m_queue;
  IInputWaiter* m_waiter = nullptr;
  uint64_t m_bytesDelivered = 0;
};

}  // namespace engine
