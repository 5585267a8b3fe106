/*
 * Builds and inspects the DER DigestInfo for the three digests. Encoding takes two steps: first
 * the AlgorithmIdentifier goes into a temporary allocated item, then that item and the digest go
 * into the caller's buffer. The mismatch check decodes a received DigestInfo field by field to
 * tell a malformed structure from a wrong value.
 */
#include "crypto/digest_info.h"

#include "crypto/der_codec.h"
#include "crypto/der_key_formats.h"
#include "crypto/der_object_ids.h"
#include "crypto/digest_algorithms.h"
#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_status.h"

namespace crypto {

namespace {
// These are contents octets only, without tag or length, in the form DigestIdentifier holds them.
constexpr unsigned char kMD2Oid[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x02, 0x02};
constexpr unsigned char kMD5Oid[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x02, 0x05};
constexpr unsigned char kSHA1Oid[] = {0x2B, 0x0E, 0x03, 0x02, 0x1A};

// Wraps the bytes in place without copying them, casting away const to fit DataItem.
DataItem Constant(const unsigned char* bytes, uint32_t len) { return DataItem{const_cast<unsigned char*>(bytes), len}; }
}  // namespace

const DigestIdentifier kMD2DigestIdentifier{GetAlgInfoMD2, kMD2Oid, sizeof kMD2Oid};
const DigestIdentifier kMD5DigestIdentifier{GetAlgInfoMD5, kMD5Oid, sizeof kMD5Oid};
const DigestIdentifier kSHA1DigestIdentifier{GetAlgInfoSHA1, kSHA1Oid, sizeof kSHA1Oid};

int EncodeDigestInfo(const DigestIdentifier& identifier, const unsigned char* digest, uint32_t digestLen,
                     unsigned char* out, uint32_t capacity, uint32_t* outLen) {
  DataItem oid = Constant(identifier.oid, identifier.oidLen);
  DataItem parameters = Constant(kNullParameters, sizeof kNullParameters);
  void* const identifierSlots[] = {nullptr, &oid, &parameters};
  DataItem algorithm{};
  if (int status = DerEncode(&algorithm, kAlgorithmIdentifierTemplate, identifierSlots); status != kOk) return status;
  DataItem value = Constant(digest, digestLen);
  void* const slots[] = {nullptr, &algorithm, &value};
  int status = DerEncodeToBuffer(out, outLen, capacity, kDigestInfoTemplate, slots);
  // The temporary AlgorithmIdentifier is freed whether or not the outer encoding succeeded.
  ZeroAndFree(algorithm.data, algorithm.len);
  return status;
}

// Every path returns an error: kErrData when a structure or the parameters cannot be accepted, and
// kErrSignature when the digest value or the algorithm differs. The digest value is compared
// before the algorithm.
int DigestInfoMismatchStatus(const DigestIdentifier& identifier, const unsigned char* expectedDigest,
                             uint32_t expectedLen, const unsigned char* message, uint32_t messageLen) {
  DataItem algorithm{}, digest{};
  void* const slots[] = {nullptr, &algorithm, &digest};
  if (DerDecode(nullptr, kDigestInfoTemplate, slots, message, messageLen) != kOk) return kErrData;
  if (!ItemsEqual(digest, Constant(expectedDigest, expectedLen))) return kErrSignature;
  DataItem oid{}, parameters{};
  void* const identifierSlots[] = {nullptr, &oid, &parameters};
  if (DerDecode(nullptr, kAlgorithmIdentifierTemplate, identifierSlots, algorithm.data, algorithm.len) != kOk)
    return kErrData;
  if (!ItemsEqual(oid, Constant(identifier.oid, identifier.oidLen))) return kErrSignature;
  if (!ItemsEqual(parameters, Constant(kNullParameters, sizeof kNullParameters))) return kErrData;
  // The right values in another encoding, or with bytes after them.
  return kErrSignature;
}

}  // namespace crypto
