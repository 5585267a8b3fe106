#pragma once
// The polyphase synthesis filter bank of ISO/IEC 11172-3: 32 subband samples per slot and
// channel become 32 PCM samples, written as interleaved signed 16-bit values.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/mp3/mp3_fast_dct.h"
#include "engine/mp3/mp3_vector_width.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::mp3 {

class CMp3Synthesis {
 public:
  // The window runs on vectors of the widest supported width up to vectorFloats (4, 8 or 16
  // floats), the DCTs of both channels' slots at once from 8 on; every width gives the same
  // samples.
  explicit CMp3Synthesis(unsigned vectorFloats = WidestVectorFloats());
  void Reset();
  // rows[channel] holds 18 slots of 32 subband samples on the 16-bit scale. Returns the
  // output pointer advanced by 18 * 32 * channels samples.
  int16_t* Synthesize(const float (*const rows[2])[32], int16_t* out, unsigned channels);

  // Slots taken through the DCT and the window together: the window's coefficients are
  // loaded once for all of them.
  static constexpr int kGroup = 4;

 private:
  // DCTs of `slots` slots (at most kGroup) of one channel from rows, their intermediate
  // values stored at offsets[0..slots) of the channel's history.
  void Matrix(const float (*rows)[32], int slots, const unsigned* offsets, float* v);
  // The windowed sums of the slots whose newest intermediate values lie at offsets, as PCM.
  template <int kSlots>
  void Window(const float* v, const unsigned* offsets, int16_t (*pcm)[32]);

  // Per channel a ring of kRingBlocks blocks of 64 intermediate values, newest at m_offset,
  // stored twice (the second copy kRingSize values on) so that a window never wraps. The ring
  // holds the 16 blocks of the oldest slot of a group and the newer blocks of the same group.
  static constexpr unsigned kRingBlocks = 32;
  static constexpr unsigned kRingSize = 64 * kRingBlocks;
  alignas(64) float m_v[2][2 * kRingSize];
  unsigned m_offset = 0;
  unsigned m_width = kNarrowVectorFloats;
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
#if defined(__SSE2__)
  // max(low, x) and min(high, x) keep x when it is NaN, as the comparisons below do; a NaN
  // lane becomes 0, as its truncated conversion below does.
  const __m128 high = _mm_set1_ps(32767.0f);
  const __m128 low = _mm_set1_ps(-32767.0f);
  const __m128 value = reinterpret_cast<__m128>(sums);
  const __m128 clipped = _mm_min_ps(high, _mm_max_ps(low, value));
  const __m128i whole = _mm_and_si128(_mm_cvttps_epi32(clipped), _mm_castps_si128(_mm_cmpord_ps(value, value)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(whole, whole));
#else
  using Int4 = int32_t __attribute__((vector_size(16)));
  using Short4 = int16_t __attribute__((vector_size(8)));
  const Float4 high = {32767.0f, 32767.0f, 32767.0f, 32767.0f};
  Float4 clipped = sums < -high ? -high : sums;
  clipped = clipped > high ? high : clipped;
  const Short4 samples = __builtin_convertvector(__builtin_convertvector(clipped, Int4), Short4);
  std::memcpy(out, &samples, sizeof(samples));
#endif
}

}  // namespace engine::mp3
