#pragma once
// The PKCS #1 DigestInfo that an RSA signature carries:
//   SEQUENCE { SEQUENCE { OBJECT IDENTIFIER digest, NULL }, OCTET STRING digest value }
#include <cstdint>

#include "crypto/info_types.h"

namespace crypto {

// A digest algorithm as a signature names it: its getter and the contents octets of its object
// identifier.
struct DigestIdentifier {
  AlgorithmInfoGetter digest;
  const unsigned char* oid;
  uint32_t oidLen;
};

extern const DigestIdentifier kMD2DigestIdentifier;   // 1.2.840.113549.2.2
extern const DigestIdentifier kMD5DigestIdentifier;   // 1.2.840.113549.2.5
extern const DigestIdentifier kSHA1DigestIdentifier;  // 1.3.14.3.2.26

// The longest DigestInfo of the toolkit's digests, with room to spare.
constexpr uint32_t kDigestInfoMaxLength = 64;

// DER of the DigestInfo; 536 when it does not fit `capacity`.
int EncodeDigestInfo(const DigestIdentifier& identifier, const unsigned char* digest, uint32_t digestLen,
                     unsigned char* out, uint32_t capacity, uint32_t* outLen);

}  // namespace crypto
