#pragma once
// The dither of zero-bit mantissas: a 16-bit generator x <- x * 47989 (mod 2^16), read as a
// signed value, times the decoder's dither scale.
#include <cstdint>

namespace ac3 {

constexpr uint16_t kDitherMultiplier = 47989;

inline int16_t ac3_dither_step(int16_t x) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int32_t>(x) * kDitherMultiplier));
}
inline float ac3_dither_value(int16_t x, float scale) { return scale * static_cast<float>(x) / 32768.0f; }

// kDitherMultiplier^k mod 2^16 for k = 0 to 256: k steps of the generator are one
// multiplication, so a run of dither values is not one long chain of dependent steps.
struct Ac3DitherPowers {
  static constexpr int kMostSteps = 256;
  uint16_t value[kMostSteps + 1];
  constexpr Ac3DitherPowers() : value() {
    uint32_t p = 1;
    for (int k = 0; k <= kMostSteps; ++k, p = p * kDitherMultiplier & 0xFFFF) value[k] = static_cast<uint16_t>(p);
  }
};
inline constexpr Ac3DitherPowers kAc3DitherPowers;

// The generator k steps (0 to 256) after x.
inline int16_t ac3_dither_ahead(int16_t x, int k) {
  const uint32_t product = static_cast<uint32_t>(static_cast<uint16_t>(x)) * kAc3DitherPowers.value[k];
  return static_cast<int16_t>(static_cast<uint16_t>(product));
}

// Fills out[0, n) (n at most 256) with the generator's next n values, and returns the
// generator after them.
int16_t ac3_dither_run(int16_t x, float scale, float* out, int n);

}  // namespace ac3
