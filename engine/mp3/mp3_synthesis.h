#pragma once
// The polyphase synthesis filter bank of ISO/IEC 11172-3: 32 subband samples per slot and
// channel become 32 PCM samples, written as interleaved signed 16-bit values.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/mp3/mp3_fast_dct.h"

namespace engine::mp3 {

class CMp3Synthesis {
 public:
  CMp3Synthesis();
  void Reset();
  // rows[channel] holds 18 slots of 32 subband samples on the 16-bit scale. Returns the
  // output pointer advanced by 18 * 32 * channels samples.
  int16_t* Synthesize(const float (*const rows[2])[32], int16_t* out, unsigned channels);

 private:
  // Spreads the DCT outputs of one lane into the 64 intermediate values.
  void Matrix(const Float4* x, int lane, float* v);

  // Per channel the last 16 slots of 64 intermediate values, newest at m_offset, stored twice.
  float m_v[2][2048];
  unsigned m_offset = 0;
};

// Conversion of a synthesis sum (float or double) to a 16-bit sample: clipped to +-32767,
// truncated toward zero.
template <typename Real>
inline int16_t ToPcm16(Real sum) {
  const Real clipped = std::min(std::max(sum, Real{-32767}), Real{32767});
  return static_cast<int16_t>(static_cast<int>(clipped));
}

// The same for four sums at once, written to out[0..3].
inline void ToPcm16(Float4 sums, int16_t* out) {
  using Int4 = int32_t __attribute__((vector_size(16)));
  using Short4 = int16_t __attribute__((vector_size(8)));
  const Float4 high = {32767.0f, 32767.0f, 32767.0f, 32767.0f};
  Float4 clipped = sums < -high ? -high : sums;
  clipped = clipped > high ? high : clipped;
  const Short4 samples = __builtin_convertvector(__builtin_convertvector(clipped, Int4), Short4);
  std::memcpy(out, &samples, sizeof(samples));
}

}  // namespace engine::mp3
