#pragma once
// A forward complex FFT of a power-of-two size (8 to 4096) on split real and imaginary arrays,
// the core of the decoders' inverse transforms. The caller stores its input in bit-reversed
// order (BitReverse gives the permutation); the result comes out in natural order, in place.
// The first two radix-2 stages run as one radix-4 pass with trivial twiddles; every later stage
// reads one contiguous twiddle row and runs on vectors of 4 floats, or of 8 where the processor
// has AVX2. Both widths compute the same products and sums in the same order, so their results
// are the same.
#include <vector>

namespace engine {

class SplitFft {
 public:
  static bool WideVectorsSupported();
  explicit SplitFft(int size, bool wideVectors = WideVectorsSupported());

  int Size() const { return m_size; }
  // Where input element j goes before Run.
  const int* BitReverse() const { return m_bitReverse.data(); }

  void Run(float* re, float* im) const;

 private:
  int m_size;
  bool m_wide;
  std::vector<float> m_twiddleRe, m_twiddleIm;  // row `span` at [span, 2 span): exp(-i pi j / span)
  std::vector<int> m_bitReverse;
};

}  // namespace engine
