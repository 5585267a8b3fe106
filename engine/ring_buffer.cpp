#include "engine/ring_buffer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "engine/media_element.h"

namespace engine {

namespace {

// Sizes computed from positions may come out negative near the ends of the area; they mean
// no room.
size_t AtLeastZero(ptrdiff_t value) { return value > 0 ? static_cast<size_t>(value) : 0; }

}  // namespace

CRingBuffer::CRingBuffer(size_t capacity, CMediaElement* producer, CMediaElement* consumer)
    : m_producer(producer), m_consumer(consumer) {
  if (capacity <= SIZE_MAX - 2) {
    m_data.reset(new (std::nothrow) uint8_t[capacity + 2]);
    if (m_data) m_allocated = capacity + 2;
  }
  Reset();
}

CRingBuffer::CRingBuffer(NoArea, size_t capacity, CMediaElement* producer, CMediaElement* consumer)
    : m_allocated(capacity <= SIZE_MAX - 2 ? capacity + 2 : 0), m_producer(producer), m_consumer(consumer) {}

CRingBuffer::~CRingBuffer() = default;

void CRingBuffer::ResetPositions() {
  m_read = m_savedRead = m_commit = m_write = 0;
  m_wrapEnd = m_allocated > 0 ? m_allocated - 1 : 0;
}

void CRingBuffer::Reset() {
  platform::ScopedLock lock(m_lock);
  ResetPositions();
  m_writeReserved = false;
  m_writeSize = 0;
  m_openReads = 0;
  m_endOfData = false;
  // The notify counts are left alone: a delivery loop that is running brings its count back
  // to 0 by itself, and clearing it under the loop would make it spin.
}

void CRingBuffer::RestartIfIdleLocked(bool writerIsCaller) {
  // An empty buffer with nothing lent out starts again at the bottom of the area, so that a
  // reservation of up to the whole capacity fits wherever the positions stood.
  if ((writerIsCaller || !m_writeReserved) && m_openReads == 0 && StoredLocked() == 0) ResetPositions();
}

void CRingBuffer::NormalizeLocked() {
  // A position that reached the wrap end while the writer has wrapped continues at 0; this
  // frees the top of the area for the writer and keeps spans that end at the wrap end in place.
  if (m_write < m_read && m_read == m_wrapEnd) m_read = 0;
  if (m_write < m_commit && m_commit == m_wrapEnd) m_commit = 0;
}

size_t CRingBuffer::ReadableLocked() const {
  if (m_write < m_read) return m_wrapEnd - m_read + m_write;
  return m_write - m_read;
}

size_t CRingBuffer::UnreleasedLocked() const {
  if (m_read >= m_commit) return m_read - m_commit;
  return m_wrapEnd - m_commit + m_read;
}

size_t CRingBuffer::StoredLocked() const {
  if (m_write >= m_commit) return m_write - m_commit;
  return m_wrapEnd - m_commit + m_write;
}

size_t CRingBuffer::GetReadable() {
  platform::ScopedLock lock(m_lock);
  return ReadableLocked();
}

size_t CRingBuffer::GetContiguousReadable() {
  platform::ScopedLock lock(m_lock);
  if (m_write < m_read) {
    size_t top = m_wrapEnd - m_read;
    return top != 0 ? top : m_write;
  }
  return m_write - m_read;
}

size_t CRingBuffer::GetFree() {
  platform::ScopedLock lock(m_lock);
  RestartIfIdleLocked(false);
  auto k = static_cast<ptrdiff_t>(m_commit), w = static_cast<ptrdiff_t>(m_write);
  auto a = static_cast<ptrdiff_t>(m_allocated);
  if (k > w) return AtLeastZero(k - w - 2);
  return AtLeastZero(a - 2 - w + k);
}

size_t CRingBuffer::GetWritable() {
  platform::ScopedLock lock(m_lock);
  RestartIfIdleLocked(false);
  auto k = static_cast<ptrdiff_t>(m_commit), w = static_cast<ptrdiff_t>(m_write);
  auto a = static_cast<ptrdiff_t>(m_allocated);
  if (k > w) return AtLeastZero(k - w - 2);
  return AtLeastZero(std::max(a - w - 2, k - 2));
}

size_t CRingBuffer::GetContiguousWritable() {
  platform::ScopedLock lock(m_lock);
  RestartIfIdleLocked(false);
  auto k = static_cast<ptrdiff_t>(m_commit), w = static_cast<ptrdiff_t>(m_write);
  auto a = static_cast<ptrdiff_t>(m_allocated);
  if (k > w) return AtLeastZero(k - w - 2);
  size_t top = AtLeastZero(a - w - 2);
  return top != 0 ? top : AtLeastZero(k - 2);
}

uint8_t* CRingBuffer::ReserveWrite(size_t n) {
  // Test and set in one step: of two threads that reserve at once, one is refused.
  if (m_writeReserved.exchange(true)) return nullptr;
  platform::ScopedLock lock(m_lock);
  RestartIfIdleLocked(true);
  uint8_t* granted = nullptr;
  if (m_data && n < m_allocated) {
    // Two bytes always stay free before the commit position, so that a full buffer never
    // looks empty.
    if (m_commit > m_write) {
      if (m_write + n + 1 < m_commit) granted = m_data.get() + m_write;
    } else if (m_write + n + 1 < m_allocated) {
      granted = m_data.get() + m_write;
    } else if (n + 1 < m_commit) {
      m_wrapEnd = m_write;
      m_write = 0;
      NormalizeLocked();
      granted = m_data.get();
    }
  }
  if (granted) {
    m_writeSize = n;
  } else {
    TellBufferFull();
    m_writeReserved = false;
  }
  return granted;
}

void CRingBuffer::CommitWrite(size_t n) {
  if (!m_writeReserved) return;
  {
    platform::ScopedLock lock(m_lock);
    n = std::min(n, m_writeSize);
    m_writeSize = 0;
    m_write += n;
    if (m_write > m_wrapEnd) m_wrapEnd = m_write;
    if (m_write >= m_allocated) m_write = 0;
  }
  m_writeReserved = false;
  if (n > 0) DeliverDataAvailable();
}

uint8_t* CRingBuffer::ReserveRead(size_t n) {
  platform::ScopedLock lock(m_lock);
  ++m_openReads;
  uint8_t* granted = nullptr;
  if (m_data) {
    NormalizeLocked();
    if (m_write < m_read) {
      size_t top = m_wrapEnd - m_read;
      if (n <= top) {
        granted = m_data.get() + m_read;
        m_savedRead = m_read;
        m_read += n;
      } else if (top + m_write >= n && GrowSideBuffer(n)) {
        // The span wraps: hand out a copy of the tail bytes followed by the head bytes.
        std::memcpy(m_side.get(), m_data.get() + m_read, top);
        std::memcpy(m_side.get() + top, m_data.get(), n - top);
        m_savedRead = m_read;
        m_read = n - top;
        granted = m_side.get();
      }
    } else if (m_write - m_read >= n) {
      granted = m_data.get() + m_read;
      m_savedRead = m_read;
      m_read += n;
    }
    NormalizeLocked();
  }
  if (!granted) --m_openReads;
  return granted;
}

void CRingBuffer::CancelRead() {
  platform::ScopedLock lock(m_lock);
  if (m_openReads <= 0) return;
  m_read = m_savedRead;
  --m_openReads;
  NormalizeLocked();
}

void CRingBuffer::CommitRead(size_t n) {
  {
    platform::ScopedLock lock(m_lock);
    if (m_openReads <= 0) return;
    // Releasing more than was reserved would hand unread bytes back to the writer.
    n = std::min(n, UnreleasedLocked());
    if (m_commit + n > m_wrapEnd)
      m_commit = n - (m_wrapEnd - m_commit);
    else
      m_commit += n;
    --m_openReads;
    NormalizeLocked();
  }
  if (n > 0 && !DeliverSpaceAvailable()) return;
  // Without end of data there is nothing to tell, and the lock need not be taken again; a
  // producer that sets it later tells the consumer itself.
  if (!m_endOfData) return;
  bool drained;
  {
    platform::ScopedLock lock(m_lock);
    drained = m_endOfData && StoredLocked() == 0;
  }
  if (drained) TellDrained();
}

bool CRingBuffer::IsDrained() {
  platform::ScopedLock lock(m_lock);
  return m_endOfData && StoredLocked() == 0;
}

void CRingBuffer::SetEndOfData(bool flag) {
  bool dataLeft;
  {
    platform::ScopedLock lock(m_lock);
    m_endOfData = flag;
    dataLeft = StoredLocked() != 0;
  }
  if (flag) TellEndOfData(dataLeft);
}

void CRingBuffer::DetachListeners() {
  {
    platform::ScopedLock lock(m_lock);
    m_producer = nullptr;
    m_consumer = nullptr;
  }
  WaitForDeliveries();
}

void CRingBuffer::DetachListener(const CMediaElement* element) {
  {
    platform::ScopedLock lock(m_lock);
    if (m_producer.load() == element) m_producer = nullptr;
    if (m_consumer.load() == element) m_consumer = nullptr;
  }
  WaitForDeliveries();
}

namespace {

// The deliveries running on this thread, innermost first: a detach from inside one of them
// must not wait for it.
struct DeliveryScope {
  const CRingBuffer* ring;
  DeliveryScope* outer;
};
thread_local DeliveryScope* t_deliveries = nullptr;

}  // namespace

void CRingBuffer::Notify(std::atomic<CMediaElement*>& listener, void (CMediaElement::*notify)()) {
  // Counted before the listener is read: a detach that clears the listener after this point
  // sees the count and waits.
  m_deliveries.fetch_add(1);
  DeliveryScope scope{this, t_deliveries};
  t_deliveries = &scope;
  if (CMediaElement* element = listener.load()) (element->*notify)();
  t_deliveries = scope.outer;
  // The decrement is this thread's last touch of the buffer: once the count drops, a detach may
  // free it. A waiting detach is woken before, and looks at the count again in short slices.
  if (m_detachWaiting.load()) m_deliveriesEnded.Set();
  m_deliveries.fetch_sub(1);
}

bool CRingBuffer::IsDeliveringOnThisThread() const {
  for (const DeliveryScope* s = t_deliveries; s != nullptr; s = s->outer)
    if (s->ring == this) return true;
  return false;
}

void CRingBuffer::WaitForDeliveries() {
  int own = 0;
  for (const DeliveryScope* s = t_deliveries; s != nullptr; s = s->outer) own += s->ring == this;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kDetachWaitMs);
  m_detachWaiting = true;
  while (m_deliveries.load() > own) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    m_deliveriesEnded.Reset();
    // The count is read again after the reset. A delivery sets the event just before its count
    // drops, so a wake can come early or be lost to the reset: the wait is sliced.
    if (m_deliveries.load() <= own) break;
    m_deliveriesEnded.Wait(std::min<int64_t>(left, kDeliveryPollMs));
  }
  m_detachWaiting = false;
}

bool CRingBuffer::DeliverDataAvailable() { return Deliver(m_consumerNotify, m_consumer, &CMediaElement::OnDataAvailable); }

bool CRingBuffer::DeliverSpaceAvailable() { return Deliver(m_producerNotify, m_producer, &CMediaElement::OnSpaceAvailable); }

bool CRingBuffer::Deliver(std::atomic<int>& count, std::atomic<CMediaElement*>& listener, void (CMediaElement::*notify)()) {
  if (count.fetch_add(1) != 0) return false;
  do {
    Notify(listener, notify);
  } while (count.fetch_sub(1) != 1);
  return true;
}

void CRingBuffer::TellBufferFull() { Notify(m_producer, &CMediaElement::OnBufferFull); }

void CRingBuffer::TellEndOfData(bool dataLeft) {
  if (dataLeft)
    DeliverDataAvailable();
  else
    TellDrained();
}

void CRingBuffer::TellDrained() { Notify(m_consumer, &CMediaElement::OnDrained); }

void CRingBuffer::TellSpaceAvailable() { Notify(m_producer, &CMediaElement::OnSpaceAvailable); }

bool CRingBuffer::GrowSideBuffer(size_t n) {
  if (m_sideSize >= n) return true;
  m_side.reset(new (std::nothrow) uint8_t[n]);
  m_sideSize = m_side ? n : 0;
  return m_side != nullptr;
}

}  // namespace engine
