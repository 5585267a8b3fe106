#include "engine/mp3/mp3_hybrid_filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/mp3/mp3_fast_dct.h"
#include "engine/mp3/mp3_synthesis.h"

// The 8-float helpers below are always inlined into the function of their instruction set, so no
// call passes a 256-bit vector between functions of different ones.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wpsabi"
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace engine::mp3 {

namespace {

using Float8 = float __attribute__((vector_size(32)));
using Float16 = float __attribute__((vector_size(64)));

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

const ImdctTables& TheImdctTables() {
  static const ImdctTables tables;
  return tables;
}

// Value is float, or Float4 (Float8, Float16) for four (eight, sixteen) subbands side by side; the
// window is shared.
template <typename Value>
[[gnu::always_inline]] inline void Imdct36(const ImdctTables& t, const Value* in, const float* window, Value* out) {
  // DCT-IV from the DCT-II c of X[k] 2 cos(pi (2k + 1) / 72): z[0] = c[0] / 2,
  // z[n] = c[n] - z[n - 1].
  Value scaled[18], c[18], z[18];
  for (int k = 0; k < 18; ++k) scaled[k] = in[k] * t.dct4Factors[k];
  Dct2<18>(scaled, c);
  Value previous = c[0] * 0.5f;
  z[0] = previous;
  for (int n = 1; n < 18; ++n) {
    previous = c[n] - previous;
    z[n] = previous;
  }
  for (int row = 0; row < 9; ++row) {
    const Value a = z[row + 9], b = -z[8 - row];
    out[row] = window[row] * a;
    out[17 - row] = -window[17 - row] * a;
    out[18 + row] = window[18 + row] * b;
    out[35 - row] = window[35 - row] * b;
  }
}

// Three 12-point IMDCTs of the interleaved windows, overlapped at 6, 12 and 18.
void Imdct3x12(const float* in, float* out) {
  const ImdctTables& t = TheImdctTables();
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

// kLanes (4, 8 or 16) long blocks side by side from subband sb on, one subband in each lane of
// Wide; the lines of subbands above the active ones are zero, and so is what their lanes add.
template <typename Wide, int kLanes>
[[gnu::always_inline]] inline void LongBlocks(const ImdctTables& t, const float* lines, const float* window,
                                              float (*overlap)[32], float (*slots)[32], unsigned sb) {
  static_assert(sizeof(Wide) == kLanes * sizeof(float));
  Wide in[18], out[36];
  // Lines k..k+3 of every lane's subband, turned so that each vector holds one line: block h of
  // row j holds subband 4h + j, so that the transpose of each block puts line k + i of subband
  // 4h + j in lane 4h + j of row i.
  auto lines4 = [lines](int k, int from, Wide* rows) __attribute__((always_inline)) {
    Wide r[4];
    for (int j = 0; j < 4; ++j) {
      Float4 block[kLanes / 4];
      for (int h = 0; h < kLanes / 4; ++h) block[h] = Load4(lines + 18 * (4 * h + j) + k);
      if constexpr (kLanes == 4) {
        r[j] = block[0];
      } else {
        const Float8 low = __builtin_shufflevector(block[0], block[1], 0, 1, 2, 3, 4, 5, 6, 7);
        if constexpr (kLanes == 8) {
          r[j] = low;
        } else {
          const Float8 high = __builtin_shufflevector(block[2], block[3], 0, 1, 2, 3, 4, 5, 6, 7);
          r[j] = __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
        }
      }
    }
    TransposeBlocks(r[0], r[1], r[2], r[3]);
    for (int i = from; i < 4; ++i) rows[i - from] = r[i];
  };
  for (int k = 0; k < 16; k += 4) lines4(k, 0, in + k);
  lines4(14, 2, in + 16);  // the last two lines, beside two already taken
  Imdct36(t, in, window, out);
  // Overlap-add, with the frequency inversion of odd samples in odd subbands.
  Wide inversion{};
  for (int lane = 0; lane < kLanes; ++lane) inversion[lane] = lane & 1 ? -1.0f : 1.0f;
  for (int i = 0; i < 18; ++i) {
    Wide previous, sum;
    std::memcpy(&previous, &overlap[i][sb], sizeof(previous));
    sum = out[i] + previous;
    if (i & 1) sum *= inversion;
    std::memcpy(&slots[i][sb], &sum, sizeof(sum));
    std::memcpy(&overlap[i][sb], &out[18 + i], sizeof(sum));
  }
}

void LongBlocks4(const ImdctTables& t, const float* lines, const float* window, float (*overlap)[32],
                 float (*slots)[32], unsigned sb) {
  LongBlocks<Float4, 4>(t, lines, window, overlap, slots, sb);
}

// The wider ones only where the processor has AVX (AVX-512).
#if defined(__x86_64__) || defined(__i386__)
#define TAVORO_MP3_WIDE_HYBRID 1
__attribute__((target("avx"))) void LongBlocks8(const ImdctTables& t, const float* lines, const float* window,
                                                float (*overlap)[32], float (*slots)[32], unsigned sb) {
  LongBlocks<Float8, 8>(t, lines, window, overlap, slots, sb);
}

__attribute__((target("avx512f"))) void LongBlocks16(const ImdctTables& t, const float* lines, const float* window,
                                                     float (*overlap)[32], float (*slots)[32], unsigned sb) {
  LongBlocks<Float16, 16>(t, lines, window, overlap, slots, sb);
}
#endif

}  // namespace

CMp3HybridFilter::CMp3HybridFilter(unsigned vectorFloats) : m_width(SupportedVectorFloats(vectorFloats)) {
  Reset();
}

void CMp3HybridFilter::Reset() { std::memset(m_overlap, 0, sizeof(m_overlap)); }

void CMp3HybridFilter::CopyOverlap(unsigned from, unsigned to) {
  std::memcpy(m_overlap[to], m_overlap[from], sizeof(m_overlap[0]));
}

void CMp3HybridFilter::Run(const FrameParams& frame, const GranuleChannel& g, unsigned channel,
                           const float* spectrum, float (*slots)[32]) {
  const ImdctTables& t = TheImdctTables();
  const unsigned active = std::min(32u, g.nonzeroSubbands + 1);
  const unsigned longSubbands = !g.ShortWindows() ? 32 : g.Mixed() ? frame.MixedLongSubbands() : 0;
  const unsigned longType = g.ShortWindows() ? 0 : g.window_switching_flag ? g.block_type : 0;
  // A mixed start or stop block is a long block whose two lowest subbands use the normal window.
  const unsigned normalSubbands = !g.ShortWindows() && g.window_switching_flag && g.mixed_block_flag ? 2 : 0;
  float (*overlap)[32] = m_overlap[channel];
  // Overlap-add, with the frequency inversion of odd samples in odd subbands.
  const Float4 inversion = {1.0f, -1.0f, 1.0f, -1.0f};
  for (unsigned sb = 0; sb < 32;) {
    if (sb % 4 == 0 && sb >= active) {
      // Four silent subbands: what overlaps from the last granule, then nothing.
      for (int i = 0; i < 18; ++i) {
        Float4 sum = Float4{} + Load4(&overlap[i][sb]);
        if (i & 1) sum *= inversion;
        Store4(&slots[i][sb], sum);
        Store4(&overlap[i][sb], Float4{});
      }
      sb += 4;
      continue;
    }
    // Runs of long blocks, as many side by side as the vectors hold.
    auto runs = [&](unsigned lanes) {
      return sb % lanes == 0 && sb < active && sb >= normalSubbands && sb + lanes <= longSubbands;
    };
    const float* window = t.window[longType];
#if defined(TAVORO_MP3_WIDE_HYBRID)
    if (m_width >= kWidestVectorFloats && runs(16)) {
      LongBlocks16(t, spectrum + 18 * sb, window, overlap, slots, sb);
      sb += 16;
      continue;
    }
    if (m_width >= kWideVectorFloats && runs(8)) {
      LongBlocks8(t, spectrum + 18 * sb, window, overlap, slots, sb);
      sb += 8;
      continue;
    }
#endif
    if (runs(4)) {
      LongBlocks4(t, spectrum + 18 * sb, window, overlap, slots, sb);
      sb += 4;
      continue;
    }
    float out[36];
    if (sb < active) {
      if (sb < longSubbands)
        Imdct36(t, spectrum + 18 * sb, t.window[sb < normalSubbands ? 0 : longType], out);
      else
        Imdct3x12(spectrum + 18 * sb, out);
    } else {
      std::fill(out, out + 36, 0.0f);
    }
    const float inversion = (sb & 1) ? -1.0f : 1.0f;
    for (int i = 0; i < 18; ++i) {
      const float sum = out[i] + overlap[i][sb];
      slots[i][sb] = (i & 1) ? sum * inversion : sum;
      overlap[i][sb] = out[18 + i];
    }
    ++sb;
  }
}

}  // namespace engine::mp3
