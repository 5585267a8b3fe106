#pragma once
// Where the bit reader gets its compressed bytes: the decoder filter in the player, a memory
// buffer in tests, tools and benchmarks.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::aac {

class IAacByteSource {
 public:
  virtual ~IAacByteSource() = default;
  // Called on the decode thread. Copies up to `size` bytes into `dest` and sets `got`; fewer
  // than `size` bytes means the input has ended. Returns 0 or a filter error code.
  virtual int ReadBytes(uint8_t* dest, uint32_t size, uint32_t& got) = 0;
};

// A byte source over a buffer that the caller keeps alive.
class MemoryByteSource : public IAacByteSource {
 public:
  MemoryByteSource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  explicit MemoryByteSource(const std::vector<uint8_t>& bytes)
      : MemoryByteSource(bytes.data(), bytes.size()) {}

  int ReadBytes(uint8_t* dest, uint32_t size, uint32_t& got) override;
  size_t Position() const { return m_pos; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

}  // namespace engine::aac
