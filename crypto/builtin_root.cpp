/*
 * Rebuilds the certificate by XOR-ing each stored byte with the index mask into a new vector.
 */
#include "crypto/builtin_root.h"

namespace crypto {

std::vector<unsigned char> BuiltinRootCertificate() {
  std::vector<unsigned char> der(kBuiltinRootMasked, kBuiltinRootMasked + kBuiltinRootMaskedLen);
  for (uint32_t i = 0; i < kBuiltinRootMaskedLen; ++i) der[i] ^= BuiltinRootMask(i);
  return der;
}

}  // namespace crypto
