#pragma once
// The one-call layer: digests, RSA signature checks and base64 decoding in single calls. Each
// function creates the objects it needs, runs init, updates and final with MainChooser and no
// surrender callback, destroys its objects on every path and returns the toolkit status.
#include <cstdint>

#include "crypto/data_item.h"

namespace crypto {

struct AlgorithmObject;

// Digest types.
constexpr int kBSLDigestMD5 = 1;   // 16-byte result
constexpr int kBSLDigestSHA1 = 2;  // 20-byte result
// Signature types: PKCS #1 v1.5 RSA signatures over a DigestInfo.
constexpr int kBSLSignatureMD5WithRSA = 7;
constexpr int kBSLSignatureSHA1WithRSA = 8;

// The digest of the items taken in order as one message, written to `out` (16 or 20 bytes by
// type, not reported). 517 for another type, 536 when outSize is below the digest length.
int BSL_ComputeDigest(int type, const DataItem* items, uint32_t itemCount, unsigned char* out, uint32_t outSize);

// 0 when `signature` is a valid signature of the given type over the items taken in order as
// one message, under the RSA key given as a DER subject public key info. 540 on mismatch, 517
// for another type, other toolkit codes for malformed keys and signatures.
int BSL_HashWithRSAVerifyAll(int type, const unsigned char* signature, uint32_t signatureLen, const DataItem* items,
                             uint32_t itemCount, const unsigned char* keyDer, uint32_t keyDerLen);

// The digest in pieces. Init hands out an object ready for updates (null on failure); a failed
// update destroys it and nulls the pointer; the final writes the digest into `out` (room for
// 20 bytes) and always destroys the object.
int BSL_DigestInit(AlgorithmObject** object, int type);
int BSL_DigestUpdate(AlgorithmObject** object, const unsigned char* data, uint32_t len);
int BSL_DigestFinal(AlgorithmObject** object, unsigned char* out);

// Decodes base64 text; `out` must have room for textLen bytes. *outLen receives the count.
int BSL_ASCIIDecodeAll(unsigned char* out, uint32_t* outLen, const unsigned char* text, uint32_t textLen);

}  // namespace crypto
