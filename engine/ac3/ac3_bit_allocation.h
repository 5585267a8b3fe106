#pragma once
// Exponent expansion and parametric bit allocation of one channel (internal to the core).
#include "engine/ac3/ac3_state.h"

namespace ac3 {

struct BitAllocationParams {
  int slowDecay, fastDecay, slowGain, dbKnee, floor;
  int fastGain;
  int snrOffset;
  int fastLeak, slowLeak;  // coupling channel only
  bool nothingCoded;
};

// Expands the channel's recorded 7-bit exponent groups (coupling: from its start mantissa,
// the absolute value being a reference only).
void ac3_unpack_exponents(Ac3State& s, Ac3Channel& c, bool coupling);
// Writes the 50-band delta array of the channel's delta bit allocation; fatal past band 49.
void expand_delta(Ac3State& s, const Ac3Channel& c, int* delta);
void ac3_bit_allocation(Ac3State& s, Ac3Channel& c, const BitAllocationParams& p);

}  // namespace ac3
