#include "engine/mp3/mp3_synthesis.h"

#include <cmath>
#include <cstring>

#include "engine/mp3/mp3_tables.h"

namespace engine::mp3 {

namespace {

struct SynthesisTables {
  float dct[32][32];  // cos(m (2k + 1) pi / 64)
  double window[512];
  SynthesisTables() {
    const double pi = 3.14159265358979323846;
    for (int m = 0; m < 32; ++m)
      for (int k = 0; k < 32; ++k) dct[m][k] = static_cast<float>(std::cos(m * (2 * k + 1) * pi / 64));
    for (int i = 0; i <= 256; ++i) window[i] = kSynthesisWindowHead[i];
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
  const SynthesisTables& t = Tables();
  float x[32];
  for (int m = 0; m < 32; ++m) {
    float sum = 0;
    for (int k = 0; k < 32; ++k) sum += t.dct[m][k] * s[k];
    x[m] = sum;
  }
  for (int i = 0; i < 16; ++i) v[i] = x[16 + i];
  v[16] = 0;
  for (int i = 17; i < 48; ++i) v[i] = -x[48 - i];
  for (int i = 48; i < 64; ++i) v[i] = -x[i - 48];
}

int16_t* CMp3Synthesis::Synthesize(const float (*const rows[2])[32], int16_t* out, unsigned channels) {
  const SynthesisTables& t = Tables();
  for (int slot = 0; slot < 18; ++slot) {
    m_offset = (m_offset + 1024 - 64) & 1023;
    for (unsigned ch = 0; ch < channels; ++ch) {
      float* v = m_v[ch];
      Matrix(rows[ch][slot], v + m_offset);
      // U[64 i + j] = V[128 i + j], U[64 i + 32 + j] = V[128 i + 96 + j]; out[j] = sum U D.
      for (int j = 0; j < 32; ++j) {
        double sum = 0;
        for (int i = 0; i < 8; ++i) {
          sum += v[(m_offset + 128 * i + j) & 1023] * t.window[64 * i + j];
          sum += v[(m_offset + 128 * i + 96 + j) & 1023] * t.window[64 * i + 32 + j];
        }
        out[j * channels + ch] = ToPcm16(sum);
      }
    }
    out += 32 * channels;
  }
  return out;
}

}  // namespace engine::mp3
