// The fast inverse transform against the direct cosine sums it stands for, for long blocks
// and for block pairs, and the window against published values.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/ac3/ac3_tables.h"
#include "engine/ac3/ac3_transform.h"

namespace {

// sum_k x[k] cos(pi/n (2k+1)(t + phase)) for k < count
double CosineSum(const float* x, int stride, int count, int n, double t, double phase) {
  double sum = 0;
  for (int k = 0; k < count; ++k) sum += x[k * stride] * std::cos(M_PI / n * (2 * k + 1) * (t + phase));
  return sum;
}

TEST(Ac3Transform, FastTransformsMatchDirectSums) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  float coeffs[256];
  for (float& c : coeffs) c = dist(rng);
  ac3::Ac3Transform transform;
  float out[512];

  transform.Long(coeffs, out);
  for (int t = 0; t < 512; ++t) ASSERT_NEAR(out[t], CosineSum(coeffs, 1, 256, 512, t, 0.5 + 128), 2e-3) << t;

  transform.ShortPair(coeffs, out);
  for (int t = 0; t < 256; ++t) {
    ASSERT_NEAR(out[t], CosineSum(coeffs, 2, 128, 256, t, 0.5), 2e-3) << t;
    ASSERT_NEAR(out[256 + t], CosineSum(coeffs + 1, 2, 128, 256, t, 0.5 + 128), 2e-3) << t;
  }
}

// The encoder side of the standard's transforms on one windowed 512-sample block: a long
// block (256 coefficients), or a block pair whose even coefficients describe the first 256
// samples and odd ones the second 256.
std::vector<float> Forward(const std::vector<double>& z, bool pair) {
  std::vector<float> x(256);
  if (!pair) {
    for (int k = 0; k < 256; ++k) {
      double sum = 0;
      for (int n = 0; n < 512; ++n) sum += z[n] * std::cos(M_PI / 512 * (2 * k + 1) * (n + 0.5 + 128));
      x[k] = static_cast<float>(-2.0 / 512 * sum);
    }
    return x;
  }
  for (int k = 0; k < 128; ++k) {
    double first = 0, second = 0;
    for (int n = 0; n < 256; ++n) {
      first += z[n] * std::cos(M_PI / 256 * (2 * k + 1) * (n + 0.5));
      second += z[256 + n] * std::cos(M_PI / 256 * (2 * k + 1) * (n + 0.5 + 128));
    }
    x[2 * k] = static_cast<float>(-2.0 / 256 * first);
    x[2 * k + 1] = static_cast<float>(-2.0 / 256 * second);
  }
  return x;
}

// Long blocks and block pairs in any order cancel each other's aliasing: windowed, overlapped
// and added with the output stage's factor -2, the transforms give the signal back.
TEST(Ac3Transform, BlockPairsAndLongBlocksReconstructTheSignal) {
  const bool pairs[] = {false, false, true, false, true, true, false, false};
  const int blocks = 8;
  const float* w = ac3::Derived().window;
  auto window = [w](int n) { return n < 256 ? w[n] : w[511 - n]; };
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<double> signal(256 * (blocks + 1));
  for (double& v : signal) v = dist(rng);

  ac3::Ac3Transform transform;
  std::vector<double> delay(256, 0.0);
  float time[512];
  for (int b = 0; b < blocks; ++b) {
    std::vector<double> z(512);
    for (int n = 0; n < 512; ++n) z[n] = window(n) * signal[256 * b + n];
    std::vector<float> coeffs = Forward(z, pairs[b]);
    if (pairs[b]) transform.ShortPair(coeffs.data(), time);
    else transform.Long(coeffs.data(), time);
    for (int n = 0; n < 256; ++n) {
      double out = -2.0 * window(n) * time[n] + delay[n];
      delay[n] = -2.0 * window(256 + n) * time[256 + n];
      // The first block's first half has no predecessor to complete it.
      if (b > 0) {
        ASSERT_NEAR(out, signal[256 * b + n], 1e-4) << "block " << b << " sample " << n;
      }
    }
  }
}

TEST(Ac3Transform, WindowMatchesPublishedValues) {
  const float* w = ac3::Derived().window;
  // First and last entries of the Kaiser-Bessel-derived window (alpha 5) as published.
  EXPECT_NEAR(w[0], 0.00014, 1e-5);
  EXPECT_NEAR(w[255], 0.99999, 1e-5);
  // Princen-Bradley: the two overlapping halves keep unit power.
  for (int n = 0; n < 256; ++n) EXPECT_NEAR(w[n] * w[n] + w[255 - n] * w[255 - n], 1.0, 1e-5);
}

}  // namespace
