#pragma once
// The memory an algorithm or key object owns. Every block is either handed to its release
// function or wiped and freed when the object goes, so key material never lingers on the heap.
#include <cstdint>

namespace crypto {

using ReleaseFunction = void (*)(void* block);

struct ResourceEntry {
  void* block;
  uint32_t len;
  ReleaseFunction release;  // or null: the block is wiped and freed
};

class ResourceList {
 public:
  ResourceList() = default;
  ResourceList(const ResourceList&) = delete;
  ResourceList& operator=(const ResourceList&) = delete;
  ~ResourceList() { Destroy(); }

  // Records a block; 518 when the entry array cannot grow.
  int Add(void* block, uint32_t len, ReleaseFunction release);
  // Resizes a recorded block (or records a new one when block is null). On failure the old
  // block is gone (wiped and freed) and its entry cleared; null is returned.
  void* Realloc(void* block, uint32_t newLen);
  void ReleaseAll();
  void Destroy();  // ReleaseAll and frees the entry array

  uint32_t Count() const { return m_count; }

 private:
  ResourceEntry* Find(const void* block);

  uint32_t m_count = 0;
  uint32_t m_capacity = 0;
  ResourceEntry* m_entries = nullptr;
};

}  // namespace crypto
