#pragma once
// The seven memory callbacks through which all memory of the toolkit goes, and the wipe
// that every block holding key or message material passes through before it is freed.
#include <cstdint>

namespace crypto {

void ToolkitMemset(void* dst, int value, uint32_t n);
void ToolkitMemcpy(void* dst, const void* src, uint32_t n);  // regions must not overlap
void ToolkitMemmove(void* dst, const void* src, uint32_t n);
// 0 for equal bytes (or n = 0), else -1 or 1 by the first differing byte compared unsigned.
int ToolkitMemcmp(const void* a, const void* b, uint32_t n);
void* ToolkitMalloc(uint32_t n);  // a request of 0 allocates 1 byte
// A null block is allocated afresh; size 0 becomes 1; on failure the old block is freed and
// null returned.
void* ToolkitRealloc(void* block, uint32_t n);
void ToolkitFree(void* block);

// Overwrites n bytes with zeros in a way the compiler cannot drop as a dead store.
void SecureZero(void* dst, uint32_t n);
// SecureZero then ToolkitFree; nothing for a null block.
void ZeroAndFree(void* block, uint32_t n);

// Lets a test see every block the toolkit allocates (with its size) and every block just
// before it is freed, to check that no key or message material is left in freed memory.
// Null stops the watch. Not for product code.
struct ToolkitMemoryWatch {
  void (*allocated)(void* block, uint32_t n);
  void (*freeing)(void* block);
};
void SetToolkitMemoryWatch(const ToolkitMemoryWatch* watch);

}  // namespace crypto
