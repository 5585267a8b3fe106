/*
 * Defines the three symmetric key info types, all stored in memory held by the key object. Adding
 * a DES key, with or without parity, caches its own 8-byte value and also an 8-byte KeyInfoItem,
 * so the raw form stays available. GetInfo derives a value from another type through GetKeyInfo:
 * DES8 from the item, and DES8Parity from DES8. The item itself cannot be derived.
 */
#include "crypto/key_info_types.h"

#include "crypto/data_item.h"
#include "crypto/des_parity.h"
#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_objects.h"
#include "crypto/toolkit_status.h"

namespace crypto {

namespace {

// Copies the caller's bytes into key memory and records them as a DataItem under `type`.
int StoreItem(KeyObject* key, const void* type, const unsigned char* bytes, uint32_t len) {
  void* itemBlock = nullptr;
  if (int status = AllocInObject(key, &itemBlock, sizeof(DataItem)); status != kOk) return status;
  auto* item = static_cast<DataItem*>(itemBlock);
  void* copy = nullptr;
  if (int status = AllocCopyInObject(key, &copy, bytes, len); status != kOk) return status;
  item->data = static_cast<unsigned char*>(copy);
  item->len = len;
  return AddInfoToCache(key, type, item);
}

class KeyInfoItemType final : public KeyInfoType {
 public:
  int AddInfo(KeyObject* key, const void* callerData) const override {
    const auto* item = static_cast<const DataItem*>(callerData);
    // An empty item, with null data and length 0, passes this check; null data with a non-zero
    // length does not.
    if (item == nullptr || (item->data == nullptr && item->len != 0)) return kErrKeyInfo;
    return StoreItem(key, this, item->data, item->len);
  }
  int GetInfo(void**, KeyObject*) const override { return kErrKeyInfo; }
};
constexpr KeyInfoItemType kKeyInfoItem;

class KeyInfoDES8Type final : public KeyInfoType {
 public:
  int AddInfo(KeyObject* key, const void* callerData) const override {
    if (callerData == nullptr) return kErrKeyInfo;
    void* copy = nullptr;
    // The caller's 8 bytes are copied, so the cached value does not point at caller memory.
    if (int status = AllocCopyInObject(key, &copy, callerData, 8); status != kOk) return status;
    if (int status = AddInfoToCache(key, this, copy); status != kOk) return status;
    return StoreItem(key, &kKeyInfoItem, static_cast<const unsigned char*>(copy), 8);
  }
  int GetInfo(void** value, KeyObject* key) const override {
    void* found = nullptr;
    if (int status = GetKeyInfo(&found, key, GetKeyInfoItem); status != kOk) return status;
    const auto* item = static_cast<const DataItem*>(found);
    // Only an 8-byte item can serve, and the value points into the item's own bytes rather than a
    // copy.
    if (item->len != 8) return kErrKeyInfo;
    *value = item->data;
    return kOk;
  }
};
constexpr KeyInfoDES8Type kKeyInfoDES8;

class KeyInfoDES8ParityType final : public KeyInfoType {
 public:
  int AddInfo(KeyObject* key, const void* callerData) const override {
    if (callerData == nullptr) return kErrKeyInfo;
    void* copy = nullptr;
    if (int status = AllocCopyInObject(key, &copy, callerData, 8); status != kOk) return status;
    // Parity is set on the copy, which leaves the caller's bytes unchanged.
    DESSetParity(static_cast<unsigned char*>(copy));
    if (int status = AddInfoToCache(key, this, copy); status != kOk) return status;
    return StoreItem(key, &kKeyInfoItem, static_cast<const unsigned char*>(copy), 8);
  }
  int GetInfo(void** value, KeyObject* key) const override {
    void* found = nullptr;
    if (int status = GetKeyInfo(&found, key, GetKeyInfoDES8); status != kOk) return status;
    // Parity is checked but never corrected when deriving, so a key with an even-parity byte gives
    // kErrKeyInfo.
    if (int status = DESCheckParity(static_cast<const unsigned char*>(found)); status != kOk) return status;
    *value = found;
    return kOk;
  }
};
constexpr KeyInfoDES8ParityType kKeyInfoDES8Parity;

}  // namespace

int GetKeyInfoItem(const KeyInfoType** type) {
  *type = &kKeyInfoItem;
  // Key info getters return non-zero on success, unlike algorithm info getters.
  return 1;
}

int GetKeyInfoDES8(const KeyInfoType** type) {
  *type = &kKeyInfoDES8;
  return 1;
}

int GetKeyInfoDES8Parity(const KeyInfoType** type) {
  *type = &kKeyInfoDES8Parity;
  return 1;
}

}  // namespace crypto
