/*
 * Wraps the C memory calls for the toolkit. Zero-length fills, copies and moves are skipped, and
 * zero-byte allocations become one byte. When a watch is set, every successful allocation and
 * every release is reported to it.
 */
#include "crypto/toolkit_memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace crypto {

namespace {
std::atomic<const ToolkitMemoryWatch*> g_watch{nullptr};

void* Watched(void* block, uint32_t n) {
  // Acquire pairs with the release in SetToolkitMemoryWatch so that callbacks set before the store
  // are seen; failed allocations are not reported.
  const ToolkitMemoryWatch* watch = g_watch.load(std::memory_order_acquire);
  if (block != nullptr && watch != nullptr) watch->allocated(block, n);
  return block;
}
}  // namespace

void SetToolkitMemoryWatch(const ToolkitMemoryWatch* watch) { g_watch.store(watch, std::memory_order_release); }

// Skipping n = 0 keeps a null pointer with zero length away from std::memset, where it is
// undefined; the copy and move below do the same.
void ToolkitMemset(void* dst, int value, uint32_t n) {
  if (n != 0) std::memset(dst, value, n);
}

void ToolkitMemcpy(void* dst, const void* src, uint32_t n) {
  if (n != 0) std::memcpy(dst, src, n);
}

void ToolkitMemmove(void* dst, const void* src, uint32_t n) {
  if (n != 0) std::memmove(dst, src, n);
}

int ToolkitMemcmp(const void* a, const void* b, uint32_t n) {
  const auto* pa = static_cast<const unsigned char*>(a);
  const auto* pb = static_cast<const unsigned char*>(b);
  for (uint32_t i = 0; i < n; ++i) {
    if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
  }
  return 0;
}

// Zero is rounded to 1 so that null means only that the allocation failed, and the watch sees the
// size actually requested from malloc.
void* ToolkitMalloc(uint32_t n) { return Watched(std::malloc(n == 0 ? 1 : n), n == 0 ? 1 : n); }

void* ToolkitRealloc(void* block, uint32_t n) {
  if (block == nullptr) return ToolkitMalloc(n);
  // Reported before realloc because the block may move or be freed by it.
  if (const ToolkitMemoryWatch* watch = g_watch.load(std::memory_order_acquire)) watch->freeing(block);
  void* grown = std::realloc(block, n == 0 ? 1 : n);
  if (grown == nullptr) std::free(block);
  return Watched(grown, n == 0 ? 1 : n);
}

void ToolkitFree(void* block) {
  if (block == nullptr) return;
  if (const ToolkitMemoryWatch* watch = g_watch.load(std::memory_order_acquire)) watch->freeing(block);
  std::free(block);
}

namespace {
// Called through a volatile pointer so that a wipe just before a free is never optimised away.
void* (*volatile g_wipe)(void*, int, size_t) = std::memset;
}  // namespace

void SecureZero(void* dst, uint32_t n) {
  if (dst != nullptr && n != 0) g_wipe(dst, 0, n);
}

void ZeroAndFree(void* block, uint32_t n) {
  if (block == nullptr) return;
  SecureZero(block, n);
  ToolkitFree(block);
}

}  // namespace crypto
