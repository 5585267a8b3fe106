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

// The 64 values V[i] = sum_k cos((16 + i)(2k + 1) pi / 64) S[k] from one 32-point DCT X[m]:
// V[i] = X[16 + i] for i < 16, V[16] = 0, V[i] = -X[48 - i] for 17..47, V[i] = -X[i - 48] above.
void CMp3Synthesis::Matrix(const float* s, float* v) {
  float x[32];
  Dct2<32>(s, x);
  for (int i = 0; i < 16; ++i) v[i] = x[16 + i];
  v[16] = 0;
  for (int i = 17; i < 48; ++i) v[i] = -x[48 - i];
  for (int i = 48; i < 64; ++i) v[i] = -x[i - 48];
}

int16_t* CMp3Synthesis::Synthesize(const float (*const rows[2])[32], int16_t* out, unsigned channels) {
  const float* d = Tables().window;
  for (int slot = 0; slot < 18; ++slot) {
    m_offset = (m_offset + 1024 - 64) & 1023;
    for (unsigned ch = 0; ch < channels; ++ch) {
      // Each V is kept twice, 1024 values apart, so the 16 slots read below never wrap.
      float* v = m_v[ch];
      Matrix(rows[ch][slot], v + m_offset);
      std::memcpy(v + m_offset + 1024, v + m_offset, 64 * sizeof(float));
      const float* base = v + m_offset;
      // U[64 i + j] = V[128 i + j], U[64 i + 32 + j] = V[128 i + 96 + j]; out[j] = sum U D.
      // Float sums: each output adds 16 products, far within float precision at 16-bit scale.
      float sums[32] = {};
      for (int i = 0; i < 8; ++i) {
        const float* low = base + 128 * i;
        const float* high = base + 128 * i + 96;
        const float* dLow = d + 64 * i;
        const float* dHigh = d + 64 * i + 32;
        for (int j = 0; j < 32; ++j) sums[j] += low[j] * dLow[j] + high[j] * dHigh[j];
      }
      int16_t pcm[32];
      for (int j = 0; j < 32; ++j) pcm[j] = ToPcm16(sums[j]);
      for (int j = 0; j < 32; ++j) out[j * channels + ch] = pcm[j];
    }
    out += 32 * channels;
  }
  return out;
}

}  // namespace engine::mp3
