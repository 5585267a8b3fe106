#pragma once
// SHA-1 (FIPS 180-1) on a caller-owned context record.
#include <cstdint>

namespace crypto {

struct SHA1Context {
  uint32_t state[5];
  uint32_t countHigh;  // message length in bytes, high word
  uint32_t countLow;   // low word
  unsigned char buffer[64];
};
static_assert(sizeof(SHA1Context) == 92);

constexpr uint32_t kSHA1Length = 20;

void SHA1Init(SHA1Context* context);
void SHA1Update(SHA1Context* context, const unsigned char* in, uint32_t inLen);
// Writes 20 bytes and starts the context afresh.
void SHA1Final(SHA1Context* context, unsigned char out[20]);

}  // namespace crypto
