/*
 * Lays a kept text's pixel runs on image rows in their stored order. Each run is clipped to the
 * bounds, and each pixel takes the colour by its coverage byte.
 */
#include "framework/text_coverage.h"

#include <algorithm>

#include "framework/image_rows.h"

namespace framework {

void SetTextPixels(const TextPixels& pixels, const ImageRows& rows, int x, int y, const CRect& bounds, QRgb colour) {
  for (const TextPixels::Run& run : pixels.runs) {
    // Positions are summed in 64 bits, so a far-off cell plus a run offset cannot overflow int
    // before clipping.
    const int64_t row = int64_t{y} + run.y;
    if (row < bounds.top || row >= bounds.bottom) continue;
    const int64_t start = int64_t{x} + run.left;
    const int64_t left = std::max<int64_t>(start, bounds.left);
    const int64_t right = std::min<int64_t>(int64_t{x} + run.right, bounds.right);
    if (left >= right) continue;  // the run lies outside bounds: no coverage byte of it is read
    QRgb* out = rows[static_cast<int>(row)];
    // Skips the coverage of pixels clipped at the left: a run from 5 with bounds.left 8 starts 3
    // bytes into its coverage.
    const uint8_t* coverage = pixels.coverage.data() + run.firstCoverage + (left - start);
    for (int64_t at = left; at < right; ++at, ++coverage)
      out[at] = *coverage == 255 ? colour : BlendTextPixel(out[at], colour, *coverage);
  }
}

}  // namespace framework
