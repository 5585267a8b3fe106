#include "engine/ac3/ac3_transform.h"

#include <cmath>

namespace ac3 {

namespace {

// out[2k] = a[k] and out[2k+1] = b[-k] for k < count, both negated when Negate: the unfolding of
// a DCT-IV's halves into time samples, which reads one half forwards and the other backwards.
template <bool Negate>
void Interleave(const float* __restrict a, const float* __restrict b, float* __restrict out, int count) {
  for (int k = 0; k < count; ++k) {
    out[2 * k] = Negate ? -a[k] : a[k];
    out[2 * k + 1] = Negate ? -b[-k] : b[-k];
  }
}

}  // namespace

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

template <int M, int Stride>
void Ac3Transform::DctIvHalves(const float* x, float* __restrict even, float* __restrict odd) {
  constexpr int kHalf = M / 2;
  const Rotations& r = M == 256 ? m_long : m_short;
  const engine::SplitFft& fft = M == 256 ? m_fftLong : m_fftShort;
  // Split the input into its even terms forwards and its odd terms backwards, rotate (both on
  // whole vectors), then move into the FFT's bit-reversed input order.
  float a[kHalf], b[kHalf];
  for (int t = 0; t < kHalf; ++t) {
    a[t] = x[2 * t * Stride];
    b[kHalf - 1 - t] = x[(2 * t + 1) * Stride];
  }
  float rotatedRe[kHalf], rotatedIm[kHalf];
  for (int t = 0; t < kHalf; ++t) {
    rotatedRe[t] = a[t] * r.preRe[t] - b[t] * r.preIm[t];
    rotatedIm[t] = a[t] * r.preIm[t] + b[t] * r.preRe[t];
  }
  const int* reverse = fft.BitReverse();
  float* __restrict re = m_workRe;
  float* __restrict im = m_workIm;
  for (int t = 0; t < kHalf; ++t) re[reverse[t]] = rotatedRe[t], im[reverse[t]] = rotatedIm[t];
  fft.Run(re, im);
  for (int j = 0; j < kHalf; ++j) {
    even[j] = re[j] * r.postRe[j] - im[j] * r.postIm[j];
    odd[j] = -(re[j] * r.postIm[j] + im[j] * r.postRe[j]);
  }
}

// y[n] = sum_k X[k] cos(pi/512 (2k+1)(n + 1/2 + 128)), from the DCT-IV u of size 256:
// y[n] = u[n + 128] below 128, -u[383 - n] below 384, -u[n - 384] above.
void Ac3Transform::Long(const float* coeffs, float* out) {
  DctIvHalves<256, 1>(coeffs, m_even, m_odd);
  Interleave<false>(m_even + 64, m_odd + 63, out, 64);
  Interleave<true>(m_odd, m_even + 127, out + 128, 128);
  Interleave<true>(m_even, m_odd + 127, out + 384, 64);
}

// First half: y1[n] = sum_k X[2k] cos(pi/256 (2k+1)(n + 1/2)); second half:
// y2[n] = sum_k X[2k+1] cos(pi/256 (2k+1)(n + 1/2 + 128)). With u and u2 the DCT-IVs of size
// 128 of the even and odd coefficients: y1[n] = u[n], then -u[255 - n]; y2[n] = -u2[127 - n],
// then -u2[n - 128].
void Ac3Transform::ShortPair(const float* coeffs, float* out) {
  DctIvHalves<128, 2>(coeffs, m_even, m_odd);
  DctIvHalves<128, 2>(coeffs + 1, m_even2, m_odd2);
  Interleave<false>(m_even, m_odd + 63, out, 64);
  Interleave<true>(m_odd, m_even + 63, out + 128, 64);
  float* second = out + 256;
  Interleave<true>(m_odd2, m_even2 + 63, second, 64);
  Interleave<true>(m_even2, m_odd2 + 63, second + 128, 64);
}

}  // namespace ac3
