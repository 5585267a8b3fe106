#include "crypto/digest_info.h"

#include "crypto/digest_algorithms.h"
#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_status.h"

namespace crypto {

namespace {
constexpr unsigned char kMD2Oid[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x02, 0x02};
constexpr unsigned char kMD5Oid[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x02, 0x05};
constexpr unsigned char kSHA1Oid[] = {0x2B, 0x0E, 0x03, 0x02, 0x1A};

constexpr unsigned char kSequence = 0x30;
constexpr unsigned char kObjectIdentifier = 0x06;
constexpr unsigned char kNull = 0x05;
constexpr unsigned char kOctetString = 0x04;
}  // namespace

const DigestIdentifier kMD2DigestIdentifier{GetAlgInfoMD2, kMD2Oid, sizeof kMD2Oid};
const DigestIdentifier kMD5DigestIdentifier{GetAlgInfoMD5, kMD5Oid, sizeof kMD5Oid};
const DigestIdentifier kSHA1DigestIdentifier{GetAlgInfoSHA1, kSHA1Oid, sizeof kSHA1Oid};

int EncodeDigestInfo(const DigestIdentifier& identifier, const unsigned char* digest, uint32_t digestLen,
                     unsigned char* out, uint32_t capacity, uint32_t* outLen) {
  // Every length here stays below 128, so each header is two bytes (short form).
  const uint32_t algorithmLen = 2 + identifier.oidLen + 2;
  const uint32_t innerLen = 2 + algorithmLen + 2 + digestLen;
  if (identifier.oidLen > 100 || digestLen > 100 || innerLen > 127) return kErrBadValue;
  const uint32_t total = 2 + innerLen;
  if (capacity < total) return kErrOutputLength;
  unsigned char* p = out;
  *p++ = kSequence;
  *p++ = static_cast<unsigned char>(innerLen);
  *p++ = kSequence;
  *p++ = static_cast<unsigned char>(algorithmLen);
  *p++ = kObjectIdentifier;
  *p++ = static_cast<unsigned char>(identifier.oidLen);
  ToolkitMemcpy(p, identifier.oid, identifier.oidLen);
  p += identifier.oidLen;
  *p++ = kNull;
  *p++ = 0x00;
  *p++ = kOctetString;
  *p++ = static_cast<unsigned char>(digestLen);
  ToolkitMemcpy(p, digest, digestLen);
  *outLen = total;
  return kOk;
}

}  // namespace crypto
