#include "engine/mp3/mp3_synthesis.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
// GCC 12 takes the placeholder operand of some AVX-512 intrinsics (min, max, saturating narrowing)
// for a value used uninitialised (at -O1, as the thread-sanitizer build compiles, for one that may be).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#endif

#include "engine/mp3/mp3_fast_dct.h"
#include "engine/mp3/mp3_tables.h"

// The 8-float helpers below are always inlined into the function of their instruction set, so no
// call passes a 256-bit vector between functions of different ones.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wpsabi"
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace engine::mp3 {

namespace {

struct SynthesisTables {
  alignas(64) float window[512];
  SynthesisTables() {
    for (int i = 0; i <= 256; ++i) window[i] = static_cast<float>(kSynthesisWindowHead[i]);
    // D[512 - i] = -D[i], except at multiples of 64 where the sign stays.
    for (int i = 1; i < 256; ++i) window[512 - i] = (i % 64 == 0) ? window[i] : -window[i];
  }
};

const SynthesisTables& TheSynthesisTables() {
  static const SynthesisTables tables;
  return tables;
}


using Short8 = int16_t __attribute__((vector_size(16)));

// Left and right samples of one slot, 32 each, as 64 interleaved ones.
inline void Interleave(const int16_t* left, const int16_t* right, int16_t* out) {
  for (int j = 0; j < 32; j += 8) {
    Short8 l, r;
    std::memcpy(&l, left + j, sizeof(l));
    std::memcpy(&r, right + j, sizeof(r));
    const Short8 front = __builtin_shufflevector(l, r, 0, 8, 1, 9, 2, 10, 3, 11);
    const Short8 back = __builtin_shufflevector(l, r, 4, 12, 5, 13, 6, 14, 7, 15);
    std::memcpy(out + 2 * j, &front, sizeof(front));
    std::memcpy(out + 2 * j + 8, &back, sizeof(back));
  }
}

// The DCTs run on one slot per lane, four slots side by side, and one channel per block of four
// lanes: Float4 for one channel, Float8 for both (the left channel in the low block).
template <typename Wide>
constexpr int kChannelBlocks = static_cast<int>(sizeof(Wide) / sizeof(Float4));

// Floats k..k+3 of each channel's row of the slot, one channel per block.
template <typename Wide>
[[gnu::always_inline]] inline Wide LoadBlocks(const float (*const* channels)[32], int slot, int k) {
  if constexpr (kChannelBlocks<Wide> == 1) {
    return Load4(channels[0][slot] + k);
  } else {
    return __builtin_shufflevector(Load4(channels[0][slot] + k), Load4(channels[1][slot] + k), 0, 1, 2, 3, 4, 5, 6,
                                   7);
  }
}

// X[32] of every channel: a negative zero, so that V[16] comes out as +0.
template <typename Wide>
constexpr Wide NegativeZeros() {
  if constexpr (kChannelBlocks<Wide> == 1)
    return Wide{-0.0f, 0.0f, 0.0f, 0.0f};
  else
    return Wide{-0.0f, 0.0f, 0.0f, 0.0f, -0.0f, 0.0f, 0.0f, 0.0f};
}

// The DCT's inputs: the 32 subband samples of each slot, one slot per lane (zero past slots).
template <typename Wide>
[[gnu::always_inline]] inline void LoadSlots(const float (*const* channels)[32], int slots, Wide* s) {
  const Wide zero = {};
  for (int k = 0; k < 32; k += 4) {
    Wide r[CMp3Synthesis::kGroup];
    for (int lane = 0; lane < CMp3Synthesis::kGroup; ++lane)
      r[lane] = lane < slots ? LoadBlocks<Wide>(channels, lane, k) : zero;
    TransposeBlocks(r[0], r[1], r[2], r[3]);
    for (int lane = 0; lane < CMp3Synthesis::kGroup; ++lane) s[k + lane] = r[lane];
  }
}

// The DCT's outputs x (one slot per lane) as each slot's 64 intermediate values, stored at
// offsets[0..slots) of each channel's history v[c] and again copy values on.
template <typename Wide>
[[gnu::always_inline]] inline void StoreSlots(const Wide* x, int slots, const unsigned* offsets, float* const* v,
                                              unsigned copy) {
  constexpr int kBlocks = kChannelBlocks<Wide>;
  // Back to one slot per block: own[lane][b] holds X[4b..4b+3] of the lane's slot; own[lane][8]
  // stands for X[32].
  Wide own[CMp3Synthesis::kGroup][9];
  for (int b = 0; b < 8; ++b) {
    Wide c[CMp3Synthesis::kGroup] = {x[4 * b], x[4 * b + 1], x[4 * b + 2], x[4 * b + 3]};
    TransposeBlocks(c[0], c[1], c[2], c[3]);
    for (int lane = 0; lane < CMp3Synthesis::kGroup; ++lane) own[lane][b] = c[lane];
  }
  for (int lane = 0; lane < slots; ++lane) {
    own[lane][8] = NegativeZeros<Wide>();
    const Wide* y = own[lane];
    // Each run of 16 values goes to both copies as it is made: reading the block back to copy it
    // would wait for the stores to land.
    float* const left = v[0] + offsets[lane];
    float* const right = v[kBlocks - 1] + offsets[lane];
    auto store = [=](unsigned at, const Wide (&q)[4]) {
      if constexpr (kBlocks == 1) {
        for (unsigned b = 0; b < 4; ++b) {
          Store4(left + at + 4 * b, q[b]);
          Store4(left + copy + at + 4 * b, q[b]);
        }
      } else {
        // Two blocks of a channel as one 8-float store: half the stores of one per block.
        for (unsigned b = 0; b < 4; b += 2) {
          const Wide low = __builtin_shufflevector(q[b], q[b + 1], 0, 1, 2, 3, 8, 9, 10, 11);
          const Wide high = __builtin_shufflevector(q[b], q[b + 1], 4, 5, 6, 7, 12, 13, 14, 15);
          std::memcpy(left + at + 4 * b, &low, sizeof(low));
          std::memcpy(left + copy + at + 4 * b, &low, sizeof(low));
          std::memcpy(right + at + 4 * b, &high, sizeof(high));
          std::memcpy(right + copy + at + 4 * b, &high, sizeof(high));
        }
      }
    };
    Wide q[4];
    for (unsigned b = 0; b < 4; ++b) q[b] = y[4 + b];  // V[0..15] = X[16..31]
    store(0, q);
    for (unsigned b = 0; b < 4; ++b) q[b] = -ShuffleBlocks<kBackwardsAcross>(y[8 - b], y[7 - b]);
    store(16, q);  // V[16..31] = -X[32..17]
    for (unsigned b = 0; b < 4; ++b) q[b] = -ShuffleBlocks<kBackwardsAcross>(y[4 - b], y[3 - b]);
    store(32, q);  // V[32..47] = -X[16..1]
    for (unsigned b = 0; b < 4; ++b) q[b] = -y[b];
    store(48, q);  // V[48..63] = -X[0..15]
  }
}

// U[64 i + j] = V[128 i + j], U[64 i + 32 + j] = V[128 i + 96 + j]; out[j] = sum U D, for the
// kSlots slots whose newest intermediate values lie at base, on vectors of Wide: the same
// products and sums in each lane, in the same order, at every width, so the samples are the same.
// Float sums: each output adds 16 products, far within float precision at 16-bit scale.
template <typename Wide, int kSlots, void (*kToPcm)(Wide, int16_t*)>
[[gnu::always_inline]] inline void WindowSlots(const float* d, const float* const* base, int16_t (*pcm)[32]) {
  constexpr int kLanes = sizeof(Wide) / sizeof(float);
  for (int j = 0; j < 32; j += kLanes) {
    Wide sum[kSlots] = {};
    for (int i = 0; i < 8; ++i) {
      Wide dLow, dHigh;
      std::memcpy(&dLow, d + 64 * i + j, sizeof(dLow));
      std::memcpy(&dHigh, d + 64 * i + 32 + j, sizeof(dHigh));
      for (int lane = 0; lane < kSlots; ++lane) {
        const float* low = base[lane] + 128 * i + j;
        Wide a, b;
        std::memcpy(&a, low, sizeof(a));
        std::memcpy(&b, low + 96, sizeof(b));
        sum[lane] += a * dLow + b * dHigh;
      }
    }
    for (int lane = 0; lane < kSlots; ++lane) kToPcm(sum[lane], pcm[lane] + j);
  }
}

#if defined(__x86_64__) || defined(__i386__)
#define TAVORO_MP3_WIDE_WINDOW 1

using Float8 = float __attribute__((vector_size(32)));
using Float16 = float __attribute__((vector_size(64)));

// As ToPcm16: clipped to +-32767 (a NaN kept, then 0), truncated toward zero.
__attribute__((target("avx"))) inline void ToPcm16x8(Float8 sums, int16_t* out) {
  const __m256 value = reinterpret_cast<__m256>(sums);
  const __m256 clipped = _mm256_min_ps(_mm256_set1_ps(32767.0f), _mm256_max_ps(_mm256_set1_ps(-32767.0f), value));
  const __m256 whole =
      _mm256_and_ps(_mm256_castsi256_ps(_mm256_cvttps_epi32(clipped)), _mm256_cmp_ps(value, value, _CMP_ORD_Q));
  const __m128i front = _mm_castps_si128(_mm256_castps256_ps128(whole));
  const __m128i back = _mm_castps_si128(_mm256_extractf128_ps(whole, 1));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packs_epi32(front, back));
}

__attribute__((target("avx512f"))) inline void ToPcm16x16(Float16 sums, int16_t* out) {
  const __m512 value = reinterpret_cast<__m512>(sums);
  const __m512 clipped = _mm512_min_ps(_mm512_set1_ps(32767.0f), _mm512_max_ps(_mm512_set1_ps(-32767.0f), value));
  const __m512i whole = _mm512_maskz_cvttps_epi32(_mm512_cmp_ps_mask(value, value, _CMP_ORD_Q), clipped);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_cvtsepi32_epi16(whole));
}

// Only called where the processor has AVX (AVX-512).
template <int kSlots>
__attribute__((target("avx"))) void WideWindow(const float* d, const float* const* base, int16_t (*pcm)[32]) {
  WindowSlots<Float8, kSlots, ToPcm16x8>(d, base, pcm);
}

template <int kSlots>
__attribute__((target("avx512f"))) void WidestWindow(const float* d, const float* const* base, int16_t (*pcm)[32]) {
  WindowSlots<Float16, kSlots, ToPcm16x16>(d, base, pcm);
}

// The DCTs of both channels' slots at once, from their subband samples to their histories, the
// left channel's in the low lanes: the same sums in each lane as the 4-float DCT of one channel.
// Only called where the processor has AVX (AVX-512).
[[gnu::always_inline]] inline void DctPair(const float (*const rows[2])[32], int slots, const unsigned* offsets,
                                           float* v0, float* v1, unsigned copy) {
  Float8 s[32], x[32];
  LoadSlots(rows, slots, s);
  Dct2<32>(s, x);
  float* const v[2] = {v0, v1};
  StoreSlots(x, slots, offsets, v, copy);
}

__attribute__((target("avx"))) void WideDctPair(const float (*const rows[2])[32], int slots,
                                                const unsigned* offsets, float* v0, float* v1, unsigned copy) {
  DctPair(rows, slots, offsets, v0, v1, copy);
}

__attribute__((target("avx512f"))) void WidestDctPair(const float (*const rows[2])[32], int slots,
                                                     const unsigned* offsets, float* v0, float* v1, unsigned copy) {
  DctPair(rows, slots, offsets, v0, v1, copy);
}
#endif

}  // namespace

CMp3Synthesis::CMp3Synthesis(unsigned vectorFloats) : m_width(SupportedVectorFloats(vectorFloats)) { Reset(); }

void CMp3Synthesis::Reset() {
  std::memset(m_v, 0, sizeof(m_v));
  m_offset = 0;
}

// The 64 values V[i] = sum_k cos((16 + i)(2k + 1) pi / 64) S[k] from one 32-point DCT X[m]:
// V[i] = X[16 + i] for i < 16, V[16] = 0, V[i] = -X[48 - i] for 17..47, V[i] = -X[i - 48]
// above. The DCTs of the group's slots run side by side, one slot in each lane.
void CMp3Synthesis::Matrix(const float (*rows)[32], int slots, const unsigned* offsets, float* v) {
  Float4 s[32], x[32];
  LoadSlots(&rows, slots, s);
  Dct2<32>(s, x);
  StoreSlots(x, slots, offsets, &v, kRingSize);
}

template <int kSlots>
void CMp3Synthesis::Window(const float* v, const unsigned* offsets, int16_t (*pcm)[32]) {
  const float* d = TheSynthesisTables().window;
  const float* base[kSlots];
  for (int lane = 0; lane < kSlots; ++lane) base[lane] = v + offsets[lane];
#if defined(TAVORO_MP3_WIDE_WINDOW)
  if (m_width == kWidestVectorFloats) {
    WidestWindow<kSlots>(d, base, pcm);
    return;
  }
  if (m_width == kWideVectorFloats) {
    WideWindow<kSlots>(d, base, pcm);
    return;
  }
#endif
  WindowSlots<Float4, kSlots, ToPcm16>(d, base, pcm);
}

int16_t* CMp3Synthesis::Synthesize(const float (*const rows[2])[32], int16_t* out, unsigned channels) {
  static_assert(18 % kGroup != 0, "the last group of a granule is the short one");
  for (int first = 0; first < 18; first += kGroup) {
    const int slots = first + kGroup <= 18 ? kGroup : 18 - first;
    unsigned offsets[kGroup];
    for (int lane = 0; lane < slots; ++lane) {
      m_offset = (m_offset + kRingSize - 64) & (kRingSize - 1);
      offsets[lane] = m_offset;
    }
    int16_t pcm[2][kGroup][32];
#if defined(TAVORO_MP3_WIDE_WINDOW)
    const bool pair = m_width >= kWideVectorFloats && channels == 2;
    if (pair) {
      const float (*const group[2])[32] = {rows[0] + first, rows[1] + first};
      if (m_width == kWidestVectorFloats)
        WidestDctPair(group, slots, offsets, m_v[0], m_v[1], kRingSize);
      else
        WideDctPair(group, slots, offsets, m_v[0], m_v[1], kRingSize);
    }
#else
    const bool pair = false;
#endif
    for (unsigned ch = 0; ch < channels; ++ch) {
      if (!pair) Matrix(rows[ch] + first, slots, offsets, m_v[ch]);
      if (slots == kGroup)
        Window<kGroup>(m_v[ch], offsets, pcm[ch]);
      else
        Window<18 % kGroup>(m_v[ch], offsets, pcm[ch]);
    }
    int16_t* slotOut = out + static_cast<size_t>(first) * 32 * channels;
    for (int lane = 0; lane < slots; ++lane, slotOut += 32 * channels) {
      if (channels == 1) {
        std::memcpy(slotOut, pcm[0][lane], sizeof(pcm[0][lane]));
        continue;
      }
      Interleave(pcm[0][lane], pcm[1][lane], slotOut);
    }
  }
  return out + 18 * 32 * channels;
}

}  // namespace engine::mp3
