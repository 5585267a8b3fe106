#include "engine/mp3/mp3_hybrid_filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::mp3 {

namespace {

struct ImdctTables {
  float long36[4][36][18];  // window of block type 0, 1, 3 (and 2 unused) times the cosine
  float short12[12][6];     // short window times the cosine
  ImdctTables() {
    const double pi = 3.14159265358979323846;
    double window[4][36];
    for (int i = 0; i < 36; ++i) window[0][i] = std::sin(pi / 36 * (i + 0.5));
    for (int i = 0; i < 36; ++i) {
      window[1][i] = i < 18 ? window[0][i] : i < 24 ? 1.0 : i < 30 ? std::sin(pi / 12 * (i - 18 + 0.5)) : 0.0;
      window[3][i] = i < 6 ? 0.0 : i < 12 ? std::sin(pi / 12 * (i - 6 + 0.5)) : i < 18 ? 1.0 : window[0][i];
      window[2][i] = window[0][i];
    }
    for (int type = 0; type < 4; ++type)
      for (int i = 0; i < 36; ++i)
        for (int k = 0; k < 18; ++k)
          long36[type][i][k] =
              static_cast<float>(window[type][i] * std::cos(pi / 72 * (2 * i + 1 + 18) * (2 * k + 1)));
    for (int i = 0; i < 12; ++i)
      for (int k = 0; k < 6; ++k)
        short12[i][k] =
            static_cast<float>(std::sin(pi / 12 * (i + 0.5)) * std::cos(pi / 24 * (2 * i + 1 + 6) * (2 * k + 1)));
  }
};

const ImdctTables& Tables() {
  static const ImdctTables tables;
  return tables;
}

void Imdct36(const float* in, const float (*table)[18], float* out) {
  for (int i = 0; i < 36; ++i) {
    float sum = 0;
    for (int k = 0; k < 18; ++k) sum += table[i][k] * in[k];
    out[i] = sum;
  }
}

// Three 12-point IMDCTs of the interleaved windows, overlapped at 6, 12 and 18.
void Imdct3x12(const float* in, float* out) {
  const ImdctTables& t = Tables();
  std::fill(out, out + 36, 0.0f);
  for (int w = 0; w < 3; ++w) {
    for (int i = 0; i < 12; ++i) {
      float sum = 0;
      for (int k = 0; k < 6; ++k) sum += t.short12[i][k] * in[3 * k + w];
      out[6 + 6 * w + i] += sum;
    }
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
        Imdct36(spectrum + 18 * sb, t.long36[longType], out);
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
