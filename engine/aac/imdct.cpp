#include "engine/aac/imdct.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace engine::aac {

namespace {

using Float4 = float __attribute__((vector_size(16)));

Float4 Load4(const float* p) {
  Float4 v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

void Store4(float* p, Float4 v) { std::memcpy(p, &v, sizeof(v)); }

}  // namespace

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
  // DCT-IV of the N/2 values: pair even and mirrored odd lines and rotate, in order (a loop
  // that vectorises, into `out`, unused until the FFT has run), then store in bit-reversed
  // order for the FFT.
  float* rotatedRe = out;
  float* rotatedIm = out + quarter;
  // Four at a time (N/4 is a multiple of four): the even lines of spectrum[2j, 2j + 8) and,
  // backwards, the odd ones of spectrum[N/2 - 8 - 2j, N/2 - 2j).
  for (int j = 0; j < quarter; j += 4) {
    const float* forward = spectrum + 2 * j;
    const float* backward = spectrum + half - 8 - 2 * j;
    const Float4 a = __builtin_shufflevector(Load4(forward), Load4(forward + 4), 0, 2, 4, 6);
    const Float4 b = __builtin_shufflevector(Load4(backward), Load4(backward + 4), 7, 5, 3, 1);
    const Float4 c = Load4(rr + j);
    const Float4 s = Load4(ri + j);
    Store4(rotatedRe + j, a * c - b * s);
    Store4(rotatedIm + j, a * s + b * c);
  }
  for (int j = 0; j < quarter; ++j) {
    const int r = reverse[j];
    re[r] = rotatedRe[j];
    im[r] = rotatedIm[j];
  }
  m_fft.Run(re, im);
  const float scale = 2.0f / static_cast<float>(m_n);
  // u, the rotated FFT output, scaled, in place.
  for (int k = 0; k < quarter; ++k) {
    const float ur = (re[k] * rr[k] - im[k] * ri[k]) * scale;
    const float ui = (re[k] * ri[k] + im[k] * rr[k]) * scale;
    re[k] = ur;
    im[k] = ui;
  }
  // The DCT-IV output y (y[2k] = Re(u[k]), y[N/2 - 1 - 2k] = -Im(u[k])) unfolds to
  // x[n] = y[n + N/4] for n < N/4, x[n] = -y[3N/4 - 1 - n] up to 3N/4 and x[n] = -y[n - 3N/4]
  // after. Written from u directly, each quarter of x alternates one of u's parts read forwards
  // with the other read backwards: contiguous stores that vectorise.
  const int eighth = quarter / 2;
  for (int j = 0; j < eighth; ++j) {
    out[2 * j] = re[eighth + j];
    out[2 * j + 1] = -im[eighth - 1 - j];
  }
  for (int j = 0; j < quarter; ++j) {
    out[quarter + 2 * j] = im[j];
    out[quarter + 2 * j + 1] = -re[quarter - 1 - j];
  }
  for (int j = 0; j < eighth; ++j) {
    out[3 * quarter + 2 * j] = -re[j];
    out[3 * quarter + 2 * j + 1] = im[quarter - 1 - j];
  }
}

}  // namespace engine::aac
