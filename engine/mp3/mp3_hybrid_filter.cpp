#include "engine/mp3/mp3_hybrid_filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/mp3/mp3_fast_dct.h"

namespace engine::mp3 {

namespace {

// The 36-point IMDCT y[i] = sum_k X[k] cos(pi / 72 (2i + 19)(2k + 1)) is a folded 18-point
// DCT-IV z[n] = sum_k X[k] cos(pi / 72 (2n + 1)(2k + 1)): y[i] = z[i + 9] for i = 0..8,
// y[17 - i] = -y[i], y[i] = -z[26 - i] for i = 18..26 and y[53 - i] = y[i]. The 12-point one:
// y[5 - i] = -y[i] and y[17 - i] = y[i] for i = 6..8.
struct ImdctTables {
  float dct4Factors[18];  // 2 cos(pi (2k + 1) / 72): DCT-IV through a DCT-II
  float cos12[6][6];    // rows for i = 0..2 and 6..8
  float window[4][36];  // normal, start, short (unused: see shortWindow), stop
  float shortWindow[12];
  ImdctTables() {
    const double pi = 3.14159265358979323846;
    for (int k = 0; k < 18; ++k) dct4Factors[k] = static_cast<float>(2 * std::cos(pi * (2 * k + 1) / 72));
    for (int row = 0; row < 6; ++row) {
      int i = row < 3 ? row : row + 3;
      for (int k = 0; k < 6; ++k) cos12[row][k] = static_cast<float>(std::cos(pi / 24 * (2 * i + 7) * (2 * k + 1)));
    }
    for (int i = 0; i < 36; ++i) {
      double normal = std::sin(pi / 36 * (i + 0.5));
      window[0][i] = window[2][i] = static_cast<float>(normal);
      window[1][i] = static_cast<float>(i < 18 ? normal : i < 24 ? 1.0 : i < 30 ? std::sin(pi / 12 * (i - 18 + 0.5)) : 0.0);
      window[3][i] = static_cast<float>(i < 6 ? 0.0 : i < 12 ? std::sin(pi / 12 * (i - 6 + 0.5)) : i < 18 ? 1.0 : normal);
    }
    for (int i = 0; i < 12; ++i) shortWindow[i] = static_cast<float>(std::sin(pi / 12 * (i + 0.5)));
  }
};

const ImdctTables& Tables() {
  static const ImdctTables tables;
  return tables;
}

void Imdct36(const ImdctTables& t, const float* in, const float* window, float* out) {
  // DCT-IV from the DCT-II c of X[k] 2 cos(pi (2k + 1) / 72): z[0] = c[0] / 2,
  // z[n] = c[n] - z[n - 1], run as two interleaved chains z[n] = (c[n] - c[n - 1]) + z[n - 2].
  float scaled[18], c[18], z[18];
  for (int k = 0; k < 18; ++k) scaled[k] = in[k] * t.dct4Factors[k];
  Dct2<18>(scaled, c);
  z[0] = c[0] * 0.5f;
  z[1] = c[1] - z[0];
  for (int n = 2; n < 18; ++n) z[n] = (c[n] - c[n - 1]) + z[n - 2];
  for (int row = 0; row < 9; ++row) {
    const float a = z[row + 9], b = -z[8 - row];
    out[row] = window[row] * a;
    out[17 - row] = -window[17 - row] * a;
    out[18 + row] = window[18 + row] * b;
    out[35 - row] = window[35 - row] * b;
  }
}

// Three 12-point IMDCTs of the interleaved windows, overlapped at 6, 12 and 18.
void Imdct3x12(const float* in, float* out) {
  const ImdctTables& t = Tables();
  std::fill(out, out + 36, 0.0f);
  for (int w = 0; w < 3; ++w) {
    float y[12];
    for (int row = 0; row < 3; ++row) {
      float a = 0, b = 0;
      for (int k = 0; k < 6; ++k) {
        a += t.cos12[row][k] * in[3 * k + w];
        b += t.cos12[row + 3][k] * in[3 * k + w];
      }
      y[row] = a;
      y[5 - row] = -a;
      y[6 + row] = b;
      y[11 - row] = b;
    }
    float* dst = out + 6 + 6 * w;
    for (int i = 0; i < 12; ++i) dst[i] += t.shortWindow[i] * y[i];
  }
}

}  // namespace

void CMp3HybridFilter::Reset() { std::memset(m_overlap, 0, sizeof(m_overlap)); }

void CMp3HybridFilter::Run(const FrameParams& frame, const GranuleChannel& g, unsigned channel,
                           const float* spectrum, float (*slots)[32]) {
  const ImdctTables& t = Tables();
  const unsigned active = std::min(32u, g.nonzeroSubbands + 1);
  const unsigned longSubbands = !g.ShortWindows() ? 32 : g.Mixed() ? frame.MixedLongSubbands() : 0;
  const unsigned longType = g.ShortWindows() ? 0 : g.window_switching_flag ? g.block_type : 0;
  float out[36];
  for (unsigned sb = 0; sb < 32; ++sb) {
    float* overlap = m_overlap[channel][sb];
    if (sb < active) {
      if (sb < longSubbands)
        Imdct36(t, spectrum + 18 * sb, t.window[longType], out);
      else
        Imdct3x12(spectrum + 18 * sb, out);
    } else {
      std::fill(out, out + 36, 0.0f);
    }
    // Overlap-add, with the frequency inversion of odd samples in odd subbands.
    const float inversion = (sb & 1) ? -1.0f : 1.0f;
    for (int i = 0; i < 18; i += 2) {
      slots[i][sb] = out[i] + overlap[i];
      slots[i + 1][sb] = (out[i + 1] + overlap[i + 1]) * inversion;
    }
    std::memcpy(overlap, out + 18, 18 * sizeof(float));
  }
}

}  // namespace engine::mp3
