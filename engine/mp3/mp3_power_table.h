#pragma once
// sign(x) |x|^(4/3) for every value a decoded line can have: requantisation looks it up, which is
// much cheaper than the power. The compiler makes the table, so it is constant data in the
// program: no work and no written pages at the first decode.
#include <array>

namespace engine::mp3 {

// The largest magnitude of a decoded value: 15 plus 13 linbits.
inline constexpr int kMaxLineMagnitude = 8191 + 15;

// The entry of x is at x + kMaxLineMagnitude; each equals float(pow(|x|, 4.0 / 3.0)) with x's sign.
extern const std::array<float, 2 * kMaxLineMagnitude + 1> kSignedPow43;

}  // namespace engine::mp3
