// BSL_HashWithRSAVerifyAll on an arbitrary key DER and signature. Input: one byte choosing MD5
// or SHA-1, two bytes (big-endian) of key DER length, the key DER, then the signature; the
// signed message is fixed. A key that decodes is also encoded again from its components.
#include <cstdint>
#include <cstdlib>

#include "crypto/bsl.h"
#include "crypto/rsa_key_info.h"
#include "crypto/toolkit_objects.h"

using namespace crypto;

namespace {
const unsigned char kMessage[] = "fuzzed signature over a fixed message";

void ReencodeKey(const uint8_t* der, uint32_t len) {
  KeyObject* key = nullptr;
  if (CreateKeyObject(&key) != 0) return;
  DataItem item{const_cast<uint8_t*>(der), len};
  void* value = nullptr;
  if (SetKeyInfo(key, GetKeyInfoRSAPublicBER, &item) == 0 && GetKeyInfo(&value, key, GetKeyInfoRSAPublic) != 0)
    std::abort();  // a decoded key always has its components
  DestroyKeyObject(&key);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int type = data[0] & 1 ? kBSLSignatureSHA1WithRSA : kBSLSignatureMD5WithRSA;
  const size_t keyLen = (static_cast<size_t>(data[1]) << 8) | data[2];
  if (keyLen > size - 3) return 0;
  const uint8_t* key = data + 3;
  const uint8_t* signature = key + keyLen;
  const uint32_t signatureLen = static_cast<uint32_t>(size - 3 - keyLen);
  DataItem items[] = {{const_cast<unsigned char*>(kMessage), 10},
                      {const_cast<unsigned char*>(kMessage) + 10, sizeof kMessage - 1 - 10}};
  BSL_HashWithRSAVerifyAll(type, signature, signatureLen, items, 2, key, static_cast<uint32_t>(keyLen));
  ReencodeKey(key, static_cast<uint32_t>(keyLen));
  return 0;
}
