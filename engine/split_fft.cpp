/*
 * In-place radix-2 FFT on split arrays. The constructor precomputes one twiddle row per stage and
 * the bit-reversal table. Run then chooses the 8-float AVX2 path or the 4-float path. Both paths
 * open with the same radix-4 pass and the same vector stage.
 */
#include "engine/split_fft.h"

#include <cmath>
#include <cstring>
#include <numbers>

// The vector helpers below are always inlined into functions of their own instruction set, so
// no call passes a 256-bit vector between functions of different ones.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wpsabi"
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace engine {

namespace {

using Float4 = float __attribute__((vector_size(16)));
using Float8 = float __attribute__((vector_size(32)));

// The first two stages on each group of four.
__attribute__((always_inline)) inline void Radix4Pass(float* __restrict re, float* __restrict im, int size) {
  // Each group of four is two span-1 butterflies followed by a span-2 combine.
  for (int i = 0; i < size; i += 4) {
    // The second stage's twiddles are 1 and -i.
    const float s0r = re[i] + re[i + 1], s0i = im[i] + im[i + 1];
    const float d0r = re[i] - re[i + 1], d0i = im[i] - im[i + 1];
    const float s1r = re[i + 2] + re[i + 3], s1i = im[i + 2] + im[i + 3];
    const float d1r = re[i + 2] - re[i + 3], d1i = im[i + 2] - im[i + 3];
    re[i] = s0r + s1r, im[i] = s0i + s1i;
    re[i + 2] = s0r - s1r, im[i + 2] = s0i - s1i;
    // The odd outputs add d1 times -i: (d1r + i d1i)(-i) = d1i - i d1r. That is why re adds d1i
    // and im subtracts d1r.
    re[i + 1] = d0r + d1i, im[i + 1] = d0i - d1r;
    re[i + 3] = d0r - d1i, im[i + 3] = d0i + d1r;
  }
}

// One radix-2 stage of half-length `span` (a multiple of the vector's width).
template <typename Vector>
__attribute__((always_inline)) inline void Stage(float* __restrict re, float* __restrict im, int size, int span,
                                                 const float* __restrict wr, const float* __restrict wi) {
  // n is 4 or 8. The span must be a multiple of n, or the loads would cross into the next half.
  constexpr int n = sizeof(Vector) / sizeof(float);
  // The array is split into blocks of 2 span. Element j of the low half pairs with element j of
  // the high half and uses twiddle j of the span row. Example: size 16 and span 4 give blocks at 0
  // and 8.
  for (int start = 0; start < size; start += 2 * span) {
    float* lr = re + start;
    float* li = im + start;
    float* hr = lr + span;
    float* hi = li + span;
    for (int j = 0; j < span; j += n) {
      Vector a, b, c, d, w, v;
      std::memcpy(&a, lr + j, sizeof a);
      std::memcpy(&b, li + j, sizeof b);
      std::memcpy(&c, hr + j, sizeof c);
      std::memcpy(&d, hi + j, sizeof d);
      std::memcpy(&w, wr + j, sizeof w);
      std::memcpy(&v, wi + j, sizeof v);
      // t is the product of the high element c + i d and the twiddle w + i v. The low element
      // becomes a + t and the high element becomes a - t.
      const Vector tr = c * w - d * v;
      const Vector ti = c * v + d * w;
      const Vector hr2 = a - tr, hi2 = b - ti, lr2 = a + tr, li2 = b + ti;
      std::memcpy(hr + j, &hr2, sizeof hr2);
      std::memcpy(hi + j, &hi2, sizeof hi2);
      std::memcpy(lr + j, &lr2, sizeof lr2);
      std::memcpy(li + j, &li2, sizeof li2);
    }
  }
}

void RunNarrow(float* re, float* im, int size, const float* twiddleRe, const float* twiddleIm) {
  Radix4Pass(re, im, size);
  // The stages run at spans 4, 8, up to size/2. Example: size 8 runs span 4 only, with its
  // twiddles at [4, 8).
  for (int span = 4; span < size; span *= 2) Stage<Float4>(re, im, size, span, twiddleRe + span, twiddleIm + span);
}

#if defined(__x86_64__) || defined(__i386__)
#define TAVORO_WIDE_FFT 1
__attribute__((target("avx2"))) void RunWide(float* re, float* im, int size, const float* twiddleRe,
                                             const float* twiddleIm) {
  Radix4Pass(re, im, size);
  // Span 4 is narrower than 8 floats, so it keeps the 4-float stage.
  Stage<Float4>(re, im, size, 4, twiddleRe + 4, twiddleIm + 4);
  for (int span = 8; span < size; span *= 2) Stage<Float8>(re, im, size, span, twiddleRe + span, twiddleIm + span);
}
#endif

}  // namespace

bool SplitFft::WideVectorsSupported() {
#if defined(TAVORO_WIDE_FFT)
  // The processor is queried once, and the static result serves every later call.
  static const bool supported = __builtin_cpu_supports("avx2");
  return supported;
#else
  return false;
#endif
}

// The wide path needs both the request and processor support.
SplitFft::SplitFft(int size, bool wideVectors) : m_size(size), m_wide(wideVectors && WideVectorsSupported()) {
  const auto count = static_cast<size_t>(size);
  m_twiddleRe.resize(count);
  m_twiddleIm.resize(count);
  for (int span = 1; span < size; span *= 2) {
    for (int j = 0; j < span; ++j) {
      // The row for span holds exp(-i pi j / span) at [span, 2 span), and index 0 stays zero.
      // Example: span 2 stores 1 at index 2 and -i at index 3.
      const double angle = -std::numbers::pi * j / span;
      m_twiddleRe[static_cast<size_t>(span + j)] = static_cast<float>(std::cos(angle));
      m_twiddleIm[static_cast<size_t>(span + j)] = static_cast<float>(std::sin(angle));
    }
  }
  // bits is log2 of the size, so 8 gives 3.
  int bits = 0;
  while ((1 << bits) < size) ++bits;
  m_bitReverse.resize(count);
  // Each index's bits are mirrored. Example: size 8 maps 1 (001) to 4 (100) and 6 (110) to 3
  // (011).
  for (int i = 0; i < size; ++i) {
    int r = 0;
    for (int b = 0; b < bits; ++b)
      if (i & (1 << b)) r |= 1 << (bits - 1 - b);
    m_bitReverse[static_cast<size_t>(i)] = r;
  }
}

// Builds without the wide path always run the 4-float path.
void SplitFft::Run(float* re, float* im) const {
#if defined(TAVORO_WIDE_FFT)
  if (m_wide) return RunWide(re, im, m_size, m_twiddleRe.data(), m_twiddleIm.data());
#endif
  RunNarrow(re, im, m_size, m_twiddleRe.data(), m_twiddleIm.data());
}

}  // namespace engine
