// KeyInfoRSAPublicBER: an RSA public key as the DER subject public key info
//   SEQUENCE { SEQUENCE { OBJECT IDENTIFIER, parameters }, BIT STRING { RSAPublicKey } }
//   RSAPublicKey ::= SEQUENCE { INTEGER modulus, INTEGER publicExponent }
#include "crypto/der_codec.h"
#include "crypto/der_key_formats.h"
#include "crypto/der_object_ids.h"
#include "crypto/rsa_key_info.h"
#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_objects.h"
#include "crypto/toolkit_status.h"

namespace crypto {

namespace {

// The X.500 RSA identifier (2.5.8.1.1), contents octets; rsaEncryption is the other one.
constexpr unsigned char kX500RSAOid[] = {0x55, 0x08, 0x01, 0x01};

bool IsRSAIdentifier(const DataItem& oid) {
  DataItem rsa{const_cast<unsigned char*>(kRSAEncryptionOid), sizeof kRSAEncryptionOid};
  DataItem x500{const_cast<unsigned char*>(kX500RSAOid), sizeof kX500RSAOid};
  return ItemsEqual(oid, rsa) || ItemsEqual(oid, x500);
}

// A copy of the bytes in key memory, as a DataItem also in key memory.
int CopyToKey(KeyObject* key, const unsigned char* bytes, uint32_t len, DataItem** out) {
  void* itemBlock = nullptr;
  if (int status = AllocInObject(key, &itemBlock, sizeof(DataItem)); status != kOk) return status;
  void* copy = nullptr;
  if (int status = AllocCopyInObject(key, &copy, bytes, len); status != kOk) return status;
  auto* item = static_cast<DataItem*>(itemBlock);
  item->data = static_cast<unsigned char*>(copy);
  item->len = len;
  *out = item;
  return kOk;
}

// rsaEncryption takes NULL parameters (some encoders leave them out); anything else there is
// a damaged or altered key. The X.500 identifier's parameters (a key size) are not examined.
bool ParametersAcceptable(const DataItem& oid, const DataItem& parameters) {
  DataItem rsa{const_cast<unsigned char*>(kRSAEncryptionOid), sizeof kRSAEncryptionOid};
  if (!ItemsEqual(oid, rsa) || parameters.len == 0) return true;
  DataItem null{const_cast<unsigned char*>(kNullParameters), sizeof kNullParameters};
  return ItemsEqual(parameters, null) != 0;
}

class KeyInfoRSAPublicBERType final : public KeyInfoType {
 public:
  // The key DER must be exactly one subject public key info, and its bit string exactly one
  // RSAPublicKey: a key with bytes hidden after either is refused.
  int AddInfo(KeyObject* key, const void* callerData) const override {
    const auto* der = static_cast<const DataItem*>(callerData);
    if (der == nullptr || der->data == nullptr) return kErrData;
    DataItem identifier{}, parameters{};
    DerBits bits{};
    void* const outerSlots[] = {nullptr, &identifier, &parameters, &bits};
    uint32_t outerLen = 0;
    if (DerDecode(&outerLen, kPublicKeyInfoTemplate, outerSlots, der->data, der->len) != kOk || outerLen != der->len)
      return kErrData;
    if (bits.unusedBits != 0) return kErrData;
    if (!IsRSAIdentifier(identifier)) return kErrKeyInfo;
    if (!ParametersAcceptable(identifier, parameters)) return kErrData;

    DataItem modulus{}, exponent{};
    void* const slots[] = {nullptr, &modulus, &exponent};
    uint32_t innerLen = 0;
    if (DerDecode(&innerLen, kRSAPublicKeyTemplate, slots, bits.data, bits.len) != kOk || innerLen != bits.len)
      return kErrData;
    if (int status = StoreRSAPublicKey(key, modulus, exponent); status != kOk) return status;
    DataItem* copy = nullptr;
    if (int status = CopyToKey(key, der->data, der->len, &copy); status != kOk) return status;
    return AddInfoToCache(key, this, copy);
  }

  // Encodes KeyInfoRSAPublic with the rsaEncryption identifier and NULL parameters.
  int GetInfo(void** value, KeyObject* key) const override {
    void* found = nullptr;
    if (int status = GetKeyInfo(&found, key, GetKeyInfoRSAPublic); status != kOk) return status;
    auto* pub = static_cast<RSAPublicKeyValue*>(found);
    DataItem publicKey{};
    void* const slots[] = {nullptr, &pub->modulus, &pub->publicExponent};
    if (int status = DerEncode(&publicKey, kRSAPublicKeyTemplate, slots); status != kOk) return status;
    DataItem identifier{const_cast<unsigned char*>(kRSAEncryptionOid), sizeof kRSAEncryptionOid};
    DataItem parameters{const_cast<unsigned char*>(kNullParameters), sizeof kNullParameters};
    DerBits bits{publicKey.data, publicKey.len, 0};
    DataItem encoded{};
    int status = EncodeSubjectKeyInfo(&encoded, identifier, &parameters, bits);
    ZeroAndFree(publicKey.data, publicKey.len);
    if (status != kOk) return status;
    DataItem* item = nullptr;
    status = CopyToKey(key, encoded.data, encoded.len, &item);
    ZeroAndFree(encoded.data, encoded.len);
    if (status != kOk) return status;
    *value = item;
    return kOk;
  }
};
constexpr KeyInfoRSAPublicBERType kKeyInfoRSAPublicBER;

}  // namespace

int GetKeyInfoRSAPublicBER(const KeyInfoType** type) {
  *type = &kKeyInfoRSAPublicBER;
  return 1;
}

}  // namespace crypto
