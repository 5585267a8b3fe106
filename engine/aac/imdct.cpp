#include "engine/aac/imdct.h"

#include <cmath>
#include <numbers>

namespace engine::aac {

Imdct::Imdct(int n) : m_n(n), m_fft(n / 4) {
  const int half = n / 2;
  const int quarter = n / 4;
  m_rotationRe.resize(static_cast<size_t>(quarter));
  m_rotationIm.resize(static_cast<size_t>(quarter));
  for (int j = 0; j < quarter; ++j) {
    const double angle = -std::numbers::pi * (j + 0.125) / half;
    m_rotationRe[static_cast<size_t>(j)] = static_cast<float>(std::cos(angle));
    m_rotationIm[static_cast<size_t>(j)] = static_cast<float>(std::sin(angle));
  }
}

void Imdct::Transform(const float* spectrum, float* out, float* work) const {
  const int half = m_n / 2;
  const int quarter = m_n / 4;
  float* re = work;
  float* im = work + quarter;
  const float* rr = m_rotationRe.data();
  const float* ri = m_rotationIm.data();
  const int* reverse = m_fft.BitReverse();
  // DCT-IV of the N/2 values: pair even and mirrored odd lines, rotate, and store in
  // bit-reversed order for the FFT.
  for (int j = 0; j < quarter; ++j) {
    const float a = spectrum[2 * j];
    const float b = spectrum[half - 1 - 2 * j];
    const int r = reverse[j];
    re[r] = a * rr[j] - b * ri[j];
    im[r] = a * ri[j] + b * rr[j];
  }
  m_fft.Run(re, im);
  const float scale = 2.0f / static_cast<float>(m_n);
  // y[2k] = Re(u[k]), y[N/2 - 1 - 2k] = -Im(u[k]), u = rotated FFT output.
  float* y = out + half;  // the DCT-IV output goes to the second half first
  for (int k = 0; k < quarter; ++k) {
    const float ur = re[k] * rr[k] - im[k] * ri[k];
    const float ui = re[k] * ri[k] + im[k] * rr[k];
    y[2 * k] = ur * scale;
    y[half - 1 - 2 * k] = -ui * scale;
  }
  // Unfold in place: x[n] = y[n + N/4] for n < N/4, x[n] = -y[3N/4 - 1 - n] up to 3N/4,
  // x[n] = -y[n - 3N/4] after. y's second half is read first, then its first half in mirrored
  // pairs, so that nothing is overwritten before it is read.
  for (int n = 0; n < quarter; ++n) {
    out[n] = y[n + quarter];
    out[half - 1 - n] = -y[n + quarter];
  }
  for (int i = 0; i < quarter / 2; ++i) {
    const float a = y[i];
    const float b = y[quarter - 1 - i];
    out[3 * quarter + i] = -a;
    out[m_n - 1 - i] = -b;
    out[3 * quarter - 1 - i] = -a;
    out[half + i] = -b;
  }
}

}  // namespace engine::aac
