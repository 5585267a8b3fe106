// The decoders' FFT against a DFT summed directly in double precision, at every size the
// decoders use and beyond; and its two vector widths against each other, which must agree to
// the bit since they compute the same operations in the same order.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "engine/split_fft.h"

namespace {

struct Signal {
  std::vector<float> re, im;
};

Signal Noise(int size, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  Signal s{std::vector<float>(static_cast<size_t>(size)), std::vector<float>(static_cast<size_t>(size))};
  for (int i = 0; i < size; ++i) s.re[static_cast<size_t>(i)] = value(random), s.im[static_cast<size_t>(i)] = value(random);
  return s;
}

// Runs the FFT on x given in natural order.
Signal Transform(const engine::SplitFft& fft, const Signal& x) {
  const int size = fft.Size();
  Signal y{std::vector<float>(static_cast<size_t>(size)), std::vector<float>(static_cast<size_t>(size))};
  for (int j = 0; j < size; ++j) {
    const auto at = static_cast<size_t>(fft.BitReverse()[j]);
    y.re[at] = x.re[static_cast<size_t>(j)];
    y.im[at] = x.im[static_cast<size_t>(j)];
  }
  fft.Run(y.re.data(), y.im.data());
  return y;
}

TEST(SplitFft, MatchesDirectDft) {
  for (int size : {8, 16, 64, 128, 512, 1024}) {
    for (bool wide : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "size " << size << (wide ? " wide" : " narrow"));
      const engine::SplitFft fft(size, wide);
      const Signal x = Noise(size, static_cast<unsigned>(size));
      const Signal y = Transform(fft, x);
      double worst = 0;
      for (int k = 0; k < size; ++k) {
        std::complex<double> sum = 0;
        for (int n = 0; n < size; ++n)
          sum += std::complex<double>(x.re[static_cast<size_t>(n)], x.im[static_cast<size_t>(n)]) *
                 std::polar(1.0, -2.0 * std::numbers::pi * k * n / size);
        worst = std::max(worst, std::abs(sum - std::complex<double>(y.re[static_cast<size_t>(k)],
                                                                     y.im[static_cast<size_t>(k)])));
      }
      // Single precision over log2(size) stages of values up to sqrt(size) in magnitude.
      EXPECT_LT(worst, 2e-6 * size);
    }
  }
}

TEST(SplitFft, WideAndNarrowVectorsGiveTheSameValues) {
  if (!engine::SplitFft::WideVectorsSupported()) GTEST_SKIP() << "no 8-float vectors on this processor";
  for (int size : {8, 64, 128, 512}) {
    SCOPED_TRACE(::testing::Message() << "size " << size);
    const Signal x = Noise(size, 7u);
    const Signal narrow = Transform(engine::SplitFft(size, false), x);
    const Signal wide = Transform(engine::SplitFft(size, true), x);
    EXPECT_EQ(narrow.re, wide.re);
    EXPECT_EQ(narrow.im, wide.im);
  }
}

}  // namespace
