#include "engine/queue_block.h"

#include <cstddef>
#include <new>

namespace engine {

namespace {

constexpr size_t kAlign = alignof(std::max_align_t);

// The allocator allocate_shared is given: what it asks for (the shared count with the block in
// it) comes with the block's bytes behind it, so that a block costs one allocation. Every copy,
// also the one the shared count keeps to free the memory, knows how many bytes were added.
template <typename T>
struct WithTrailingBytes {
  using value_type = T;

  WithTrailingBytes(size_t bytes, uint8_t** trailing) : bytes(bytes), trailing(trailing) {}
  template <typename U>
  WithTrailingBytes(const WithTrailingBytes<U>& other) : bytes(other.bytes), trailing(other.trailing) {}

  static size_t Head(size_t n) { return (n * sizeof(T) + kAlign - 1) / kAlign * kAlign; }
  T* allocate(size_t n) {
    auto* memory = static_cast<uint8_t*>(::operator new(Head(n) + bytes));  // bad_alloc when out of memory
    *trailing = memory + Head(n);
    return reinterpret_cast<T*>(memory);
  }
  void deallocate(T* memory, size_t) { ::operator delete(memory); }
  template <typename U>
  bool operator==(const WithTrailingBytes<U>& other) const {
    return bytes == other.bytes;
  }

  size_t bytes;
  uint8_t** trailing;  // where allocate tells the bytes' address; used only by that call
};

}  // namespace

std::shared_ptr<CQueueBlock> CQueueBlock::New(size_t capacity) {
  uint8_t* data = nullptr;
  std::shared_ptr<CQueueBlock> block;
  try {
    // Even an empty block has an address to hand out.
    block = std::allocate_shared<CQueueBlock>(WithTrailingBytes<CQueueBlock>(capacity > 0 ? capacity : 1, &data),
                                              Made{});
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  block->m_data = data;
  block->m_capacity = capacity;
  return block;
}

}  // namespace engine
