#pragma once
// Smoothed text as Qt's raster painter sets it on a 32-bit RGB image. Qt lays each glyph over
// the image on its own, in the order of the text: every pixel the glyph covers by a fraction
// c/255 takes the pen's colour by that much. Where two glyphs touch one pixel the second is laid
// over the first, so a text's pixels are kept glyph by glyph and set in that order. A font's
// cache checks every text against Qt before it keeps it (font_text_cache.cpp).
#include <QRgb>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/gdi_types.h"

namespace framework {

class ImageRows;

// The pixels a text touches, as runs along rows relative to the top-left corner of its cell, in
// the order they are laid, with how much of each the text covers (1 to 255).
struct TextPixels {
  struct Run {
    int y, left, right;    // [left, right) on row y
    size_t firstCoverage;  // coverage[firstCoverage] is that of left
  };
  std::vector<Run> runs;
  std::vector<uint8_t> coverage;

  size_t Bytes() const { return runs.size() * sizeof(Run) + coverage.size(); }
};

// x·a/255 for bytes, rounded as the painter rounds.
constexpr uint32_t ByteTimes(uint32_t x, uint32_t a) {
  const uint32_t product = x * a;
  return (product + (product >> 8) + 0x80) >> 8;
}

// The pixel below with colour laid over it at coverage (0 leaves it, 255 replaces it).
constexpr QRgb BlendTextPixel(QRgb below, QRgb colour, uint32_t coverage) {
  if (coverage == 255) return colour | 0xFF000000u;
  const uint32_t rest = 255 - coverage;
  const auto channel = [&](int shift) {
    return (ByteTimes((colour >> shift) & 0xFF, coverage) + ByteTimes((below >> shift) & 0xFF, rest)) << shift;
  };
  return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

// Lays pixels in colour over rows with the cell's top-left corner at x, y, inside bounds (which
// lie inside the image).
void SetTextPixels(const TextPixels& pixels, const ImageRows& rows, int x, int y, const CRect& bounds, QRgb colour);

}  // namespace framework
