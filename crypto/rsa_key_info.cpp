/*
 * Stores and retrieves RSA key data inside a key object's cache. Public values are copied with
 * leading zero bytes stripped, and every copy is allocated in the key object itself. A private CRT
 * record can only be built by BuildRSAPrivateRecord, on a key that holds no info yet. The public
 * info type can also derive modulus and exponent from such a record, reading them with
 * ReadRSAPrivateRecord and a bit mask of the wanted components.
 */
#include "crypto/rsa_key_info.h"

#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_objects.h"
#include "crypto/toolkit_status.h"

namespace crypto {

namespace {

bool IsEmpty(const DataItem& item) { return item.data == nullptr || item.len == 0; }

class KeyInfoRSAPublicType final : public KeyInfoType {
 public:
  int AddInfo(KeyObject* key, const void* callerData) const override {
    const auto* value = static_cast<const RSAPublicKeyValue*>(callerData);
    if (value == nullptr) return kErrKeyInfo;
    return StoreRSAPublicKey(key, value->modulus, value->publicExponent);
  }
  // Derived from a private record.
  int GetInfo(void** value, KeyObject* key) const override {
    void* found = nullptr;
    if (int status = GetKeyInfo(&found, key, GetKeyInfoRSAPrivateCRT); status != kOk) return status;
    RSAPrivateRecord parts;
    const unsigned wanted = (1u << kRSAModulus) | (1u << kRSAPublicExponent);
    if (int status = ReadRSAPrivateRecord(static_cast<const RSAPrivateRecord*>(found), wanted, &parts);
        status != kOk)
      return status;
    void* block = nullptr;
    if (int status = AllocInObject(key, &block, sizeof(RSAPublicKeyValue)); status != kOk) return status;
    auto* out = static_cast<RSAPublicKeyValue*>(block);
    // The derived items point at the record's stored bytes instead of copying them.
    out->modulus = parts.component[kRSAModulus];
    out->publicExponent = parts.component[kRSAPublicExponent];
    *value = out;
    return kOk;
  }
};
constexpr KeyInfoRSAPublicType kKeyInfoRSAPublic;

class KeyInfoRSAPrivateCRTType final : public KeyInfoType {
 public:
  // Only the private-key formats fill this type, through BuildRSAPrivateRecord.
  int AddInfo(KeyObject*, const void*) const override { return kErrUnsupported; }
  // This type never derives a record; it fails with kErrKeyInfo.
  int GetInfo(void**, KeyObject*) const override { return kErrKeyInfo; }
};
constexpr KeyInfoRSAPrivateCRTType kKeyInfoRSAPrivateCRT;

}  // namespace

int GetKeyInfoRSAPublic(const KeyInfoType** type) {
  *type = &kKeyInfoRSAPublic;
  return 1;
}

int GetKeyInfoRSAPrivateCRT(const KeyInfoType** type) {
  *type = &kKeyInfoRSAPrivateCRT;
  return 1;
}

uint32_t OctetBitLength(const DataItem& value) {
  uint32_t at = 0;
  while (at < value.len && value.data[at] == 0) ++at;
  if (at == value.len) return 0;
  // Counts whole bytes after the first non-zero one, then the bits of that byte. Example: 00 01 80
  // gives 8 + 1 = 9. Empty or all-zero input gives 0.
  uint32_t bits = 8 * (value.len - at - 1);
  for (unsigned top = value.data[at]; top != 0; top >>= 1) ++bits;
  return bits;
}

int CopyStrippedToKey(KeyObject* key, const DataItem& source, DataItem* out) {
  uint32_t at = 0;
  while (at < source.len && source.data[at] == 0) ++at;
  // An all-zero or empty source yields a copy of length 0.
  const uint32_t len = source.len - at;
  void* copy = nullptr;
  if (int status = AllocCopyInObject(key, &copy, source.data + at, len); status != kOk) return status;
  out->data = static_cast<unsigned char*>(copy);
  out->len = len;
  return kOk;
}

int StoreRSAPublicKey(KeyObject* key, const DataItem& modulus, const DataItem& publicExponent) {
  // Null data is allowed only with length 0, so empty components pass this check.
  if ((modulus.data == nullptr && modulus.len != 0) || (publicExponent.data == nullptr && publicExponent.len != 0))
    return kErrKeyInfo;
  void* block = nullptr;
  if (int status = AllocInObject(key, &block, sizeof(RSAPublicKeyValue)); status != kOk) return status;
  auto* value = static_cast<RSAPublicKeyValue*>(block);
  *value = RSAPublicKeyValue{};
  if (int status = CopyStrippedToKey(key, modulus, &value->modulus); status != kOk) return status;
  if (int status = CopyStrippedToKey(key, publicExponent, &value->publicExponent); status != kOk) return status;
  return AddInfoToCache(key, &kKeyInfoRSAPublic, value);
}

int BuildRSAPrivateRecord(KeyObject* key, const DataItem components[kRSAComponentCount]) {
  if (key == nullptr || CheckKeyObject(key) != kOk) return kErrKeyObject;
  // A record can only be built on a key with nothing cached.
  if (key->info.count != 0) return kErrKeyInfoSet;
  void* block = nullptr;
  if (int status = AllocInObject(key, &block, sizeof(RSAPrivateRecord)); status != kOk) return status;
  auto* record = static_cast<RSAPrivateRecord*>(block);
  *record = RSAPrivateRecord{};
  for (int i = 0; i < kRSAComponentCount; ++i) {
    if (components[i].data == nullptr && components[i].len != 0) return kErrKeyInfo;
    if (int status = CopyStrippedToKey(key, components[i], &record->component[i]); status != kOk) return status;
  }
  return AddInfoToCache(key, &kKeyInfoRSAPrivateCRT, record);
}

int ReadRSAPrivateRecord(const RSAPrivateRecord* record, unsigned wanted, RSAPrivateRecord* out) {
  for (int i = 0; i < kRSAComponentCount; ++i) {
    // Bit i of wanted selects component i. Wanted components must be non-empty, and slots of out
    // that are not wanted are left as they were.
    if ((wanted & (1u << i)) == 0) continue;
    if (IsEmpty(record->component[i])) return kErrKeyInfo;
    out->component[i] = record->component[i];
  }
  return kOk;
}

}  // namespace crypto
