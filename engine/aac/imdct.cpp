#include "engine/aac/imdct.h"

#include <cmath>
#include <numbers>

namespace engine::aac {

Imdct::Imdct(int n) : m_n(n) {
  const int half = n / 2;
  const int quarter = n / 4;
  m_rotationRe.resize(static_cast<size_t>(quarter));
  m_rotationIm.resize(static_cast<size_t>(quarter));
  for (int j = 0; j < quarter; ++j) {
    const double angle = -std::numbers::pi * (j + 0.125) / half;
    m_rotationRe[static_cast<size_t>(j)] = static_cast<float>(std::cos(angle));
    m_rotationIm[static_cast<size_t>(j)] = static_cast<float>(std::sin(angle));
  }
  m_twiddleRe.resize(static_cast<size_t>(quarter));
  m_twiddleIm.resize(static_cast<size_t>(quarter));
  for (int span = 1; span < quarter; span *= 2) {
    for (int j = 0; j < span; ++j) {
      const double angle = -std::numbers::pi * j / span;
      m_twiddleRe[static_cast<size_t>(span + j)] = static_cast<float>(std::cos(angle));
      m_twiddleIm[static_cast<size_t>(span + j)] = static_cast<float>(std::sin(angle));
    }
  }
  int bits = 0;
  while ((1 << bits) < quarter) ++bits;
  m_bitReverse.resize(static_cast<size_t>(quarter));
  for (int i = 0; i < quarter; ++i) {
    int r = 0;
    for (int b = 0; b < bits; ++b)
      if (i & (1 << b)) r |= 1 << (bits - 1 - b);
    m_bitReverse[static_cast<size_t>(i)] = r;
  }
}

// Radix-2 decimation in time over input already in bit-reversed order.
void Imdct::Fft(float* __restrict re, float* __restrict im) const {
  const int size = m_n / 4;
  for (int i = 0; i < size; i += 2) {
    const float ar = re[i], ai = im[i], br = re[i + 1], bi = im[i + 1];
    re[i] = ar + br;
    im[i] = ai + bi;
    re[i + 1] = ar - br;
    im[i + 1] = ai - bi;
  }
  for (int span = 2; span < size; span *= 2) {
    const float* __restrict wr = m_twiddleRe.data() + span;
    const float* __restrict wi = m_twiddleIm.data() + span;
    for (int start = 0; start < size; start += 2 * span) {
      float* __restrict lr = re + start;
      float* __restrict li = im + start;
      float* __restrict hr = lr + span;
      float* __restrict hi = li + span;
      for (int j = 0; j < span; ++j) {
        const float tr = hr[j] * wr[j] - hi[j] * wi[j];
        const float ti = hr[j] * wi[j] + hi[j] * wr[j];
        hr[j] = lr[j] - tr;
        hi[j] = li[j] - ti;
        lr[j] += tr;
        li[j] += ti;
      }
    }
  }
}

void Imdct::Transform(const float* spectrum, float* out, float* work) const {
  const int half = m_n / 2;
  const int quarter = m_n / 4;
  float* re = work;
  float* im = work + quarter;
  const float* rr = m_rotationRe.data();
  const float* ri = m_rotationIm.data();
  // DCT-IV of the N/2 values: pair even and mirrored odd lines, rotate, and store in
  // bit-reversed order for the FFT.
  for (int j = 0; j < quarter; ++j) {
    const float a = spectrum[2 * j];
    const float b = spectrum[half - 1 - 2 * j];
    const int r = m_bitReverse[static_cast<size_t>(j)];
    re[r] = a * rr[j] - b * ri[j];
    im[r] = a * ri[j] + b * rr[j];
  }
  Fft(re, im);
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
