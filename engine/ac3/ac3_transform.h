#pragma once
// The inverse transform of the AC-3 core: a DCT-IV computed with a quarter-length complex FFT
// (pre-twiddle, FFT, post-twiddle), unfolded into the 512 time samples of one block.
#include <complex>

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
  void Fft(std::complex<float>* data, int n);

  std::complex<float> m_preLong[64 * 2];
  std::complex<float> m_postLong[64 * 2];
  std::complex<float> m_preShort[64];
  std::complex<float> m_postShort[64];
  std::complex<float> m_fftTwiddle[64];  // exp(-2 pi i k / 128)
  int m_bitReverse128[128];
  int m_bitReverse64[64];
  std::complex<float> m_work[128];
  float m_u[256];
  float m_u2[128];
};

}  // namespace ac3
