#include "engine/mp3/mp3_synthesis.h"

#include <cmath>
#include <cstring>

#include "engine/mp3/mp3_tables.h"

namespace engine::mp3 {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Factors 2 cos(pi (2k + 1) / (2N)) of the odd half of an N-point DCT-II, N = 32 .. 4.
struct SynthesisTables {
  float oddFactors[6][16];  // [log2 N][k]
  float window[512];
  SynthesisTables() {
    for (int log = 2; log <= 5; ++log) {
      int n = 1 << log;
      for (int k = 0; k < n / 2; ++k) oddFactors[log][k] = static_cast<float>(2 * std::cos(kPi * (2 * k + 1) / (2 * n)));
    }
    for (int i = 0; i <= 256; ++i) window[i] = static_cast<float>(kSynthesisWindowHead[i]);
    // D[512 - i] = -D[i], except at multiples of 64 where the sign stays.
    for (int i = 1; i < 256; ++i) window[512 - i] = (i % 64 == 0) ? window[i] : -window[i];
  }
};

const SynthesisTables& Tables() {
  static const SynthesisTables tables;
  return tables;
}

// X[m] = sum_k s[k] cos(pi m (2k + 1) / (2N)). The even outputs are the N/2-point DCT of
// s[k] + s[N-1-k]; the odd ones follow from the N/2-point DCT c of (s[k] - s[N-1-k]) times
// 2 cos(pi (2k + 1) / (2N)): X[1] = c[0] / 2, X[2r + 1] = c[r] - X[2r - 1].
template <int N>
[[gnu::always_inline]] inline void Dct2(const float* s, float* x) {
  if constexpr (N == 2) {
    x[0] = s[0] + s[1];
    x[1] = (s[0] - s[1]) * 0.70710678118654752f;
  } else {
    constexpr int kHalf = N / 2;
    constexpr int kLog = N == 32 ? 5 : N == 16 ? 4 : N == 8 ? 3 : 2;
    const float* factors = Tables().oddFactors[kLog];
    float sums[kHalf], differences[kHalf], even[kHalf], odd[kHalf];
    for (int k = 0; k < kHalf; ++k) {
      sums[k] = s[k] + s[N - 1 - k];
      differences[k] = (s[k] - s[N - 1 - k]) * factors[k];
    }
    Dct2<kHalf>(sums, even);
    Dct2<kHalf>(differences, odd);
    float previous = odd[0] * 0.5f;
    x[0] = even[0];
    x[1] = previous;
    for (int r = 1; r < kHalf; ++r) {
      x[2 * r] = even[r];
      previous = odd[r] - previous;
      x[2 * r + 1] = previous;
    }
  }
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
      double sums[32] = {};
      for (int i = 0; i < 8; ++i) {
        const float* low = base + 128 * i;
        const float* high = base + 128 * i + 96;
        const float* dLow = d + 64 * i;
        const float* dHigh = d + 64 * i + 32;
        for (int j = 0; j < 32; ++j) sums[j] += static_cast<double>(low[j] * dLow[j]) + static_cast<double>(high[j] * dHigh[j]);
      }
      for (int j = 0; j < 32; ++j) out[j * channels + ch] = ToPcm16(sums[j]);
    }
    out += 32 * channels;
  }
  return out;
}

}  // namespace engine::mp3
