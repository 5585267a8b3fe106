#include "engine/mp3/mp3_power_table.h"

namespace engine::mp3 {

namespace {

// x^(4/3) = x cbrt(x). The cube root comes from Newton's method in extended precision, started
// from the previous value's root, which is close; rounded once to float, every entry equals the
// rounded double power (a test compares them all).
constexpr std::array<float, 2 * kMaxLineMagnitude + 1> MakeSignedPow43() {
  std::array<float, 2 * kMaxLineMagnitude + 1> table{};
  long double root = 1;
  for (int x = 1; x <= kMaxLineMagnitude; ++x) {
    const long double v = x;
    for (int step = 0; step < 6; ++step) root -= (root * root * root - v) / (3 * root * root);
    const float magnitude = static_cast<float>(v * root);
    table[kMaxLineMagnitude + x] = magnitude;
    table[kMaxLineMagnitude - x] = -magnitude;
  }
  return table;
}

}  // namespace

constexpr std::array<float, 2 * kMaxLineMagnitude + 1> kSignedPow43 = MakeSignedPow43();

}  // namespace engine::mp3
