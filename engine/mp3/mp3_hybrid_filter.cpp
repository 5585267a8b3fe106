#include "engine/mp3/mp3_hybrid_filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::mp3 {

namespace {

// The 36-point IMDCT y[i] = sum_k X[k] cos(pi / 72 (2i + 19)(2k + 1)) has only 18 distinct
// outputs: y[17 - i] = -y[i] and y[53 - i] = y[i] for i = 18..26. The 12-point one likewise:
// y[5 - i] = -y[i] and y[17 - i] = y[i] for i = 6..8.
struct ImdctTables {
  float cos36[18][20] = {};  // [k][row], rows for i = 0..8 and 18..26, two rows of padding
  float cos12[6][6];    // rows for i = 0..2 and 6..8
  float window[4][36];  // normal, start, short (unused: see shortWindow), stop
  float shortWindow[12];
  ImdctTables() {
    const double pi = 3.14159265358979323846;
    for (int row = 0; row < 18; ++row) {
      int i = row < 9 ? row : row + 9;
      for (int k = 0; k < 18; ++k) cos36[k][row] = static_cast<float>(std::cos(pi / 72 * (2 * i + 19) * (2 * k + 1)));
    }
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

void Imdct36(const float* in, const float* window, float* out) {
  const ImdctTables& t = Tables();
  // Accumulated row by row for every input, so the 18 sums run side by side.
  float y[20] = {};
  for (int k = 0; k < 18; ++k) {
    const float x = in[k];
    for (int row = 0; row < 20; ++row) y[row] += t.cos36[k][row] * x;
  }
  for (int row = 0; row < 9; ++row) {
    const float a = y[row], b = y[row + 9];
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
        Imdct36(spectrum + 18 * sb, t.window[longType], out);
      else
        Imdct3x12(spectrum + 18 * sb, out);
      for (int i = 0; i < 18; ++i) {
        slots[i][sb] = out[i] + overlap[i];
        overlap[i] = out[18 + i];
      }
    } else {
      for (int i = 0; i < 18; ++i) {
        slots[i][sb] = overlap[i];
        overlap[i] = 0;
      }
    }
    if (sb & 1)
      for (int i = 1; i < 18; i += 2) slots[i][sb] = -slots[i][sb];
  }
}

}  // namespace engine::mp3
