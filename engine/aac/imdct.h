#pragma once
// Inverse modified discrete cosine transform of AAC, x[n] = 2/N sum X[k] cos(2pi/N (n + n0)
// (k + 1/2)) with n0 = (N/2 + 1)/2, for N = 2048 and N = 256. The N/2-point DCT-IV at its heart
// runs as an N/8-point... N/4-point complex FFT between a pre- and a post-rotation.
#include <complex>
#include <vector>

namespace engine::aac {

class Imdct {
 public:
  explicit Imdct(int n);

  // N/2 spectral values in, N time samples out. `work` holds N/4 complex values.
  void Transform(const float* spectrum, float* out, std::complex<float>* work) const;
  int Size() const { return m_n; }

 private:
  void Fft(std::complex<float>* data) const;

  int m_n;
  std::vector<std::complex<float>> m_rotation;  // exp(-i pi (j + 1/8) / (N/2)), scaled for the pre-rotation
  std::vector<std::complex<float>> m_twiddle;   // exp(-2 pi i j / (N/4))
  std::vector<int> m_bitReverse;
};

}  // namespace engine::aac
