#include "engine/ac3/ac3_transform.h"

#include <cmath>

namespace ac3 {

Ac3Transform::Ac3Transform() {
  auto rotations = [](Rotations& r, int m) {
    for (int t = 0; t < m / 2; ++t) {
      const double pre = -M_PI * (t + 0.25) / m;
      const double post = -M_PI * t / m;
      r.preRe[t] = static_cast<float>(std::cos(pre));
      r.preIm[t] = static_cast<float>(std::sin(pre));
      r.postRe[t] = static_cast<float>(std::cos(post));
      r.postIm[t] = static_cast<float>(std::sin(post));
    }
  };
  rotations(m_long, 256);
  rotations(m_short, 128);
}

void Ac3Transform::DctIv(const float* x, int stride, int m, float* u) {
  const Rotations& r = m == 256 ? m_long : m_short;
  const engine::SplitFft& fft = m == 256 ? m_fftLong : m_fftShort;
  const int* reverse = fft.BitReverse();
  const int half = m / 2;
  float* __restrict re = m_workRe;
  float* __restrict im = m_workIm;
  for (int t = 0; t < half; ++t) {
    const float a = x[2 * t * stride], b = x[(m - 1 - 2 * t) * stride];
    const int at = reverse[t];
    re[at] = a * r.preRe[t] - b * r.preIm[t];
    im[at] = a * r.preIm[t] + b * r.preRe[t];
  }
  fft.Run(re, im);
  for (int j = 0; j < half; ++j) {
    u[2 * j] = re[j] * r.postRe[j] - im[j] * r.postIm[j];
    u[m - 1 - 2 * j] = -(re[j] * r.postIm[j] + im[j] * r.postRe[j]);
  }
}

// y[n] = sum_k X[k] cos(pi/512 (2k+1)(n + 1/2 + 128)), from the DCT-IV u of size 256.
void Ac3Transform::Long(const float* coeffs, float* out) {
  DctIv(coeffs, 1, 256, m_u);
  for (int n = 0; n < 128; ++n) out[n] = m_u[n + 128];
  for (int n = 128; n < 384; ++n) out[n] = -m_u[383 - n];
  for (int n = 384; n < 512; ++n) out[n] = -m_u[n - 384];
}

// First half: y1[n] = sum_k X[2k] cos(pi/256 (2k+1)(n + 1/2)); second half:
// y2[n] = sum_k X[2k+1] cos(pi/256 (2k+1)(n + 1/2 + 128)).
void Ac3Transform::ShortPair(const float* coeffs, float* out) {
  DctIv(coeffs, 2, 128, m_u);
  DctIv(coeffs + 1, 2, 128, m_u2);
  for (int n = 0; n < 128; ++n) out[n] = m_u[n];
  for (int n = 128; n < 256; ++n) out[n] = -m_u[255 - n];
  float* second = out + 256;
  for (int n = 0; n < 128; ++n) second[n] = -m_u2[127 - n];
  for (int n = 128; n < 256; ++n) second[n] = -m_u2[n - 128];
}

}  // namespace ac3
