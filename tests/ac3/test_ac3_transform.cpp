// The fast inverse transform against the direct cosine sums it stands for, for long blocks
// and for block pairs, and the window against published values.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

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

TEST(Ac3Transform, WindowMatchesPublishedValues) {
  const float* w = ac3::Derived().window;
  // First and last entries of the Kaiser-Bessel-derived window (alpha 5) as published.
  EXPECT_NEAR(w[0], 0.00014, 1e-5);
  EXPECT_NEAR(w[255], 0.99999, 1e-5);
  // Princen-Bradley: the two overlapping halves keep unit power.
  for (int n = 0; n < 256; ++n) EXPECT_NEAR(w[n] * w[n] + w[255 - n] * w[255 - n], 1.0, 1e-5);
}

}  // namespace
