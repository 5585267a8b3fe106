#pragma once
// Blinding of the RSA private operation. The blinding value v is derived from the key's primes
// and the message through MD5 and the MD5 generator, so the operation needs no outside
// randomness and stays deterministic: m becomes v^e m mod n before the private operation, and
// the caller multiplies the result by v^-1 mod n afterwards.
#include <cstdint>

#include "crypto/mp_int.h"
#include "crypto/surrender.h"

namespace crypto {

struct RSABlindingKey {
  const MPInt* n;
  const MPInt* e;
  const MPInt* p;
  const MPInt* q;
  uint32_t k;  // modulus length in bytes
};

// Replaces m by its blinded form and sets vInverse. Returns a low code (5 when v has no
// inverse modulo n).
int BlindMessage(const RSABlindingKey& key, MPInt* m, MPInt* vInverse, const SurrenderContext* surrender);

}  // namespace crypto
