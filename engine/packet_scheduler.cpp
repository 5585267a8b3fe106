/*
 * Turns compressed packets into decoded frames, one queue entry per frame. NextFrame retires the
 * entry just decoded and queues what follows it: the rest of the same packet, or the next packet,
 * after any silent or repeated entries that cover a gap. It then makes the new head current. The
 * decoder, pulled through input 1, reads that entry's bytes back through FeedDecoder, which
 * advances m_readOffset. That offset tells the next NextFrame whether bytes of the packet are
 * left.
 */
#include "engine/packet_scheduler.h"

#include <cstring>
#include <new>

namespace engine {

CPacketScheduler::~CPacketScheduler() { delete m_queue; }

QVfiltErr CPacketScheduler::Start() {
  m_current = nullptr;
  m_readOffset = 0;
  delete m_queue;
  m_queue = new (std::nothrow) CPacketQueue(false);
  return m_queue == nullptr ? QVFILT_NO_MEMORY : QVFILT_OK;
}

QVfiltErr CPacketScheduler::SetParams(const CSchedulerParams& params) {
  m_params = params;
  return Start();
}

QVfiltErr CPacketScheduler::Pull(uint32_t pin, CMediaBuffer** buffer) {
  return CatchFilterErrors([&]() -> QVfiltErr {
    if (m_params.m_passThrough) {
      // Pass-through crosses the pins: frames pulled on output 0 come straight from input 1 with
      // their time cleared, and the decoder's reads on output 1 get whole packets from input 0.
      if (pin == 0) {
        const QVfiltErr error = PullFromPin(1, buffer);
        if (error == QVFILT_OK && *buffer != nullptr) (*buffer)->SetStartTimeValid(false);
        return error;
      }
      if (pin == 1) return PullFromPin(0, buffer);
      return QVFILT_WRONG_STATE;
    }
    if (pin == 1) return FeedDecoder(*buffer);
    if (pin == 0) return NextFrame(buffer);
    return QVFILT_WRONG_STATE;
  });
}

QVfiltErr CPacketScheduler::FeedDecoder(CMediaBuffer* buffer) {
  if (buffer == nullptr || m_current == nullptr || m_current->view == nullptr) return QVFILT_WRONG_STATE;
  const CMediaBuffer* view = m_current->view;
  const uint32_t n = buffer->GetCapacity();
  // A read must fit in the bytes left of the view; a short one is refused rather than filled in
  // part, and both tests subtract from the length so nothing overflows.
  if (n > view->GetLength() || m_readOffset > view->GetLength() - n) return QVFILT_WRONG_STATE;
  if (n != 0) std::memcpy(buffer->GetData(), view->GetData() + m_readOffset, n);
  buffer->SetLength(n);
  buffer->SetEndOfStream(false);
  m_readOffset += n;
  return QVFILT_OK;
}

QVfiltErr CPacketScheduler::Push(CPacketRef* ref, QVfiltErr error) {
  // A null record means its factory failed; ForSilence reports no error, so NO_MEMORY stands in.
  if (ref == nullptr) return error != QVFILT_OK ? error : QVFILT_NO_MEMORY;
  if (!m_queue->PushBack(ref)) {
    delete ref;
    return QVFILT_NO_MEMORY;
  }
  return QVFILT_OK;
}

uint32_t CPacketScheduler::MissingFrames(const CRationalTime& d, const CRationalTime& frame,
                                         uint32_t maxFrames) {
  if (d.rate == 0 || frame.rate == 0 || frame.count <= 0 || d.count <= 0) return 0;
  // Count k >= 0 with 2d >= (2k + 1) F, that is 2 d.count frame.rate >= (2k + 1) frame.count d.rate.
  const __int128 num = static_cast<__int128>(2) * d.count * frame.rate;
  const __int128 den = static_cast<__int128>(frame.count) * d.rate;
  if (num < den) return 0;
  // This is floor(d / F + 1/2): a gap of 2.5 frames gives num = 5 den and (6 den) / (2 den) = 3,
  // and a gap of 3.4 frames gives 7.8 den / 2 den, truncated to 3.
  const __int128 g = (num + den) / (2 * den);
  return g > maxFrames ? maxFrames : static_cast<uint32_t>(g);
}

QVfiltErr CPacketScheduler::QueueNextPacket(CMediaBuffer** buffer, bool* ended) {
  *ended = false;
  CMediaBuffer* const currentPacket = m_current->packet;
  CMediaBuffer* next = nullptr;
  if (!currentPacket->IsEndOfStream()) {
    const QVfiltErr error = PullFromPin(0, &next);
    if (error != QVFILT_OK) {
      CMediaBuffer::Release(next);
      return error;
    }
    if (next == nullptr) return QVFILT_WRONG_STATE;
  }
  // The stream ends after a packet flagged end of stream, or when the next pull brings an empty
  // end-of-stream buffer; an empty end buffer then goes out in place of a frame, and the caller
  // leaves the queue as it is.
  if (currentPacket->IsEndOfStream() || (next->GetLength() == 0 && next->IsEndOfStream())) {
    CMediaBuffer::Release(next);
    QVfiltErr error = QVFILT_OK;
    CMediaBuffer* end = CMediaBuffer::New(0, nullptr, &error);
    if (end == nullptr) return error;
    end->SetEndOfStream(true);
    end->SetStartTimeValid(false);
    end->SetSequenceNumber(m_outputSequence++);
    *buffer = end;
    *ended = true;
    return QVFILT_OK;
  }

  uint32_t missing = 0;
  if (next->IsStartTimeValid() && next->GetSequenceNumber() != currentPacket->GetSequenceNumber() + 1) {
    if (!currentPacket->IsStartTimeValid() || m_decoder == nullptr) {
      CMediaBuffer::Release(next);
      return QVFILT_WRONG_STATE;
    }
    CRationalTime frame;
    m_decoder->FrameDuration(&frame);
    // One frame for the packet plus one for each remainder or repeat taken from it, so d is the
    // time between the end of those frames and the next packet's start.
    const CRationalTime decoded(frame.rate, static_cast<int32_t>((m_current->fragmentIndex + 1) * uint32_t(frame.count)));
    const CRationalTime d = CRationalTime::Subtract(
        CRationalTime::Subtract(next->GetStartTime(), currentPacket->GetStartTime()), decoded);
    const uint32_t maxFrames =
        frame.count > 0 ? static_cast<uint32_t>(uint64_t{kMaxGapSeconds} * frame.rate / uint32_t(frame.count)) : 0;
    missing = MissingFrames(d, frame, maxFrames > 0 ? maxFrames : 1);
  }

  QVfiltErr error = QVFILT_OK;
  // One missing frame is covered by decoding the current bytes again when the parameters ask for
  // it. Otherwise each missing frame gets a silent record, only the first flagged to take the
  // extra silence bytes, and the decoder is restarted.
  if (missing == 1 && m_params.m_repeatSingleGap) {
    CPacketRef* repeat = CPacketRef::ForRepeat(*m_current, &error);
    error = Push(repeat, error);
  } else if (missing >= 1) {
    for (uint32_t i = 0; i < missing && error == QVFILT_OK; ++i) error = Push(CPacketRef::ForSilence(i == 0), QVFILT_OK);
    if (error == QVFILT_OK && m_decoder != nullptr) error = m_decoder->Start();
  }
  if (error != QVFILT_OK) {
    CMediaBuffer::Release(next);
    return error;
  }
  CPacketRef* ref = CPacketRef::ForPacket(next, &error);
  return Push(ref, error);
}

QVfiltErr CPacketScheduler::NextFrame(CMediaBuffer** buffer) {
  if (m_queue == nullptr) return QVFILT_WRONG_STATE;
  bool first = false;
  if (m_current == nullptr) {
    CMediaBuffer* packet = nullptr;
    QVfiltErr error = PullFromPin(0, &packet);
    if (error != QVFILT_OK) {
      CMediaBuffer::Release(packet);
      return error;
    }
    if (packet == nullptr) return QVFILT_WRONG_STATE;
    CPacketRef* ref = CPacketRef::ForPacket(packet, &error);
    error = Push(ref, error);
    if (error != QVFILT_OK) return error;
    first = true;
  } else {
    // The current entry is finished when it was silent or a repeat, or when the decoder has read
    // its whole view; silent and repeated entries queue nothing, because what follows them was
    // queued with the gap.
    const bool taken = m_current->silence || m_current->repeat || m_readOffset >= m_current->view->GetLength();
    QVfiltErr error = QVFILT_OK;
    if (!taken) {
      CPacketRef* rest = CPacketRef::ForRemainder(*m_current, m_readOffset, &error);
      error = Push(rest, error);
    } else if (!m_current->silence && !m_current->repeat) {
      bool ended = false;
      error = QueueNextPacket(buffer, &ended);
      if (error == QVFILT_OK && ended) return QVFILT_OK;
    }
    if (error != QVFILT_OK) return error;
    // Popped only after the push, because ForRemainder and QueueNextPacket read m_current, which
    // is the head record.
    delete m_queue->PopFront();
  }
  m_current = m_queue->Front();
  m_readOffset = 0;
  if (m_current == nullptr) return QVFILT_WRONG_STATE;

  CMediaBuffer* frame = nullptr;
  if (m_current->silence) {
    // The sizes come from the last decoded frame, so silence before any decoded frame is an empty
    // buffer.
    const uint32_t size = m_frameBytes + (m_current->firstOfGap ? m_silenceExtra : 0);
    QVfiltErr error = QVFILT_OK;
    frame = CMediaBuffer::New(size, nullptr, &error);
    if (frame == nullptr) return error;
    if (size != 0) std::memset(frame->GetData(), 0, size);
    frame->SetLength(size);
  } else {
    const QVfiltErr error = PullFromPin(1, &frame);
    if (error != QVFILT_OK) {
      CMediaBuffer::Release(frame);
      return error;
    }
    if (frame == nullptr) return QVFILT_WRONG_STATE;
    if (m_decoder != nullptr) {
      m_frameBytes = m_decoder->FrameBytes();
      m_silenceExtra = m_decoder->SilenceBytes();
    }
  }
  if (first) {
    m_outputSequence = 0;
    // The first frame carries its packet's time, when the packet has one.
    if (m_current->packet->IsStartTimeValid()) frame->SetStartTime(m_current->packet->GetStartTime());
    else frame->SetStartTimeValid(false);
  } else {
    frame->SetStartTimeValid(false);
  }
  frame->SetSequenceNumber(m_outputSequence++);
  // FLAG_REPEATED is cleared first and then set only for a repeat record, so a flag already on the
  // buffer does not carry over.
  const uint8_t flags = static_cast<uint8_t>(frame->GetFlags() & ~CMediaBuffer::FLAG_REPEATED);
  frame->SetFlags(static_cast<uint8_t>(flags | (m_current->repeat ? CMediaBuffer::FLAG_REPEATED : 0)));
  *buffer = frame;
  return QVFILT_OK;
}

}  // namespace engine
