#pragma once
// A forward complex FFT of a power-of-two size (4 to 4096) on split real and imaginary arrays,
// the core of the decoders' inverse transforms. The caller stores its input in bit-reversed
// order (BitReverse gives the permutation); the result comes out in natural order, in place.
// The first two radix-2 stages run as one radix-4 pass with trivial twiddles; every later stage
// reads one contiguous twiddle row, so that its inner loop vectorises. Run is defined here so
// that each decoder compiles it with its own optimisation.
#include <vector>

namespace engine {

class SplitFft {
 public:
  explicit SplitFft(int size);

  int Size() const { return m_size; }
  // Where input element j goes before Run.
  const int* BitReverse() const { return m_bitReverse.data(); }

  void Run(float* __restrict re, float* __restrict im) const {
    const int size = m_size;
    for (int i = 0; i < size; i += 4) {
      // Two radix-2 stages at once; the second one's twiddles are 1 and -i.
      const float s0r = re[i] + re[i + 1], s0i = im[i] + im[i + 1];
      const float d0r = re[i] - re[i + 1], d0i = im[i] - im[i + 1];
      const float s1r = re[i + 2] + re[i + 3], s1i = im[i + 2] + im[i + 3];
      const float d1r = re[i + 2] - re[i + 3], d1i = im[i + 2] - im[i + 3];
      re[i] = s0r + s1r, im[i] = s0i + s1i;
      re[i + 2] = s0r - s1r, im[i + 2] = s0i - s1i;
      re[i + 1] = d0r + d1i, im[i + 1] = d0i - d1r;
      re[i + 3] = d0r - d1i, im[i + 3] = d0i + d1r;
    }
    for (int span = 4; span < size; span *= 2) {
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

 private:
  int m_size;
  std::vector<float> m_twiddleRe, m_twiddleIm;  // row `span` at [span, 2 span): exp(-i pi j / span)
  std::vector<int> m_bitReverse;
};

}  // namespace engine
