#pragma once
// One block of a block queue: a byte area with a valid length and flags, shared by reference
// between the queue and whoever appended or took it.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace engine {

class CQueueBlock {
 public:
  static constexpr uint8_t kEndOfStream = 0x01;

  // A block of capacity bytes with length 0, or null when memory runs out. The bytes live in
  // the same allocation as the block.
  static std::shared_ptr<CQueueBlock> New(size_t capacity);

  // Only New makes blocks; the constructor is public for allocate_shared.
  class Made {
    Made() = default;
    friend class CQueueBlock;
  };
  explicit CQueueBlock(Made) {}
  CQueueBlock(const CQueueBlock&) = delete;
  CQueueBlock& operator=(const CQueueBlock&) = delete;

  uint8_t* GetData() const { return m_data; }
  size_t GetCapacity() const { return m_capacity; }
  size_t GetLength() const { return m_length; }
  // Cut to the capacity.
  void SetLength(size_t length) { m_length = length < m_capacity ? length : m_capacity; }
  uint8_t GetFlags() const { return m_flags; }
  void SetFlags(uint8_t flags) { m_flags = flags; }
  bool IsEndOfStream() const { return (m_flags & kEndOfStream) != 0; }
  void SetEndOfStream() { m_flags |= kEndOfStream; }

  // Packet timing, for blocks that carry one network packet each: the timestamp relative to the
  // stream's first one, in samples at the sample rate, and the packet's sequence number.
  void SetPacketTiming(uint32_t relativeTimestamp, uint32_t sampleRate, uint32_t sequence) {
    m_timed = true;
    m_timestamp = relativeTimestamp;
    m_sampleRate = sampleRate;
    m_sequence = sequence;
  }
  bool HasPacketTiming() const { return m_timed; }
  uint32_t GetTimestamp() const { return m_timestamp; }
  uint32_t GetSampleRate() const { return m_sampleRate; }
  uint32_t GetSequenceNumber() const { return m_sequence; }

 private:
  uint8_t* m_data = nullptr;  // behind the block, in its allocation
  size_t m_capacity = 0;
  size_t m_length = 0;
  uint8_t m_flags = 0;
  bool m_timed = false;
  uint32_t m_timestamp = 0;
  uint32_t m_sampleRate = 0;
  uint32_t m_sequence = 0;
};

}  // namespace engine
