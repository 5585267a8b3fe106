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

 private:
  // Pre- and post-rotations of one DCT-IV size: exp(-i pi (t + 1/4) / m) and exp(-i pi t / m).
  struct Rotations {
    float preRe[128], preIm[128], postRe[128], postIm[128];
  };

  // DCT-IV of size M (256 or 128) of x[k * Stride]: u[j] = sum_k x[k] cos(pi/M (k+1/2)(j+1/2)),
  // given as its two halves even[j] = u[2j] and odd[j] = u[M-1-2j], j < M/2, which the callers
  // unfold from without another pass.
  template <int M, int Stride>
  void DctIvHalves(const float* x, float* even, float* odd);

  Rotations m_long, m_short;
  engine::SplitFft m_fftLong{128}, m_fftShort{64};
  float m_workRe[128], m_workIm[128];
  float m_even[128], m_odd[128];
  float m_even2[64], m_odd2[64];
};

}  // namespace ac3
