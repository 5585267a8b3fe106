#pragma once
// The DES block function and key schedule (FIPS 46). Key parity is not checked here: the key
// info types see to it.
#include <cstdint>

namespace crypto {

struct DESKeySchedule {
  uint64_t roundKey[16];  // 48-bit round keys, in the order the rounds use them
};

// Encryption schedule; `decrypt` gives the same round keys in reverse order.
void DESMakeKeySchedule(const unsigned char key[8], bool decrypt, DESKeySchedule* schedule);
// One 8-byte block through the 16 rounds; in and out may be the same buffer.
void DESProcessBlock(const DESKeySchedule& schedule, const unsigned char in[8], unsigned char out[8]);

}  // namespace crypto
