#pragma once
// Helpers shared by the multi-precision integer files; not part of the toolkit's interface.
#include <cstddef>
#include <cstdint>

#include "crypto/mp_int.h"
#include "crypto/toolkit_memory.h"

namespace crypto::mp_detail {

uint32_t* NewLimbs(int32_t count);
void FreeLimbs(uint32_t* limbs, int32_t capacity);

// Drops zero limbs from the top, keeping at least one.
inline void Normalise(MPInt* x) {
  while (x->used > 1 && x->limbs[x->used - 1] == 0) --x->used;
}

// Gives `to` the value and storage of `from`, which becomes empty; `to`'s old limbs are wiped.
void MoveInto(MPInt* from, MPInt* to);

// x = the count limbs (least significant first), normalised.
int SetFromLimbs(const uint32_t* limbs, int32_t count, MPInt* x);

// A scratch array that is zero-filled at creation and wiped when it goes out of scope. ok() is
// false when the allocation failed.
template <typename T>
class WipedArray {
 public:
  explicit WipedArray(int32_t count)
      : m_count(count), m_items(count > 0 && count <= kMPIntMaxLimbs ? Allocate(count) : nullptr) {}
  ~WipedArray() { ZeroAndFree(m_items, Bytes(m_count)); }
  WipedArray(const WipedArray&) = delete;
  WipedArray& operator=(const WipedArray&) = delete;
  bool ok() const { return m_items != nullptr; }
  T* data() { return m_items; }
  T& operator[](int32_t i) { return m_items[i]; }

 private:
  static uint32_t Bytes(int32_t count) { return static_cast<uint32_t>(count) * sizeof(T); }
  static T* Allocate(int32_t count) {
    T* items = static_cast<T*>(ToolkitMalloc(Bytes(count)));
    if (items) ToolkitMemset(items, 0, Bytes(count));
    return items;
  }

  int32_t m_count;
  T* m_items;
};

using LimbBuffer = WipedArray<uint32_t>;

// An MPInt that is destroyed (and so wiped) when it goes out of scope.
class ScopedMPInt {
 public:
  ScopedMPInt() { MPIntInit(&m_value); }
  ~ScopedMPInt() { MPIntDestroy(&m_value); }
  ScopedMPInt(const ScopedMPInt&) = delete;
  ScopedMPInt& operator=(const ScopedMPInt&) = delete;
  MPInt* get() { return &m_value; }
  MPInt* operator->() { return &m_value; }

 private:
  MPInt m_value;
};

inline bool IsZero(const MPInt* x) { return x->used == 1 && x->limbs[0] == 0; }

}  // namespace crypto::mp_detail
