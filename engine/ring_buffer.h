#pragma once
// The byte buffer between two media elements: one producer writes, one consumer reads, each
// possibly on its own thread. Both sides work by reservation: ask for a contiguous span, fill
// or use it in place, then commit it. A read reservation may stay open for a long time (the
// renderer lends spans to the wave device) while further reads are reserved behind it; commits
// release bytes in order from the oldest unreleased byte.
//
// Notifications: the producer's OnBufferFull after a refused ReserveWrite runs inside the lock;
// every other notification, the consumer's of SetEndOfData included, runs after the lock is
// released, on the thread that made it (the producer's for SetEndOfData). A data-available or
// space-available notification raised while the same one is being delivered (by the listener
// itself or by another thread) is folded into the running delivery, which calls the listener
// once more per folded notification: never recursively.
//
// Threads: ReserveWrite/CommitWrite/SetEndOfData on the producer's thread, ReserveRead/
// CommitRead/CancelRead on the consumer's; the queries, Reset and DetachListeners on any.
// The buffer does not own its listeners; the lock is recursive, so a listener may call back.
// DetachListeners returns once no notification is being delivered on another thread, so the
// caller may then destroy the elements; it does not wait for a delivery of its own thread (a
// listener may detach from inside a notification), nor longer than kDetachWaitMs. The buffer
// itself is destroyed only once the threads that deliver its notifications have ended or
// are known to be elsewhere (joined, or stopped by their owner).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/critical_section.h"
#include "platform/event.h"
#include "platform/thread_annotations.h"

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
  // The elements told of this buffer's events, when a chain is linked after the buffer was
  // made; set while no data moves.
  void SetProducer(CMediaElement* producer) { m_producer.store(producer); }
  void SetConsumer(CMediaElement* consumer) { m_consumer.store(consumer); }
  bool IsEndOfData() const { return m_endOfData.load(); }
  // End of data is set and every byte has been released: what OnDrained tells.
  virtual bool IsDrained();
  // Forgets producer and consumer, then waits for deliveries running on other threads.
  void DetachListeners() EXCLUDES(m_lock);
  // Forgets whichever role the element holds, then waits as DetachListeners does.
  void DetachListener(const CMediaElement* element) EXCLUDES(m_lock);

  // True while the calling thread is inside a notification this buffer delivers: the buffer
  // must not be destroyed from there.
  bool IsDeliveringOnThisThread() const;
  // True while a detach waits for a delivery of another thread to end: until that delivery
  // returns, the detach cannot.
  bool IsDetachWaiting() const { return m_detachWaiting.load(); }

  // The longest DetachListeners waits for a delivery of another thread to end.
  static constexpr int64_t kDetachWaitMs = 5000;
  // The slice in which a detach looks at the count of running deliveries again.
  static constexpr int64_t kDeliveryPollMs = 2;

 protected:
  // Constructor of a buffer that keeps no byte area of its own (the block queue).
  struct NoArea {};
  CRingBuffer(NoArea, size_t capacity, CMediaElement* producer, CMediaElement* consumer);

  // The folding delivery loops. False when the notification was folded into a running one.
  bool DeliverDataAvailable();
  bool DeliverSpaceAvailable();
  bool Deliver(std::atomic<int>& count, std::atomic<CMediaElement*>& listener, void (CMediaElement::*notify)());
  // Calls the listener's notification, counted as a running delivery (see DetachListeners).
  void Notify(std::atomic<CMediaElement*>& listener, void (CMediaElement::*notify)());
  void TellBufferFull();
  // After the lock: OnDataAvailable (folded) when bytes are left, else OnDrained.
  void TellEndOfData(bool dataLeft) EXCLUDES(m_lock);
  void TellDrained();
  void TellSpaceAvailable();
  // Waits until no delivery runs on another thread (bounded by kDetachWaitMs).
  void WaitForDeliveries() EXCLUDES(m_lock);
  // Makes the side buffer at least n bytes; false when memory runs out.
  bool GrowSideBuffer(size_t n) REQUIRES(m_lock);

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
  int m_openReads GUARDED_BY(m_lock) = 0;
  size_t m_writeSize GUARDED_BY(m_lock) = 0;  // size of the write reservation
  std::unique_ptr<uint8_t[]> m_side GUARDED_BY(m_lock);
  size_t m_sideSize GUARDED_BY(m_lock) = 0;

 private:
  // Guarded by m_lock, on the lock's lines; the area itself is set at construction.
  std::unique_ptr<uint8_t[]> m_data;
  size_t m_read GUARDED_BY(m_lock) = 0;       // R: next read reservation
  size_t m_savedRead GUARDED_BY(m_lock) = 0;  // R before the latest read reservation
  size_t m_commit GUARDED_BY(m_lock) = 0;     // K: oldest byte not released by the consumer
  size_t m_write GUARDED_BY(m_lock) = 0;      // W: next write reservation
  size_t m_wrapEnd GUARDED_BY(m_lock) = 0;    // E: end of valid data at the top when the writer has wrapped

  // Deliveries running now, on any thread; DetachListeners waits for those of other threads.
  std::atomic<int> m_deliveries{0};
  std::atomic<bool> m_detachWaiting{false};
  platform::Event m_deliveriesEnded{true, false};

 protected:
  // Written by the producer's thread: its reservation mark and its deliveries to the consumer.
  alignas(kCacheLine) std::atomic<bool> m_writeReserved{false};
  std::atomic<int> m_consumerNotify{0};
  // Written by the consumer's thread: its deliveries to the producer.
  alignas(kCacheLine) std::atomic<int> m_producerNotify{0};

 private:
  void ResetPositions() REQUIRES(m_lock);
  void RestartIfIdleLocked(bool writerIsCaller) REQUIRES(m_lock);
  void NormalizeLocked() REQUIRES(m_lock);
  size_t ReadableLocked() const REQUIRES(m_lock);
  // Bytes reserved for reading and not yet released.
  size_t UnreleasedLocked() const REQUIRES(m_lock);
  // Bytes written and not yet released.
  size_t StoredLocked() const REQUIRES(m_lock);
};

}  // namespace engine
