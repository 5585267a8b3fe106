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
  // The DCT-IV output y (y[2k] = Re(u[k]), y[N/2 - 1 - 2k] = -Im(u[k]), u the rotated FFT
  // output) unfolds to x[n] = y[n + N/4] for n < N/4, x[n] = -y[3N/4 - 1 - n] up to 3N/4 and
  // x[n] = -y[n - 3N/4] after, so that y[m] lands negated at x[3N/4 - 1 - m], and also negated
  // at x[3N/4 + m] when m < N/4, else as it is at x[m - N/4]. Each rotated value goes straight
  // to its two places: one pass, and every product the same as through y.
  const int eighth = quarter / 2;
  for (int k = 0; k < eighth; ++k) {
    const float ur = (re[k] * rr[k] - im[k] * ri[k]) * scale;
    const float ui = (re[k] * ri[k] + im[k] * rr[k]) * scale;
    // y[2k] = ur with 2k < N/4; y[N/2 - 1 - 2k] = -ui with N/2 - 1 - 2k >= N/4.
    out[3 * quarter + 2 * k] = -ur;
    out[3 * quarter - 1 - 2 * k] = -ur;
    out[quarter - 1 - 2 * k] = -ui;
    out[quarter + 2 * k] = ui;
  }
  for (int k = eighth; k < quarter; ++k) {
    const float ur = (re[k] * rr[k] - im[k] * ri[k]) * scale;
    const float ui = (re[k] * ri[k] + im[k] * rr[k]) * scale;
    // y[2k] = ur with 2k >= N/4; y[N/2 - 1 - 2k] = -ui with N/2 - 1 - 2k < N/4.
    out[2 * k - quarter] = ur;
    out[3 * quarter - 1 - 2 * k] = -ur;
    out[5 * quarter - 1 - 2 * k] = ui;
    out[quarter + 2 * k] = ui;
  }
}

}  // namespace engine::aac
