/*
 * Add and Subtract share one helper whose arithmetic wraps in 32 bits, while Sign orders two times
 * exactly by cross-multiplying in 64 bits; the comparison helpers in the header all go through
 * Sign.
 */
#include "engine/rational_time.h"

namespace engine {

namespace {

// The counts are worked on as unsigned copies, so that wrapping is defined; for example rates 2
// and 3 with counts 1 and 1 add to {6, 1*3 + 1*2 = 5}.
CRationalTime Combine(const CRationalTime& a, const CRationalTime& b, bool subtract) {
  const uint32_t ac = static_cast<uint32_t>(a.count);
  const uint32_t bc = static_cast<uint32_t>(b.count);
  if (a.rate == b.rate) {
    return {a.rate, static_cast<int32_t>(subtract ? ac - bc : ac + bc)};
  }
  const uint32_t left = ac * b.rate;
  const uint32_t right = bc * a.rate;
  return {a.rate * b.rate, static_cast<int32_t>(subtract ? left - right : left + right)};
}

}  // namespace

CRationalTime CRationalTime::Add(const CRationalTime& a, const CRationalTime& b) {
  return Combine(a, b, false);
}

CRationalTime CRationalTime::Subtract(const CRationalTime& a, const CRationalTime& b) {
  return Combine(a, b, true);
}

int CRationalTime::Sign(const CRationalTime& a, const CRationalTime& b) {
  int64_t diff;
  if (a.rate == b.rate) {
    diff = int64_t{a.count} - int64_t{b.count};
  } else {
    // |count| < 2^31 and rate < 2^32, so each product stays below 2^63.
    const int64_t left = int64_t{a.count} * int64_t{b.rate};
    const int64_t right = int64_t{b.count} * int64_t{a.rate};
    // The products are compared rather than subtracted, since their difference could overflow 64
    // bits.
    diff = (left > right) - (left < right);
  }
  return (diff > 0) - (diff < 0);
}

}  // namespace engine
