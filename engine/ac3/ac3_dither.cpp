/*
 * Fills n dither values, computing each one directly as the generator k+1 steps ahead of x.
 */
#include "engine/ac3/ac3_dither.h"

namespace ac3 {

int16_t ac3_dither_run(int16_t x, float scale, float* out, int n) {
  for (int k = 0; k < n; ++k) out[k] = ac3_dither_value(ac3_dither_ahead(x, k + 1), scale);
  return ac3_dither_ahead(x, n);
}

}  // namespace ac3
