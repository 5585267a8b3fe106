#pragma once
// The byte buffer between two media elements: one producer writes, one consumer reads, each
// possibly on its own thread. Both sides work by reservation: ask for a contiguous span, fill
// or use it in place, then commit it. A read reservation may stay open for a long time (the
// renderer lends spans to the wave device) while further reads are reserved behind it; commits
// release bytes in order from the oldest unreleased byte.
//
// Notifications: the producer's OnBufferFull after a refused ReserveWrite and the consumer's
// notification of SetEndOfData run inside the lock; every other notification runs after the
// lock is released, on the committing thread. A notification raised while the same one is
// being delivered (by the listener itself or by another thread) is folded into the running
// delivery, which calls the listener once more per folded notification: never recursively.
//
// Threads: ReserveWrite/CommitWrite/SetEndOfData on the producer's thread, ReserveRead/
// CommitRead/CancelRead on the consumer's; the queries, Reset and DetachListeners on any.
// The buffer does not own its listeners; the lock is recursive, so a listener may call back.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/critical_section.h"

namespace engine {

class CMediaElement;

class CRingBuffer {
 public:
  // Room for capacity bytes (the area is two bytes larger). When the allocation fails every
  // reservation fails and the queries report from an area of size 0.
  CRingBuffer(size_t capacity, CMediaElement* producer, CMediaElement* consumer);
  virtual ~CRingBuffer();
  CRingBuffer(const CRingBuffer&) = delete;
  CRingBuffer& operator=(const CRingBuffer&) = delete;

  // n writable bytes, or null. Null at once (without telling anyone) while an earlier write is
  // reserved; null and the producer's OnBufferFull when there is no room.
  virtual uint8_t* ReserveWrite(size_t n);
  // n readable bytes, or null. A span that wraps round the area is copied into a side buffer,
  // valid until it is committed.
  virtual uint8_t* ReserveRead(size_t n);
  // Publishes n bytes of the reserved write (at most the reserved size).
  virtual void CommitWrite(size_t n);
  // Releases n bytes from the oldest unreleased byte (at most the bytes reserved for reading).
  virtual void CommitRead(size_t n);
  // Returns the latest read reservation.
  virtual void CancelRead();
  virtual size_t GetReadable();
  virtual size_t GetWritable();
  virtual size_t GetContiguousReadable();
  virtual size_t GetContiguousWritable();
  virtual size_t GetFree();
  // Empties the buffer and clears end of data; a media object resets when it stops or seeks.
  virtual void Reset();
  // Set by the producer after its last byte; the consumer is told OnDataAvailable when bytes
  // are left, else OnDrained.
  virtual void SetEndOfData(bool flag);

  size_t GetCapacity() const { return m_allocated >= 2 ? m_allocated - 2 : 0; }
  bool IsEndOfData() const { return m_endOfData.load(); }
  // Forgets producer and consumer.
  void DetachListeners();
  // Forgets whichever role the element holds.
  void DetachListener(const CMediaElement* element);

 protected:
  // Constructor of a buffer that keeps no byte area of its own (the block queue).
  struct NoArea {};
  CRingBuffer(NoArea, size_t capacity, CMediaElement* producer, CMediaElement* consumer);

  // The folding delivery loops. False when the notification was folded into a running one.
  bool DeliverDataAvailable();
  bool DeliverSpaceAvailable();
  static bool Deliver(std::atomic<int>& count, std::atomic<CMediaElement*>& listener, void (CMediaElement::*notify)());
  void TellBufferFull();
  void TellEndOfData(bool dataLeft);
  void TellDrained();
  // Makes the side buffer at least n bytes; false when memory runs out.
  bool GrowSideBuffer(size_t n);

  // The members are grouped by the thread that writes them, each group on cache lines of its
  // own: a line written by one side and read or written by the other moves between cores on
  // every access, and each commit would pay for that more than once.
  static constexpr size_t kCacheLine = 64;

  // Set at construction, or rarely written.
  size_t m_allocated = 0;
  std::atomic<CMediaElement*> m_producer;
  std::atomic<CMediaElement*> m_consumer;
  std::atomic<bool> m_endOfData{false};
  // The lock is held for a few instructions at a time, mostly by threads on two cores: a side
  // that finds it held tries again for some microseconds before it sleeps, since being put to
  // sleep and woken costs far more than the wait.
  static constexpr int kLockSpins = 1000;

  // Guarded by m_lock (with the positions below, which both sides need on every call).
  alignas(kCacheLine) platform::CriticalSection m_lock{kLockSpins};
  int m_openReads = 0;
  size_t m_writeSize = 0;  // size of the write reservation
  std::unique_ptr<uint8_t[]> m_side;
  size_t m_sideSize = 0;

 private:
  // Guarded by m_lock, on the lock's lines; the area itself is set at construction.
  std::unique_ptr<uint8_t[]> m_data;
  size_t m_read = 0;       // R: next read reservation
  size_t m_savedRead = 0;  // R before the latest read reservation
  size_t m_commit = 0;     // K: oldest byte not released by the consumer
  size_t m_write = 0;      // W: next write reservation
  size_t m_wrapEnd = 0;    // E: end of valid data at the top when the writer has wrapped

 protected:
  // Written by the producer's thread: its reservation mark and its deliveries to the consumer.
  alignas(kCacheLine) std::atomic<bool> m_writeReserved{false};
  std::atomic<int> m_consumerNotify{0};
  // Written by the consumer's thread: its deliveries to the producer.
  alignas(kCacheLine) std::atomic<int> m_producerNotify{0};

 private:
  void ResetPositions();
  void RestartIfIdleLocked(bool writerIsCaller);
  void NormalizeLocked();
  size_t ReadableLocked() const;
  // Bytes reserved for reading and not yet released.
  size_t UnreleasedLocked() const;
  // Bytes written and not yet released.
  size_t StoredLocked() const;
};

}  // namespace engine
