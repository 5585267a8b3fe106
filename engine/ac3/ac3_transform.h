#pragma once
// The inverse transform of the AC-3 core: a DCT-IV computed with a quarter-length complex FFT
// (pre-twiddle, FFT, post-twiddle), unfolded into the 512 time samples of one block.
#include "engine/split_fft.h"

namespace ac3 {

class Ac3Transform {
 public:
  Ac3Transform();

  // Long block: 256 coefficients into 512 unwindowed samples.
  void Long(const float* coeffs, float* out);
  // Block pair (blksw): even coefficients make the first 256 samples, odd ones the second 256.
  void ShortPair(const float* coeffs, float* out);

  // DCT-IV of size m (256 or 128): u[j] = sum_k x[k] cos(pi/m (k+1/2)(j+1/2)).
  void DctIv(const float* x, int stride, int m, float* u);

 private:
  // Pre- and post-rotations of one DCT-IV size: exp(-i pi (t + 1/4) / m) and exp(-i pi t / m).
  struct Rotations {
    float preRe[128], preIm[128], postRe[128], postIm[128];
  };

  Rotations m_long, m_short;
  engine::SplitFft m_fftLong{128}, m_fftShort{64};
  float m_workRe[128], m_workIm[128];
  float m_u[256];
  float m_u2[128];
};

}  // namespace ac3
