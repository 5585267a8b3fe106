#pragma once
// The raw RSA operations as cipher methods: blockwise m^e mod n with a public key, and the
// private operation by the Chinese remainder theorem, with or without blinding. The PKCS #1
// handlers choose them through a method chooser.
#include "crypto/info_types.h"
#include "crypto/method_chooser.h"

namespace crypto {

// Identities of the two raw algorithms (no getters).
extern const AlgorithmInfoType& AlgInfoRSAPrivateRaw;
extern const AlgorithmInfoType& AlgInfoRSAPublicRaw;

// Chooser rows: public raw in both directions with KeyInfoRSAPublic; private raw without
// blinding (direction 0) and with blinding (direction 1) with KeyInfoRSAPrivateCRT.
extern const MethodEntry kRSAPrivateRawDecryptEntry;
extern const MethodEntry kRSAPrivateRawEncryptEntry;
extern const MethodEntry kRSAPublicRawDecryptEntry;
extern const MethodEntry kRSAPublicRawEncryptEntry;

// Largest modulus the raw methods accept.
constexpr uint32_t kRSAMaxModulusBits = 2048;

}  // namespace crypto
