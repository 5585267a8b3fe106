#include "engine/ac3/ac3_dither.h"

namespace ac3 {

namespace {

constexpr int kLongestRun = 256;

// kDitherMultiplier^k mod 2^16 for k = 0..256.
struct DitherPowers {
  uint16_t value[kLongestRun + 1];
  constexpr DitherPowers() : value() {
    uint32_t p = 1;
    for (int k = 0; k <= kLongestRun; ++k, p = p * kDitherMultiplier & 0xFFFF) value[k] = static_cast<uint16_t>(p);
  }
};
constexpr DitherPowers kDitherPowers;

}  // namespace

int16_t ac3_dither_run(int16_t x, float scale, const uint8_t* __restrict exps, float* __restrict out, int n) {
  const uint16_t* powers = kDitherPowers.value + 1;
  const uint32_t base = static_cast<uint16_t>(x);
  for (int k = 0; k < n; ++k) {
    const auto step = static_cast<int16_t>(static_cast<uint16_t>(base * powers[k]));
    out[k] = ac3_dither_value(step, scale) * ac3_exponent_scale(exps[k]);
  }
  return n > 0 ? static_cast<int16_t>(static_cast<uint16_t>(base * powers[n - 1])) : x;
}

}  // namespace ac3
