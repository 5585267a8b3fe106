#pragma once
// MD5 (RFC 1321) on a caller-owned context record. Used by the MD5 digest method and directly
// by the random generator, the RSA blinding and the password-based key derivation.
#include <cstdint>

namespace crypto {

struct MD5Context {
  uint32_t state[4];
  uint32_t countLow;   // message length in bits, low word
  uint32_t countHigh;  // high word
  unsigned char buffer[64];
};
static_assert(sizeof(MD5Context) == 88);

constexpr uint32_t kMD5Length = 16;

void MD5Init(MD5Context* context);
void MD5Update(MD5Context* context, const unsigned char* in, uint32_t inLen);
// Writes 16 bytes and starts the context afresh.
void MD5Final(MD5Context* context, unsigned char out[16]);

}  // namespace crypto
