#pragma once
// The MD5-based pseudo-random generator. Callers seed it with their own material; it gathers
// no entropy itself, so outputs before any seeding are deterministic. Usable on a context of
// one's own (the RSA blinding does so) or through the random family of an algorithm object.
#include <cstdint>

#include "crypto/info_types.h"
#include "crypto/md5.h"
#include "crypto/method_chooser.h"

namespace crypto {

struct MD5RandomContext {
  uint32_t pending;  // 1 when seed material was absorbed since the last output block
  uint32_t stage;    // 2 after init, lowered by one at each seeding down to 0
  uint32_t digestLength;
  unsigned char state[16];
  unsigned char increment[16];  // set at the first seeding; odd
  unsigned char output[16];
  uint32_t left;  // bytes of the output block not yet delivered (at its end)
  void (*digestUpdate)(MD5Context*, const unsigned char*, uint32_t);
  void (*digestFinal)(MD5Context*, unsigned char*);
  MD5Context md5;
};

void MD5RandomInit(MD5RandomContext* context);
void MD5RandomSeed(MD5RandomContext* context, const unsigned char* seed, uint32_t seedLen);
void MD5RandomGenerate(MD5RandomContext* context, unsigned char* out, uint32_t len);

// Records itself with no value and makes the random handler.
int GetAlgInfoMD5Random(const AlgorithmInfoType** type);

extern const MethodEntry kMD5RandomMethodEntry;

}  // namespace crypto
