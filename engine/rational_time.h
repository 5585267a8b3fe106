#pragma once
// A time as count / rate seconds; for audio the rate is the sample rate, so times of one stream
// share their rate and add exactly.
#include <cstdint>

namespace engine {

struct CRationalTime {
  uint32_t rate = 0;   // units per second
  int32_t count = 0;   // number of those units

  CRationalTime() = default;
  CRationalTime(uint32_t r, int32_t c) : rate(r), count(c) {}

  // Equal rates add counts; different rates go over the product of the rates (not reduced).
  // Fields are 32 bits and wrap, as the stored form does.
  static CRationalTime Add(const CRationalTime& a, const CRationalTime& b);
  static CRationalTime Subtract(const CRationalTime& a, const CRationalTime& b);

  // Comparisons are exact: they cross-multiply in 64 bits, so times of different rates compare
  // correctly even where the 32-bit difference would wrap.
  static bool IsEqual(const CRationalTime& a, const CRationalTime& b) { return Sign(a, b) == 0; }
  static bool IsNotEqual(const CRationalTime& a, const CRationalTime& b) { return Sign(a, b) != 0; }
  static bool IsGreater(const CRationalTime& a, const CRationalTime& b) { return Sign(a, b) > 0; }
  static bool IsGreaterOrEqual(const CRationalTime& a, const CRationalTime& b) { return Sign(a, b) >= 0; }
  static bool IsLess(const CRationalTime& a, const CRationalTime& b) { return Sign(a, b) < 0; }
  static bool IsLessOrEqual(const CRationalTime& a, const CRationalTime& b) { return Sign(a, b) <= 0; }

  // -1, 0 or 1 for the sign of a - b.
  static int Sign(const CRationalTime& a, const CRationalTime& b);
};

}  // namespace engine
