/*
 * Keeps a byte stream as a list of separately allocated blocks behind the ring-buffer interface. A
 * producer either reserves a block of exactly the size it asks for, fills it and commits it, or
 * appends a finished block. A reader reserves n bytes and gets a pointer into one block, or a side
 * copy when the bytes span blocks; it then commits or cancels. TakeBlock hands the head block out
 * whole. All counters are guarded by m_lock, and notifications are sent only after the lock is
 * released.
 */
#include "engine/block_queue.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/media_element.h"

namespace engine {

CBlockQueue::CBlockQueue(size_t size, CMediaElement* producer, CMediaElement* consumer)
    : CRingBuffer(NoArea{}, size, producer, consumer) {}

CBlockQueue::~CBlockQueue() { Reset(); }

void CBlockQueue::Reset() {
  platform::ScopedLock lock(m_lock);
  m_blocks.clear();
  // A writer that holds a reservation may be filling its block on another thread right now (a
  // socket receives into it): the block stays alive until that writer commits, and the commit
  // then drops it.
  if (m_writeReserved)
    m_abandonedWrite = std::move(m_writeBlock);
  m_writeBlock.reset();
  m_readIndex = m_readOffset = m_savedIndex = m_savedOffset = 0;
  m_lastReservation = m_commitOffset = m_queued = m_reserved = m_largest = 0;
  m_sideCopies.clear();
  m_reservedTotal = m_releasedTotal = 0;
  m_openReads = 0;
  m_endOfData = false;
  // The notify counts return to 0 by themselves (see CRingBuffer::Reset).
}

// Queued bytes may exceed the allocation after an append, so this returns 0 instead of wrapping.
size_t CBlockQueue::FreeLocked() const { return m_allocated > m_queued ? m_allocated - m_queued : 0; }

void CBlockQueue::SkipUsedBlocksLocked() {
  // The read index never passes the last block, so bytes appended later are found from there.
  while (m_readIndex + 1 < m_blocks.size() && m_readOffset >= m_blocks[m_readIndex]->GetLength()) {
    ++m_readIndex;
    m_readOffset = 0;
  }
}

size_t CBlockQueue::ContiguousReadableLocked() {
  SkipUsedBlocksLocked();
  if (m_readIndex >= m_blocks.size()) return 0;
  size_t length = m_blocks[m_readIndex]->GetLength();
  return length > m_readOffset ? length - m_readOffset : 0;
}

// The head block's commit offset belongs to that block alone, so it restarts at 0.
void CBlockQueue::PopHeadLocked() {
  m_blocks.pop_front();
  m_commitOffset = 0;
  // Positions on the head block move to the start of the next one.
  if (m_readIndex > 0) {
    --m_readIndex;
  } else {
    m_readOffset = 0;
  }
  if (m_savedIndex > 0) {
    --m_savedIndex;
  } else {
    m_savedOffset = 0;
  }
}

size_t CBlockQueue::GetReadable() {
  platform::ScopedLock lock(m_lock);
  return m_queued - m_reserved;
}

size_t CBlockQueue::GetContiguousReadable() {
  platform::ScopedLock lock(m_lock);
  return ContiguousReadableLocked();
}

size_t CBlockQueue::GetFree() {
  platform::ScopedLock lock(m_lock);
  return FreeLocked();
}

// Each write gets its own block of any size up to the free space, so there is no wrap limit.
size_t CBlockQueue::GetWritable() { return GetFree(); }
size_t CBlockQueue::GetContiguousWritable() { return GetFree(); }

size_t CBlockQueue::GetBlockCount() {
  platform::ScopedLock lock(m_lock);
  return m_blocks.size();
}

size_t CBlockQueue::GetLargestBlock() {
  platform::ScopedLock lock(m_lock);
  return m_largest;
}

uint8_t* CBlockQueue::ReserveWrite(size_t n) {
  // The atomic flag allows one write reservation at a time; a second caller gets nullptr without
  // taking the lock.
  if (m_writeReserved.exchange(true)) return nullptr;
  platform::ScopedLock lock(m_lock);
  // A request larger than the free space makes no block, and the writer gets nullptr after a
  // buffer-full notice.
  if (n <= FreeLocked()) m_writeBlock = CQueueBlock::New(n);
  if (!m_writeBlock) {
    TellBufferFull();
    m_writeReserved = false;
    return nullptr;
  }
  return m_writeBlock->GetData();
}

void CBlockQueue::CommitWrite(size_t n) {
  if (!m_writeReserved) return;
  bool full;
  {
    platform::ScopedLock lock(m_lock);
    // Reset parked the block in m_abandonedWrite; the writer is done with it now, so it is freed.
    if (!m_writeBlock) {  // ended by a Reset
      m_abandonedWrite.reset();
      m_writeReserved = false;
      return;
    }
    m_writeBlock->SetLength(n);
    // The queued count uses the length read back from the block, not the caller's n.
    n = m_writeBlock->GetLength();
    // An empty block carries nothing; it is not linked.
    if (n > 0) m_blocks.push_back(std::move(m_writeBlock));
    m_writeBlock.reset();
    m_queued += n;
    full = m_queued >= m_allocated;
  }
  m_writeReserved = false;
  if (full) TellBufferFull();
  if (n > 0) DeliverDataAvailable();
}

void CBlockQueue::AppendBlock(std::shared_ptr<CQueueBlock> block) {
  if (!block) return;
  bool full;
  {
    platform::ScopedLock lock(m_lock);
    m_queued += block->GetLength();
    m_largest = std::max(m_largest, block->GetLength());
    m_blocks.push_back(std::move(block));
    full = m_queued >= m_allocated;
  }
  if (full) TellBufferFull();
  DeliverDataAvailable();
}

uint8_t* CBlockQueue::ReserveRead(size_t n) {
  platform::ScopedLock lock(m_lock);
  // Bytes already reserved by an open read are not offered again.
  if (m_queued - m_reserved < n || m_blocks.empty()) return nullptr;
  SkipUsedBlocksLocked();
  // The read position before this reservation is saved so CancelRead can restore it.
  size_t savedIndex = m_readIndex, savedOffset = m_readOffset;
  uint8_t* granted;
  if (ContiguousReadableLocked() >= n) {
    granted = m_blocks[m_readIndex]->GetData() + m_readOffset;
    m_readOffset += n;
  } else {
    // The bytes span blocks, so they are gathered into a copy; if that allocation fails, the read
    // position has not moved yet.
    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[n]);
    if (!copy) return nullptr;
    size_t copied = 0;
    while (copied < n) {
      size_t take = std::min(ContiguousReadableLocked(), n - copied);
      std::memcpy(copy.get() + copied, m_blocks[m_readIndex]->GetData() + m_readOffset, take);
      copied += take;
      m_readOffset += take;
    }
    granted = copy.get();
    // The copy is tagged with the running reserved total at its end and is freed once that many
    // bytes are released.
    m_sideCopies.push_back({m_reservedTotal + n, std::move(copy)});
  }
  m_savedIndex = savedIndex;
  m_savedOffset = savedOffset;
  m_lastReservation = n;
  m_reserved += n;
  m_reservedTotal += n;
  ++m_openReads;
  return granted;
}

void CBlockQueue::CancelRead() {
  platform::ScopedLock lock(m_lock);
  if (m_openReads <= 0) return;
  m_readIndex = m_savedIndex;
  m_readOffset = m_savedOffset;
  // Only the latest reservation can be undone, and its side copy goes with it.
  const size_t cancelled = std::min(m_reserved, m_lastReservation);
  m_reserved -= cancelled;
  m_reservedTotal -= cancelled;
  if (!m_sideCopies.empty() && m_sideCopies.back().end > m_reservedTotal) m_sideCopies.pop_back();
  m_lastReservation = 0;
  --m_openReads;
}

void CBlockQueue::CommitRead(size_t n) {
  {
    platform::ScopedLock lock(m_lock);
    if (m_openReads <= 0) return;
    // Only reserved bytes can be released: more would drop bytes nobody has read.
    n = std::min(n, m_reserved);
    size_t left = n;
    // Releases whole head blocks through m_commitOffset: with a head of 100 bytes, commit offset
    // 30 and n 80, the head is popped (70 bytes) and the next head gets offset 10.
    while (!m_blocks.empty()) {
      size_t headLeft = m_blocks.front()->GetLength() - m_commitOffset;
      if (headLeft > left) {
        m_commitOffset += left;
        break;
      }
      left -= headLeft;
      PopHeadLocked();
    }
    m_queued -= n;
    m_reserved -= n;
    m_releasedTotal += n;
    while (!m_sideCopies.empty() && m_sideCopies.front().end <= m_releasedTotal) m_sideCopies.pop_front();
    --m_openReads;
  }
  // A false return from DeliverSpaceAvailable ends the call before the drained check.
  if (n > 0 && !DeliverSpaceAvailable()) return;
  bool drained;
  {
    platform::ScopedLock lock(m_lock);
    drained = m_endOfData && IsEmptyLocked();
  }
  if (drained) TellDrained();
}

bool CBlockQueue::IsDrained() {
  platform::ScopedLock lock(m_lock);
  return m_endOfData && IsEmptyLocked();
}

void CBlockQueue::SetEndOfData(bool flag) {
  bool dataLeft, empty;
  {
    platform::ScopedLock lock(m_lock);
    m_endOfData = flag;
    // With unreserved bytes left the end is announced as pending; with nothing queued it is final;
    // with only reserved bytes, nothing is sent.
    dataLeft = m_queued > m_reserved;
    empty = IsEmptyLocked();
  }
  if (!flag) return;
  if (dataLeft)
    TellEndOfData(true);
  else if (empty)
    TellEndOfData(false);
}

std::shared_ptr<CQueueBlock> CBlockQueue::TakeBlock() {
  // The producer notify count guards against a TakeBlock inside another one (from the
  // producer's OnSpaceAvailable, or on another thread).
  if (m_producerNotify.fetch_add(1) != 0) {
    m_producerNotify.fetch_sub(1);
    return nullptr;
  }
  std::shared_ptr<CQueueBlock> block;
  {
    platform::ScopedLock lock(m_lock);
    // Open reads may point into these blocks, so no block is taken while one exists.
    if (!m_blocks.empty() && m_openReads == 0) {
      block = m_blocks.front();
      // Bytes of the head already committed were subtracted before, so only its remainder leaves
      // the count.
      m_queued -= block->GetLength() - m_commitOffset;
      PopHeadLocked();
    }
  }
  TellSpaceAvailable();
  bool drained;
  {
    platform::ScopedLock lock(m_lock);
    drained = m_endOfData && IsEmptyLocked();
  }
  if (drained) {
    // The block that empties a queue at end of data carries the end-of-stream mark.
    if (block) block->SetEndOfStream();
    TellDrained();
  }
  m_producerNotify.fetch_sub(1);
  return block;
}

}  // namespace engine
