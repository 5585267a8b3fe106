/*
 * Lets an RSA private key enter or leave a key object either as eight components or as a DER PKCS
 * #8 PrivateKeyInfo. Both AddInfo paths end in StoreComponents, which builds the CRT private
 * record and records that same record under the plain private type; the DER path first checks the
 * lengths and the identifier. Both GetInfo paths start from a fresh copy of the CRT record, and
 * the DER one encodes and wraps it. The RSA key type and its one-entry list are defined here too.
 */
#include "crypto/rsa_private_key_info.h"

#include "crypto/data_item.h"
#include "crypto/der_key_formats.h"
#include "crypto/der_object_ids.h"
#include "crypto/pkcs1_handler.h"
#include "crypto/rsa_key_info.h"
#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_objects.h"
#include "crypto/toolkit_status.h"

namespace crypto {

namespace {

// rsaEncryption, 1.2.840.113549.1.1.1
constexpr unsigned kAllComponents = (1u << kRSAComponentCount) - 1;

// Builds the private record from the components and stores it under `type` as well.
int StoreComponents(KeyObject* key, const void* type, const DataItem components[kRSAComponentCount]) {
  // BuildRSAPrivateRecord fails when the key already holds info, so a key takes a private key only
  // once; the record is then looked up because the build call does not return it.
  if (int status = BuildRSAPrivateRecord(key, components); status != kOk) return status;
  void* record = nullptr;
  if (int status = GetKeyInfo(&record, key, GetKeyInfoRSAPrivateCRT); status != kOk) return status;
  return AddInfoToCache(key, type, record);
}

// The eight components from the key's private record, copied into a record of key memory.
int ReadComponents(KeyObject* key, RSAPrivateRecord** out) {
  void* found = nullptr;
  if (int status = GetKeyInfo(&found, key, GetKeyInfoRSAPrivateCRT); status != kOk) return status;
  void* block = nullptr;
  if (int status = AllocInObject(key, &block, sizeof(RSAPrivateRecord)); status != kOk) return status;
  auto* record = static_cast<RSAPrivateRecord*>(block);
  *record = RSAPrivateRecord{};
  // kAllComponents is 255, one bit per RSAComponent, so every component is copied and an empty one
  // fails the read.
  if (int status = ReadRSAPrivateRecord(static_cast<const RSAPrivateRecord*>(found), kAllComponents, record);
      status != kOk)
    return status;
  *out = record;
  return kOk;
}

class KeyInfoRSAPrivateType final : public KeyInfoType {
 public:
  int AddInfo(KeyObject* key, const void* callerData) const override {
    // callerData must point to eight DataItems in RSAComponent order; StoreComponents reads all
    // eight.
    if (callerData == nullptr) return kErrKeyInfo;
    return StoreComponents(key, this, static_cast<const DataItem*>(callerData));
  }
  int GetInfo(void** value, KeyObject* key) const override {
    RSAPrivateRecord* record = nullptr;
    if (int status = ReadComponents(key, &record); status != kOk) return status;
    *value = record;
    return kOk;
  }
};
constexpr KeyInfoRSAPrivateType kKeyInfoRSAPrivate;

class KeyInfoRSAPrivateBERType final : public KeyInfoType {
 public:
  int AddInfo(KeyObject* key, const void* callerData) const override {
    const auto* der = static_cast<const DataItem*>(callerData);
    if (der == nullptr) return kErrKeyInfo;
    // Exactly one PrivateKeyInfo around exactly one RSAPrivateKey: bytes hidden after either
    // make a damaged or altered key, as they do for public keys.
    DataItem oid{}, parameters{}, privateKey{};
    uint32_t outerLen = 0;
    if (int status = DecodePrivateKeyInfo(&oid, &parameters, &privateKey, der->data, der->len, &outerLen);
        status != kOk)
      return status;
    // outerLen counts the bytes the PrivateKeyInfo took; a 1218-byte PrivateKeyInfo followed by
    // two extra bytes gives 1218 against a length of 1220 and is refused.
    if (outerLen != der->len) return kErrData;
    // Only rsaEncryption is accepted here; the X.500 RSA identifier is refused with kErrKeyInfo.
    if (!ItemsEqual(oid, DataItem{const_cast<unsigned char*>(kRSAEncryptionOid), sizeof kRSAEncryptionOid}))
      return kErrKeyInfo;
    uint16_t version = 0;
    DataItem parts[kRSAComponentCount];
    // The first slot stays null; version comes next, then parts[0] to parts[7], so the decoded
    // integers land in RSAComponent order as StoreComponents expects.
    void* const slots[] = {nullptr,   &version,  &parts[0], &parts[1], &parts[2],
                           &parts[3], &parts[4], &parts[5], &parts[6], &parts[7]};
    uint32_t innerLen = 0;
    if (int status = DerDecode(&innerLen, kRSAPrivateKeyTemplate, slots, privateKey.data, privateKey.len);
        status != kOk)
      return status;
    if (innerLen != privateKey.len) return kErrData;
    // The record is cached under the plain private type rather than under this type.
    return StoreComponents(key, &kKeyInfoRSAPrivate, parts);
  }

  int GetInfo(void** value, KeyObject* key) const override {
    RSAPrivateRecord* record = nullptr;
    if (int status = ReadComponents(key, &record); status != kOk) return status;
    // version stays 0, so the encoding carries RSAPrivateKey version 0.
    uint16_t version = 0;
    void* const slots[] = {nullptr,
                           &version,
                           &record->component[0],
                           &record->component[1],
                           &record->component[2],
                           &record->component[3],
                           &record->component[4],
                           &record->component[5],
                           &record->component[6],
                           &record->component[7]};
    DataItem rsaPrivateKey{};
    if (int status = DerEncode(&rsaPrivateKey, kRSAPrivateKeyTemplate, slots); status != kOk) return status;
    const DataItem oid{const_cast<unsigned char*>(kRSAEncryptionOid), sizeof kRSAEncryptionOid};
    const DataItem parameters{const_cast<unsigned char*>(kNullParameters), sizeof kNullParameters};
    DataItem encoded{};
    int status = EncodePrivateKeyInfo(&encoded, oid, &parameters, rsaPrivateKey);
    // The RSAPrivateKey bytes hold the private exponent and primes, so they are wiped and freed
    // whether or not the wrapping succeeded.
    ZeroAndFree(rsaPrivateKey.data, rsaPrivateKey.len);
    if (status != kOk) return status;
    return KeepEncodingInObject(key, &encoded, value);
  }
};
constexpr KeyInfoRSAPrivateBERType kKeyInfoRSAPrivateBER;

}  // namespace

int GetKeyInfoRSAPrivate(const KeyInfoType** type) {
  *type = &kKeyInfoRSAPrivate;
  return 1;
}

int GetKeyInfoRSAPrivateBER(const KeyInfoType** type) {
  *type = &kKeyInfoRSAPrivateBER;
  return 1;
}

// RSA keys enter through the DER public and private key infos and are used by the PKCS #1 public
// and private algorithms.
const KeyType RSAKeyType{kRSAKeyTypeId, GetKeyInfoRSAPublicBER, GetKeyInfoRSAPrivateBER, GetAlgInfoRSAPublicPKCS1,
                         GetAlgInfoRSAPrivatePKCS1};

// The null entry ends the list.
const KeyType* const KeyTypeList[] = {&RSAKeyType, nullptr};

}  // namespace crypto
