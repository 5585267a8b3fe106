#include "engine/mp3/mp3_synthesis.h"

#include <cstring>

#include "engine/mp3/mp3_fast_dct.h"
#include "engine/mp3/mp3_tables.h"

namespace engine::mp3 {

namespace {

struct SynthesisTables {
  float window[512];
  SynthesisTables() {
    for (int i = 0; i <= 256; ++i) window[i] = static_cast<float>(kSynthesisWindowHead[i]);
    // D[512 - i] = -D[i], except at multiples of 64 where the sign stays.
    for (int i = 1; i < 256; ++i) window[512 - i] = (i % 64 == 0) ? window[i] : -window[i];
  }
};

const SynthesisTables& Tables() {
  static const SynthesisTables tables;
  return tables;
}

// {a[0], b[3], b[2], b[1]}: four values of a run read backwards across two vectors.
inline Float4 BackwardsAcross(Float4 a, Float4 b) { return __builtin_shufflevector(a, b, 0, 7, 6, 5); }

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

}  // namespace

CMp3Synthesis::CMp3Synthesis() { Reset(); }

void CMp3Synthesis::Reset() {
  std::memset(m_v, 0, sizeof(m_v));
  m_offset = 0;
}

// The 64 values V[i] = sum_k cos((16 + i)(2k + 1) pi / 64) S[k] from one 32-point DCT X[m]:
// V[i] = X[16 + i] for i < 16, V[16] = 0, V[i] = -X[48 - i] for 17..47, V[i] = -X[i - 48]
// above. The DCTs of the group's slots run side by side, one slot in each lane.
void CMp3Synthesis::Matrix(const float (*rows)[32], int slots, const unsigned* offsets, float* v) {
  Float4 s[32], x[32];
  const Float4 zero = {};
  for (int k = 0; k < 32; k += 4) {
    Float4 r[kGroup];
    for (int lane = 0; lane < kGroup; ++lane) r[lane] = lane < slots ? Load4(rows[lane] + k) : zero;
    Transpose4(r[0], r[1], r[2], r[3]);
    for (int lane = 0; lane < kGroup; ++lane) s[k + lane] = r[lane];
  }
  Dct2<32>(s, x);
  // Back to one slot per vector: own[lane][b] holds X[4b..4b+3] of the lane's slot; own[lane][8]
  // stands for X[32], a negative zero so that V[16] comes out as +0.
  Float4 own[kGroup][9];
  for (int b = 0; b < 8; ++b) {
    Float4 c[kGroup] = {x[4 * b], x[4 * b + 1], x[4 * b + 2], x[4 * b + 3]};
    Transpose4(c[0], c[1], c[2], c[3]);
    for (int lane = 0; lane < kGroup; ++lane) own[lane][b] = c[lane];
  }
  for (int lane = 0; lane < slots; ++lane) {
    own[lane][8] = Float4{-0.0f, 0.0f, 0.0f, 0.0f};
    const Float4* y = own[lane];
    float* block = v + offsets[lane];
    for (int b = 0; b < 4; ++b) {
      Store4(block + 4 * b, y[4 + b]);                             // V[0..15] = X[16..31]
      Store4(block + 16 + 4 * b, -BackwardsAcross(y[8 - b], y[7 - b]));  // V[16..31] = -X[32..17]
      Store4(block + 32 + 4 * b, -BackwardsAcross(y[4 - b], y[3 - b]));  // V[32..47] = -X[16..1]
      Store4(block + 48 + 4 * b, -y[b]);                           // V[48..63] = -X[0..15]
    }
    std::memcpy(block + kRingSize, block, 64 * sizeof(float));
  }
}

// U[64 i + j] = V[128 i + j], U[64 i + 32 + j] = V[128 i + 96 + j]; out[j] = sum U D.
// Float sums: each output adds 16 products, far within float precision at 16-bit scale.
template <int kSlots>
void CMp3Synthesis::Window(const float* v, const unsigned* offsets, int16_t (*pcm)[32]) {
  const float* d = Tables().window;
  const float* base[kSlots];
  for (int lane = 0; lane < kSlots; ++lane) base[lane] = v + offsets[lane];
  for (int j = 0; j < 32; j += 4) {
    Float4 sum[kSlots] = {};
    for (int i = 0; i < 8; ++i) {
      const Float4 dLow = Load4(d + 64 * i + j);
      const Float4 dHigh = Load4(d + 64 * i + 32 + j);
      for (int lane = 0; lane < kSlots; ++lane) {
        const float* low = base[lane] + 128 * i + j;
        sum[lane] += Load4(low) * dLow + Load4(low + 96) * dHigh;
      }
    }
    for (int lane = 0; lane < kSlots; ++lane) ToPcm16(sum[lane], pcm[lane] + j);
  }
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
    for (unsigned ch = 0; ch < channels; ++ch) {
      Matrix(rows[ch] + first, slots, offsets, m_v[ch]);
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
