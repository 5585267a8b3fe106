// The requantisation powers, made by the compiler, against the library's power at run time: every
// entry, both signs, bit for bit (a decode stays exact only if all of them agree).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/mp3/mp3_power_table.h"

namespace {

using engine::mp3::kMaxLineMagnitude;
using engine::mp3::kSignedPow43;

TEST(Mp3PowerTable, EveryEntryEqualsTheRoundedDoublePower) {
  int mismatches = 0;
  for (int x = -kMaxLineMagnitude; x <= kMaxLineMagnitude; ++x) {
    const double magnitude = std::pow(static_cast<double>(std::abs(x)), 4.0 / 3.0);
    const float expected = static_cast<float>(x < 0 ? -magnitude : magnitude);
    const float actual = kSignedPow43[static_cast<size_t>(x + kMaxLineMagnitude)];
    if (std::memcmp(&expected, &actual, sizeof expected) != 0 && ++mismatches <= 5)
      ADD_FAILURE() << "x = " << x << ": " << actual << ", expected " << expected;
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Mp3PowerTable, KnownValues) {
  // 0, 1 and perfect cubes are exact: 8^(4/3) = 16, 27^(4/3) = 81, 8000^(4/3) = 160000.
  const struct {
    int x;
    float value;
  } cases[] = {{0, 0.0f}, {1, 1.0f}, {-1, -1.0f}, {8, 16.0f}, {27, 81.0f}, {-27, -81.0f}, {8000, 160000.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(kSignedPow43[static_cast<size_t>(c.x + kMaxLineMagnitude)], c.value);
  }
}

}  // namespace
