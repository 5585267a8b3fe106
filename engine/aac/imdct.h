#pragma once
// Inverse modified discrete cosine transform of AAC, x[n] = 2/N sum X[k] cos(2pi/N (n + n0)
// (k + 1/2)) with n0 = (N/2 + 1)/2, for N = 2048 and N = 256. The N/2-point DCT-IV at its heart
// runs as an N/4-point complex FFT between a pre- and a post-rotation.
#include <vector>

#include "engine/split_fft.h"

namespace engine::aac {

class Imdct {
 public:
  explicit Imdct(int n);

  // N/2 spectral values in, N time samples out. `work` holds N/2 floats; none of the three
  // areas may overlap.
  void Transform(const float* spectrum, float* out, float* work) const;
  int Size() const { return m_n; }

 private:
  int m_n;
  std::vector<float> m_rotationRe, m_rotationIm;  // exp(-i pi (j + 1/8) / (N/2))
  SplitFft m_fft;
};

}  // namespace engine::aac
