#pragma once
// The inner loops of the blits: one row of 32-bit pixels (0xAARRGGBB) combined with another.
// Each runs 8 pixels at a time in AVX2 on processors that have it, else 4 at a time. The
// 256-bit form is not only wider: 128-bit SSE code that runs while another library has left the
// upper halves of the vector registers in use is several times slower on some processors.
#include <cstdint>

namespace framework {

// The raster operations BitBlt knows, on the 24 colour bits; every result is opaque.
enum class Rop { Copy, And, Invert, Paint, NotCopy };

inline uint32_t CombinePixel(Rop rop, uint32_t target, uint32_t source) {
  switch (rop) {
    case Rop::Copy: return source | 0xFF000000u;
    case Rop::And: return (target & source) | 0xFF000000u;
    case Rop::Invert: return (target ^ source) | 0xFF000000u;
    case Rop::Paint: return (target | source) | 0xFF000000u;
    case Rop::NotCopy: break;
  }
  return (~source & 0x00FFFFFFu) | 0xFF000000u;
}

// target = rop(target, source) for count pixels; the two rows do not overlap.
void CombineRow(Rop rop, uint32_t* target, const uint32_t* source, int count);
// target = ((target ^ source) & mask) ^ source: the source where the mask is black, the target
// where it is white, bitwise in between; the rows do not overlap.
void MaskRow(uint32_t* target, const uint32_t* source, const uint32_t* mask, int count);

// The two forms of the loops, for tests that hold them to each other; wide is false on
// processors without AVX2.
struct PixelRowForms {
  void (*combine)(Rop, uint32_t*, const uint32_t*, int);
  void (*mask)(uint32_t*, const uint32_t*, const uint32_t*, int);
};
PixelRowForms NarrowPixelRows();
bool WidePixelRows(PixelRowForms* forms);

}  // namespace framework
