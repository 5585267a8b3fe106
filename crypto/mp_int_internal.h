#pragma once
// Helpers shared by the multi-precision integer files; not part of the toolkit's interface.
#include <cstddef>
#include <cstdint>
#include <new>

#include "crypto/mp_int.h"

namespace crypto::mp_detail {

// Overwrites n bytes with zeros in a way the compiler may not drop before a free.
void WipeBytes(void* data, size_t n);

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
      : m_count(count), m_items(count > 0 && count <= kMPIntMaxLimbs ? new (std::nothrow) T[count]() : nullptr) {}
  ~WipedArray() {
    if (!m_items) return;
    WipeBytes(m_items, static_cast<size_t>(m_count) * sizeof(T));
    delete[] m_items;
  }
  WipedArray(const WipedArray&) = delete;
  WipedArray& operator=(const WipedArray&) = delete;
  bool ok() const { return m_items != nullptr; }
  T* data() { return m_items; }
  T& operator[](int32_t i) { return m_items[i]; }

 private:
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
