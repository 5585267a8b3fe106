#pragma once
// The ring-buffer interface over a list of blocks instead of one byte area: a write
// reservation of n bytes gets a fresh block of exactly n bytes, reads run across block
// boundaries (a span that crosses one is copied into a side copy of its own, kept until that
// span is committed or cancelled, since a consumer may hold several spans), a packet receiver may
// append whole blocks and a consumer may take whole blocks. It holds up to its size + 2 bytes.
//
// Threads and notifications as for CRingBuffer (SetEndOfData and TakeBlock notify after the
// lock, DetachListeners waits for deliveries of other threads): the network side appends or writes, the
// decode thread reads. A consumer keeps one read reservation open at a time (reserve, then
// commit or cancel) and either reads or takes blocks, not both.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "engine/queue_block.h"
#include "engine/ring_buffer.h"

namespace engine {

class CBlockQueue : public CRingBuffer {
 public:
  CBlockQueue(size_t size, CMediaElement* producer, CMediaElement* consumer);
  ~CBlockQueue() override;

  uint8_t* ReserveWrite(size_t n) override;
  // Granted when at least n bytes are queued and not reserved.
  uint8_t* ReserveRead(size_t n) override;
  void CommitWrite(size_t n) override;
  void CommitRead(size_t n) override;
  void CancelRead() override;
  size_t GetReadable() override;
  size_t GetWritable() override;
  size_t GetContiguousReadable() override;
  size_t GetContiguousWritable() override;
  size_t GetFree() override;
  void Reset() override;
  // The consumer is told OnDataAvailable when unreserved bytes are left, OnDrained when nothing
  // is left at all (a reserved span still to be committed drains on its commit).
  void SetEndOfData(bool flag) override;
  bool IsDrained() override;

  // Links the block at the tail; the queue takes over the caller's reference. The producer is
  // told OnBufferFull when the queue is now full.
  void AppendBlock(std::shared_ptr<CQueueBlock> block);
  // The head block with its reference, or null: when the queue is empty, while a read is open,
  // or while another TakeBlock runs. The last block taken after end of data carries the
  // end-of-stream flag.
  std::shared_ptr<CQueueBlock> TakeBlock();
  // The largest block length appended so far.
  size_t GetLargestBlock();
  // The blocks linked, read or not: a producer that cannot be held back bounds its backlog by
  // them as well as by bytes, since every block costs more than its bytes.
  size_t GetBlockCount();

 private:
  size_t FreeLocked() const REQUIRES(m_lock);
  size_t ContiguousReadableLocked() REQUIRES(m_lock);
  // Moves the read position past blocks that are used up, up to the last block.
  void SkipUsedBlocksLocked() REQUIRES(m_lock);
  // Unlinks the head block, keeping the read positions on the blocks they point into.
  void PopHeadLocked() REQUIRES(m_lock);
  bool IsEmptyLocked() const REQUIRES(m_lock) { return m_queued == 0; }

  // The copy handed out for a span that crosses blocks, kept until the span is released: the
  // span ends at that many bytes reserved in all.
  struct SideCopy {
    uint64_t end;
    std::unique_ptr<uint8_t[]> data;
  };

  // Guarded by m_lock.
  std::deque<std::shared_ptr<CQueueBlock>> m_blocks GUARDED_BY(m_lock);
  std::shared_ptr<CQueueBlock> m_writeBlock GUARDED_BY(m_lock);
  // The block a writer was filling when Reset came; freed by that writer's commit.
  std::shared_ptr<CQueueBlock> m_abandonedWrite GUARDED_BY(m_lock);
  size_t m_readIndex GUARDED_BY(m_lock) = 0;  // into m_blocks
  size_t m_readOffset GUARDED_BY(m_lock) = 0;
  size_t m_savedIndex GUARDED_BY(m_lock) = 0;
  size_t m_savedOffset GUARDED_BY(m_lock) = 0;
  size_t m_lastReservation GUARDED_BY(m_lock) = 0;
  size_t m_commitOffset GUARDED_BY(m_lock) = 0;  // bytes of the head block already released
  size_t m_queued GUARDED_BY(m_lock) = 0;        // bytes in the list not yet released, reserved ones included
  size_t m_reserved GUARDED_BY(m_lock) = 0;      // bytes reserved for reading and not yet released
  size_t m_largest GUARDED_BY(m_lock) = 0;
  std::deque<SideCopy> m_sideCopies GUARDED_BY(m_lock);
  uint64_t m_reservedTotal GUARDED_BY(m_lock) = 0;   // bytes ever reserved for reading, less cancels
  uint64_t m_releasedTotal GUARDED_BY(m_lock) = 0;   // bytes ever committed
};

}  // namespace engine
