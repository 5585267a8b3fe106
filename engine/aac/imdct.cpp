#include "engine/aac/imdct.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace engine::aac {

Imdct::Imdct(int n) : m_n(n) {
  const int half = n / 2;
  const int quarter = n / 4;
  m_rotation.resize(static_cast<size_t>(quarter));
  for (int j = 0; j < quarter; ++j)
    m_rotation[static_cast<size_t>(j)] =
        std::polar(1.0, -std::numbers::pi * (j + 0.125) / half);
  m_twiddle.resize(static_cast<size_t>(quarter / 2));
  for (int j = 0; j < quarter / 2; ++j)
    m_twiddle[static_cast<size_t>(j)] = std::polar(1.0, -2.0 * std::numbers::pi * j / quarter);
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

void Imdct::Fft(std::complex<float>* data) const {
  const int size = static_cast<int>(m_bitReverse.size());
  for (int i = 0; i < size; ++i) {
    int r = m_bitReverse[static_cast<size_t>(i)];
    if (r > i) std::swap(data[i], data[r]);
  }
  // Radix-2 butterflies; the first stage needs no multiplication.
  for (int i = 0; i < size; i += 2) {
    std::complex<float> a = data[i], b = data[i + 1];
    data[i] = a + b;
    data[i + 1] = a - b;
  }
  for (int span = 2; span < size; span *= 2) {
    const int stride = size / (2 * span);
    for (int start = 0; start < size; start += 2 * span) {
      std::complex<float>* lo = data + start;
      std::complex<float>* hi = lo + span;
      for (int j = 0; j < span; ++j) {
        const std::complex<float> w = m_twiddle[static_cast<size_t>(j * stride)];
        // Written out: std::complex multiplication checks for infinities and is slow.
        const float tr = hi[j].real() * w.real() - hi[j].imag() * w.imag();
        const float ti = hi[j].real() * w.imag() + hi[j].imag() * w.real();
        const std::complex<float> t(tr, ti);
        hi[j] = lo[j] - t;
        lo[j] += t;
      }
    }
  }
}

void Imdct::Transform(const float* spectrum, float* out, std::complex<float>* work) const {
  const int half = m_n / 2;
  const int quarter = m_n / 4;
  // DCT-IV of the N/2 values: pair even and mirrored odd lines, rotate, FFT, rotate back.
  for (int j = 0; j < quarter; ++j) {
    const float re = spectrum[2 * j];
    const float im = spectrum[half - 1 - 2 * j];
    const std::complex<float> r = m_rotation[static_cast<size_t>(j)];
    work[j] = std::complex<float>(re * r.real() - im * r.imag(), re * r.imag() + im * r.real());
  }
  Fft(work);
  const float scale = 2.0f / static_cast<float>(m_n);
  // y[2k] = Re(u[k]), y[N/2 - 1 - 2k] = -Im(u[k]); unfold into N samples:
  // x[n] = y[n + N/4] for n < N/4, x[n] = -y[3N/4 - 1 - n] up to 3N/4, x[n] = -y[n - 3N/4] after.
  float* y = out + half;  // the DCT-IV output goes to the second half first
  for (int k = 0; k < quarter; ++k) {
    const std::complex<float> r = m_rotation[static_cast<size_t>(k)];
    const float re = work[k].real() * r.real() - work[k].imag() * r.imag();
    const float im = work[k].real() * r.imag() + work[k].imag() * r.real();
    y[2 * k] = re * scale;
    y[half - 1 - 2 * k] = -im * scale;
  }
  // Unfold in place. y sits in out[N/2, N); its second half is read first, then the first
  // half in mirrored pairs so that nothing is overwritten before it is read.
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
