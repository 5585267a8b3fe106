#include "engine/ac3/ac3_transform.h"

#include <cmath>

namespace ac3 {

namespace {
// Plain complex product: std::complex's operator* also handles infinities, which costs a
// library call per product.
inline std::complex<float> Mul(std::complex<float> a, std::complex<float> b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

int ReverseBits(int value, int bits) {
  int r = 0;
  for (int i = 0; i < bits; ++i) r |= ((value >> i) & 1) << (bits - 1 - i);
  return r;
}
}  // namespace

Ac3Transform::Ac3Transform() {
  auto twiddles = [](std::complex<float>* pre, std::complex<float>* post, int m) {
    for (int t = 0; t < m / 2; ++t) {
      pre[t] = std::polar(1.0f, static_cast<float>(-M_PI * (t + 0.25) / m));
      post[t] = std::polar(1.0f, static_cast<float>(-M_PI * t / m));
    }
  };
  twiddles(m_preLong, m_postLong, 256);
  twiddles(m_preShort, m_postShort, 128);
  for (int k = 0; k < 64; ++k) m_fftTwiddle[k] = std::polar(1.0f, static_cast<float>(-2.0 * M_PI * k / 128));
  for (int i = 0; i < 128; ++i) m_bitReverse128[i] = ReverseBits(i, 7);
  for (int i = 0; i < 64; ++i) m_bitReverse64[i] = ReverseBits(i, 6);
}

// In-place radix-2 forward FFT of 128 or 64 points (input in natural order).
void Ac3Transform::Fft(std::complex<float>* data, int n) {
  const int* reverse = n == 128 ? m_bitReverse128 : m_bitReverse64;
  for (int i = 0; i < n; ++i) {
    int j = reverse[i];
    if (j > i) std::swap(data[i], data[j]);
  }
  for (int size = 2; size <= n; size <<= 1) {
    int half = size >> 1;
    int step = 128 / size;
    for (int start = 0; start < n; start += size) {
      for (int k = 0; k < half; ++k) {
        std::complex<float> w = m_fftTwiddle[k * step];
        std::complex<float> a = data[start + k];
        std::complex<float> b = Mul(data[start + k + half], w);
        data[start + k] = a + b;
        data[start + k + half] = a - b;
      }
    }
  }
}

void Ac3Transform::DctIv(const float* x, int stride, int m, float* u) {
  const std::complex<float>* pre = m == 256 ? m_preLong : m_preShort;
  const std::complex<float>* post = m == 256 ? m_postLong : m_postShort;
  int half = m / 2;
  for (int t = 0; t < half; ++t)
    m_work[t] = Mul(std::complex<float>(x[2 * t * stride], x[(m - 1 - 2 * t) * stride]), pre[t]);
  Fft(m_work, half);
  for (int j = 0; j < half; ++j) {
    std::complex<float> d = Mul(m_work[j], post[j]);
    u[2 * j] = d.real();
    u[m - 1 - 2 * j] = -d.imag();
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
