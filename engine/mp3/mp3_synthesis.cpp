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

}  // namespace

CMp3Synthesis::CMp3Synthesis() { Reset(); }

void CMp3Synthesis::Reset() {
  std::memset(m_v, 0, sizeof(m_v));
  m_offset = 0;
}

// The 64 values V[i] = sum_k cos((16 + i)(2k + 1) pi / 64) S[k] from one 32-point DCT X[m]
// (lane of x): V[i] = X[16 + i] for i < 16, V[16] = 0, V[i] = -X[48 - i] for 17..47,
// V[i] = -X[i - 48] above.
void CMp3Synthesis::Matrix(const Float4* x, int lane, float* v) {
  for (int i = 0; i < 16; ++i) v[i] = x[16 + i][lane];
  v[16] = 0;
  for (int i = 17; i < 48; ++i) v[i] = -x[48 - i][lane];
  for (int i = 48; i < 64; ++i) v[i] = -x[i - 48][lane];
}

int16_t* CMp3Synthesis::Synthesize(const float (*const rows[2])[32], int16_t* out, unsigned channels) {
  const float* d = Tables().window;
  const unsigned start = m_offset;
  for (unsigned ch = 0; ch < channels; ++ch) {
    unsigned offset = start;
    float* v = m_v[ch];
    for (int first = 0; first < 18; first += 4) {
      // The DCTs of four slots at once (the last group has two; its other lanes are zero).
      const int slots = first + 4 <= 18 ? 4 : 18 - first;
      Float4 s[32], x[32];
      for (int k = 0; k < 32; ++k) {
        Float4 lanes = {};
        for (int lane = 0; lane < slots; ++lane) lanes[lane] = rows[ch][first + lane][k];
        s[k] = lanes;
      }
      Dct2<32>(s, x);
      for (int lane = 0; lane < slots; ++lane) {
        offset = (offset + 1024 - 64) & 1023;
        // Each V is kept twice, 1024 values apart, so the 16 slots read below never wrap.
        Matrix(x, lane, v + offset);
        std::memcpy(v + offset + 1024, v + offset, 64 * sizeof(float));
        const float* base = v + offset;
        // U[64 i + j] = V[128 i + j], U[64 i + 32 + j] = V[128 i + 96 + j]; out[j] = sum U D.
        // Float sums: each output adds 16 products, far within float precision at 16-bit scale.
        // Four outputs at a time, their sums held in a register across the 16 rows.
        int16_t pcm[32];
        for (int j = 0; j < 32; j += 4) {
          Float4 sum = {};
          for (int i = 0; i < 8; ++i) {
            const float* low = base + 128 * i + j;
            const float* dLow = d + 64 * i + j;
            sum += Load4(low) * Load4(dLow) + Load4(low + 96) * Load4(dLow + 32);
          }
          ToPcm16(sum, pcm + j);
        }
        int16_t* slotOut = out + static_cast<size_t>(first + lane) * 32 * channels + ch;
        for (int j = 0; j < 32; ++j) slotOut[j * channels] = pcm[j];
      }
    }
    m_offset = offset;
  }
  return out + 18 * 32 * channels;
}

}  // namespace engine::mp3
