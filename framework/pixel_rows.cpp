/*
 * Applies raster operations to rows of 32-bit pixels and forces each result opaque in its top
 * byte. CombineRow merges a source row into a target row by one Rop, and MaskRow chooses bit by
 * bit between target and source. The first call picks the row functions once: the 8-pixel AVX2
 * form on x86 processors that support it, and the 4-pixel form otherwise. Every later call goes
 * through that choice.
 */
#include "framework/pixel_rows.h"

#include <cstring>

// The vector helpers below are always inlined into functions of their own instruction set, so
// no call passes a 256-bit vector between functions of different ones.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wpsabi"
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace framework {

namespace {

constexpr uint32_t kColorBits = 0x00FFFFFF;
constexpr uint32_t kOpaque = 0xFF000000;

// One operation on a pixel or on a vector of pixels (GCC and Clang vector types).
template <Rop rop, typename P>
__attribute__((always_inline)) inline P Combine(P d, P s, P colorBits, P opaque) {
  // NotCopy inverts only the colour bits of the source; like every other case, it then sets the
  // top byte.
  if constexpr (rop == Rop::Copy) return s | opaque;
  else if constexpr (rop == Rop::And) return (d & s) | opaque;
  else if constexpr (rop == Rop::Invert) return (d ^ s) | opaque;
  else if constexpr (rop == Rop::Paint) return (d | s) | opaque;
  else return (~s & colorBits) | opaque;
}

// The loops, written once for a vector of N pixels; the rest of a row goes one by one. Always
// inlined, so that each takes the instruction set of the function it is inlined into.
template <typename Vector, Rop rop>
__attribute__((always_inline)) inline void CombineLoop(uint32_t* __restrict target, const uint32_t* __restrict source,
                                                       int count) {
  constexpr int n = sizeof(Vector) / sizeof(uint32_t);
  // Adding a scalar to a zero vector broadcasts it to every lane.
  const Vector colorBits = Vector{} + kColorBits, opaque = Vector{} + kOpaque;
  int i = 0;
  for (; i + n <= count; i += n) {
    Vector d, s;
    // memcpy loads and stores the lanes without assuming the rows are aligned to the vector size.
    std::memcpy(&d, target + i, sizeof d);
    std::memcpy(&s, source + i, sizeof s);
    d = Combine<rop>(d, s, colorBits, opaque);
    std::memcpy(target + i, &d, sizeof d);
  }
  // With count 10 and 4-pixel vectors, two vector steps cover 8 pixels and this loop the last 2. A
  // count of zero or less does nothing.
  for (; i < count; ++i) target[i] = Combine<rop>(target[i], source[i], kColorBits, kOpaque);
}

template <typename Vector>
__attribute__((always_inline)) inline void CombineSwitch(Rop rop, uint32_t* target, const uint32_t* source, int count) {
  // Turns the run-time operation into a template argument, so each loop has no per-pixel branch.
  switch (rop) {
    case Rop::Copy: return CombineLoop<Vector, Rop::Copy>(target, source, count);
    case Rop::And: return CombineLoop<Vector, Rop::And>(target, source, count);
    case Rop::Invert: return CombineLoop<Vector, Rop::Invert>(target, source, count);
    case Rop::Paint: return CombineLoop<Vector, Rop::Paint>(target, source, count);
    case Rop::NotCopy: return CombineLoop<Vector, Rop::NotCopy>(target, source, count);
  }
}

template <typename Vector>
__attribute__((always_inline)) inline void MaskLoop(uint32_t* __restrict target, const uint32_t* __restrict source,
                                                    const uint32_t* __restrict mask, int count) {
  constexpr int n = sizeof(Vector) / sizeof(uint32_t);
  const Vector opaque = Vector{} + kOpaque;
  int i = 0;
  for (; i + n <= count; i += n) {
    Vector d, s, m;
    std::memcpy(&d, target + i, sizeof d);
    std::memcpy(&s, source + i, sizeof s);
    std::memcpy(&m, mask + i, sizeof m);
    // Where a mask bit is 1 the target's bit stays, and where it is 0 the source's bit is taken.
    // With m set, (d^s)^s gives d; with m clear, 0^s gives s.
    d = (((d ^ s) & m) ^ s) | opaque;
    std::memcpy(target + i, &d, sizeof d);
  }
  for (; i < count; ++i) target[i] = (((target[i] ^ source[i]) & mask[i]) ^ source[i]) | kOpaque;
}

using Pixels4 = uint32_t __attribute__((vector_size(16)));
using Pixels8 = uint32_t __attribute__((vector_size(32)));

void CombineNarrow(Rop rop, uint32_t* target, const uint32_t* source, int count) {
  CombineSwitch<Pixels4>(rop, target, source, count);
}
void MaskNarrow(uint32_t* target, const uint32_t* source, const uint32_t* mask, int count) {
  MaskLoop<Pixels4>(target, source, mask, count);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void CombineWide(Rop rop, uint32_t* target, const uint32_t* source, int count) {
  CombineSwitch<Pixels8>(rop, target, source, count);
}
__attribute__((target("avx2"))) void MaskWide(uint32_t* target, const uint32_t* source, const uint32_t* mask, int count) {
  MaskLoop<Pixels8>(target, source, mask, count);
}
#endif

PixelRowForms Chosen() {
  PixelRowForms forms = NarrowPixelRows();
  WidePixelRows(&forms);
  return forms;
}

const PixelRowForms& Rows() {
  // Built on first use; later calls reuse it.
  static const PixelRowForms forms = Chosen();
  return forms;
}

}  // namespace

PixelRowForms NarrowPixelRows() { return PixelRowForms{CombineNarrow, MaskNarrow}; }

bool WidePixelRows(PixelRowForms* forms) {
#if defined(__x86_64__) || defined(__i386__)
  // Without AVX2 the forms are left as they were, so Chosen keeps the narrow ones.
  if (!__builtin_cpu_supports("avx2")) return false;
  *forms = PixelRowForms{CombineWide, MaskWide};
  return true;
#else
  (void)forms;
  return false;
#endif
}

void CombineRow(Rop rop, uint32_t* target, const uint32_t* source, int count) { Rows().combine(rop, target, source, count); }

void MaskRow(uint32_t* target, const uint32_t* source, const uint32_t* mask, int count) {
  Rows().mask(target, source, mask, count);
}

}  // namespace framework
