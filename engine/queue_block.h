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

  // A block of capacity bytes with length 0, or null when memory runs out.
  static std::shared_ptr<CQueueBlock> New(size_t capacity);

  uint8_t* GetData() const { return m_data.get(); }
  size_t GetCapacity() const { return m_capacity; }
  size_t GetLength() const { return m_length; }
  // Cut to the capacity.
  void SetLength(size_t length) { m_length = length < m_capacity ? length : m_capacity; }
  uint8_t GetFlags() const { return m_flags; }
  void SetFlags(uint8_t flags) { m_flags = flags; }
  bool IsEndOfStream() const { return (m_flags & kEndOfStream) != 0; }
  void SetEndOfStream() { m_flags |= kEndOfStream; }

 private:
  std::unique_ptr<uint8_t[]> m_data;
  size_t m_capacity = 0;
  size_t m_length = 0;
  uint8_t m_flags = 0;
};

}  // namespace engine
