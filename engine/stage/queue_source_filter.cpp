/*
 * Feeds the decode graph with compressed input. PullChunk retries TryPull, and whenever a try
 * finds no data it sleeps in Wait on the IInputWaiter, until a try gives a result or the waiter
 * abandons the wait. TryPull fills a caller's buffer through FillBuffer, hands on one whole block
 * from the queue through TakeWholeBlock, or copies everything readable in the ring into a new
 * buffer. End of stream is marked only once the input reports end of data and the pull has taken
 * all that was readable. ChunkSize steers CStreamAdapter::Fill between these paths.
 */
#include "engine/stage/queue_source_filter.h"

#include <algorithm>
#include <cstring>

#include "engine/block_queue.h"
#include "engine/ring_buffer.h"

namespace engine {

namespace {

// A block that carries one network packet gives its buffer the packet's start time and
// sequence number, which the packet scheduler watches for lost packets.
void CopyPacketTiming(const CQueueBlock& block, CMediaBuffer* buffer) {
  if (!block.HasPacketTiming() || block.GetSampleRate() == 0) return;
  buffer->SetStartTime(CRationalTime(block.GetSampleRate(), static_cast<int32_t>(block.GetTimestamp())));
  buffer->SetSequenceNumber(block.GetSequenceNumber());
}

}  // namespace


// false: the adapter does not pad the last buffer, but FillBuffer zeroes the unused tail itself
// when the input has ended.
CQueueSourceFilter::CQueueSourceFilter(CRingBuffer* input, CBlockQueue* queue)
    : CStreamAdapter(false), m_input(input), m_queue(queue) {}

void CQueueSourceFilter::Wake() {
  if (m_waiter != nullptr) m_waiter->WakeInput();
}

uint32_t CQueueSourceFilter::ChunkSize() {
  // The largest block comes first, so that CStreamAdapter::Fill pulls without a buffer whenever a
  // block could exceed the space left, rather than let FillBuffer cut it. For example, with a
  // largest block of 1500 and 1024 bytes free, the pull goes without a buffer.
  if (m_queue != nullptr && m_queue->GetLargestBlock() != 0)
    return static_cast<uint32_t>(std::min<size_t>(m_queue->GetLargestBlock(), UINT32_MAX));
  const size_t readable = m_input != nullptr ? m_input->GetReadable() : 0;
  if (readable != 0) return static_cast<uint32_t>(std::min<size_t>(readable, UINT32_MAX));
  // Nothing is readable yet, so 2048 only guides the adapter's choice of path.
  return 2048;
}

QVfiltErr CQueueSourceFilter::PullChunk(uint32_t, CMediaBuffer** buffer) {
  if (m_input == nullptr) return QVFILT_WRONG_STATE;
  for (;;) {
    bool again = false;
    const QVfiltErr error = TryPull(buffer, &again);
    if (!again) {
      // Only bytes actually handed on are counted; a failed try or a retry adds nothing.
      if (error == QVFILT_OK && *buffer != nullptr) m_bytesDelivered += (*buffer)->GetLength();
      return error;
    }
    // A missing waiter or an abandoned wait ends the whole pull with QVFILT_WRONG_STATE.
    if (const QVfiltErr waited = Wait(); waited != QVFILT_OK) return waited;
  }
}

QVfiltErr CQueueSourceFilter::Wait() {
  if (m_waiter == nullptr || m_waiter->IsInputAbandoned()) return QVFILT_WRONG_STATE;
  m_waiter->WaitForInput();
  // This is checked again after waking, because a stop also wakes the waiter to make the pull give
  // up.
  return m_waiter->IsInputAbandoned() ? QVFILT_WRONG_STATE : QVFILT_OK;
}

QVfiltErr CQueueSourceFilter::TryPull(CMediaBuffer** buffer, bool* again) {
  // End of data first: once it is set, the readable count is final.
  const bool ended = m_input->IsEndOfData();
  const size_t readable = m_input->GetReadable();
  if (*buffer != nullptr) return FillBuffer(*buffer, again);
  if (readable == 0 && !ended) {
    *again = true;
    return QVFILT_OK;
  }
  // In packet mode each try takes exactly one block, even when more are readable.
  if (m_queue != nullptr) return TakeWholeBlock(ended, buffer, again);

  if (readable > UINT32_MAX) return QVFILT_NO_MEMORY;
  QVfiltErr error = QVFILT_OK;
  // readable can be 0 here only after the input has ended, and the result is then an empty
  // end-of-stream buffer.
  CMediaBuffer* out = CMediaBuffer::New(static_cast<uint32_t>(readable), nullptr, &error);
  if (out == nullptr) return error;
  if (readable > 0) {
    const uint8_t* span = m_input->ReserveRead(readable);
    // Without a span the new buffer is dropped, and the pull waits and retries from the start.
    if (span == nullptr) {
      CMediaBuffer::Release(out);
      *again = true;
      return QVFILT_OK;
    }
    std::memcpy(out->GetData(), span, readable);
    m_input->CommitRead(readable);
  }
  out->SetLength(static_cast<uint32_t>(readable));
  // ended was read before readable, so when it is set the bytes just taken are the last ones.
  out->SetEndOfStream(ended);
  *buffer = out;
  return QVFILT_OK;
}

QVfiltErr CQueueSourceFilter::TakeWholeBlock(bool ended, CMediaBuffer** buffer, bool* again) {
  std::shared_ptr<CQueueBlock> block = m_queue->TakeBlock();
  if (block == nullptr && !ended) return QVFILT_FRAMING;
  // An ended queue with no block left still yields a buffer, empty and marked end of stream.
  const size_t length = block != nullptr ? block->GetLength() : 0;
  if (length > UINT32_MAX) return QVFILT_NO_MEMORY;
  QVfiltErr error = QVFILT_OK;
  CMediaBuffer* out = CMediaBuffer::New(static_cast<uint32_t>(length), nullptr, &error);
  if (out == nullptr) return error;
  if (length > 0) std::memcpy(out->GetData(), block->GetData(), length);
  out->SetLength(static_cast<uint32_t>(length));
  out->SetEndOfStream(block == nullptr || block->IsEndOfStream());
  if (block != nullptr) CopyPacketTiming(*block, out);
  *buffer = out;
  *again = false;
  return QVFILT_OK;
}

QVfiltErr CQueueSourceFilter::FillBuffer(CMediaBuffer* buffer, bool* again) {
  const bool ended = m_input->IsEndOfData();
  const size_t readable = m_input->GetReadable();
  const size_t capacity = buffer->GetCapacity();
  size_t want = 0;
  bool end = false;
  // For example, 3000 readable, capacity 2048 and ended: 2048 bytes are copied without the end
  // mark. The next pull sees 952 ≤ 2048, copies them, zeroes the other 1096 bytes and marks the
  // end.
  if (readable <= capacity && ended) {
    end = true;
    want = readable;
    std::memset(buffer->GetData() + want, 0, capacity - want);
  } else {
    want = std::min(readable, capacity);
  }
  if (want == 0 && !end) {
    *again = true;
    return QVFILT_OK;
  }
  if (m_queue != nullptr) {
    std::shared_ptr<CQueueBlock> block = m_queue->TakeBlock();
    if (block == nullptr) {
      if (!ended) return QVFILT_FRAMING;
      buffer->SetLength(0);
      buffer->SetEndOfStream(true);
      return QVFILT_OK;
    }
    // A block longer than the buffer loses its tail: blocks are packets, never split.
    const size_t n = std::min(want, block->GetLength());
    std::memcpy(buffer->GetData(), block->GetData(), n);
    buffer->SetLength(static_cast<uint32_t>(n));
    // The end is marked only when this block held everything that was readable after the input
    // ended.
    buffer->SetEndOfStream(n == readable && ended);
    CopyPacketTiming(*block, buffer);
    return QVFILT_OK;
  }
  if (want > 0) {
    const uint8_t* span = m_input->ReserveRead(want);
    // A missing span leaves the buffer as it was and makes the pull wait and retry.
    if (span == nullptr) {
      *again = true;
      return QVFILT_OK;
    }
    std::memcpy(buffer->GetData(), span, want);
    m_input->CommitRead(want);
  }
  buffer->SetLength(static_cast<uint32_t>(want));
  buffer->SetEndOfStream(end);
  return QVFILT_OK;
}

}  // namespace engine
