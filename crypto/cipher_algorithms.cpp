/*
 * Defines the symmetric cipher algorithm info types as constant singletons, the getters that hand
 * them out, and the method entries the chooser matches against. An info type's AddInfo copies the
 * caller's parameters into the algorithm object's memory and caches them under an identity.
 * MakeHandler then looks them up and builds a cipher handler, so for parameterised types AddInfo
 * must succeed first. The DES-CBC and PBE handlers all bind through one shared identity, so one
 * pair of DES-CBC entries serves them all.
 */
#include "crypto/cipher_algorithms.h"

#include "crypto/data_item.h"
#include "crypto/der_key_formats.h"
#include "crypto/des_cbc.h"
#include "crypto/digest_algorithms.h"
#include "crypto/key_info_types.h"
#include "crypto/rc4.h"
#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_objects.h"
#include "crypto/toolkit_status.h"

namespace crypto {

namespace {

// The identity the DES-CBC method entries name; every DES-CBC handler binds through it.
class DESCBCMethodType final : public RecordOnlyAlgorithmInfo {};
constexpr DESCBCMethodType kDESCBCMethodType;

// Keeps a copy of the 8-byte IV in object memory.
class DESCBCInfo final : public AlgorithmInfoType {
 public:
  // m_padded is the only difference between the two instances, and it picks the handler class.
  explicit constexpr DESCBCInfo(bool padded) : m_padded(padded) {}
  int AddInfo(AlgorithmObject* object, const void* callerData) const override {
    if (callerData == nullptr) return kErrAlgorithmInfo;
    void* iv = nullptr;
    // The 8 IV bytes are copied so the IV lives as long as the algorithm object, not the caller's
    // buffer.
    if (int status = AllocCopyInObject(object, &iv, callerData, 8); status != kOk) return status;
    // The cache is keyed by `this`, so the plain and padded instances keep separate IV entries.
    return AddInfoToCache(object, this, iv);
  }
  bool HasHandler() const override { return true; }
  AlgorithmHandler* MakeHandler(AlgorithmObject* object) const override {
    void* iv = nullptr;
    // Returns null when AddInfo never succeeded for this instance on this object.
    if (FindInCache(object, &iv, this) != kOk) return nullptr;
    if (m_padded) return new PaddedCBCHandler(&kDESCBCMethodType, iv);
    return new CipherHandler(&kDESCBCMethodType, iv, 0);
  }
  // Neither DES-CBC type offers an encoded form of its info.
  int GetInfo(void**, AlgorithmObject*) const override { return kErrAlgorithmInfo; }

 private:
  bool m_padded;
};
constexpr DESCBCInfo kAlgInfoDESCBC(false);
constexpr DESCBCInfo kAlgInfoDESCBCPad(true);

class RC4Info final : public RecordOnlyAlgorithmInfo {
 public:
  bool HasHandler() const override { return true; }
  // RC4 takes no parameter, and the handler binds with this info's own identity, which is the one
  // the RC4 method entries name.
  AlgorithmHandler* MakeHandler(AlgorithmObject*) const override { return new CipherHandler(this, nullptr, 0); }
};
constexpr RC4Info kAlgInfoRC4;

// Keeps {copy of the salt, iteration count} in object memory.
class PBEInfo final : public AlgorithmInfoType {
 public:
  int AddInfo(AlgorithmObject* object, const void* callerData) const override {
    const auto* given = static_cast<const PBEParameters*>(callerData);
    // The caller must supply at least 8 salt bytes; only 8 are read, and their length is never
    // checked.
    if (given == nullptr || given->salt == nullptr) return kErrAlgorithmInfo;
    void* block = nullptr;
    // One block holds the struct followed by the 8 salt bytes, so the kept salt pointer stays
    // valid exactly as long as the struct.
    if (int status = AllocInObject(object, &block, sizeof(PBEParameters) + 8); status != kOk) return status;
    auto* kept = static_cast<PBEParameters*>(block);
    auto* salt = static_cast<unsigned char*>(block) + sizeof(PBEParameters);
    ToolkitMemcpy(salt, given->salt, 8);
    *kept = PBEParameters{salt, given->iterationCount};
    return AddInfoToCache(object, this, kept);
  }
  bool HasHandler() const override { return true; }
  AlgorithmHandler* MakeHandler(AlgorithmObject* object) const override {
    void* kept = nullptr;
    if (FindInCache(object, &kept, this) != kOk) return nullptr;
    const AlgorithmInfoType* md5 = nullptr;
    GetAlgInfoMD5(&md5);
    // The handler derives the key with MD5 and runs the shared DES-CBC identity; the parameters
    // stay in object memory.
    return new PBEHandler(&kDESCBCMethodType, md5, static_cast<const PBEParameters*>(kept));
  }
  int GetInfo(void**, AlgorithmObject*) const override { return kErrAlgorithmInfo; }
};
constexpr PBEInfo kAlgInfoPBEMD5DESCBC;

// 1.2.840.113549.1.5.3
constexpr unsigned char kPBEMD5DESCBCOid[] = {0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x05, 0x03};

// Parses a DER AlgorithmIdentifier and stores its parameters through the plain PBE info, under
// that info's identity, so MakeHandler and GetInfo both go through that one cache entry.
class PBEBERInfo final : public AlgorithmInfoType {
 public:
  int AddInfo(AlgorithmObject* object, const void* callerData) const override {
    const auto* der = static_cast<const DataItem*>(callerData);
    if (der == nullptr) return kErrData;
    DataItem oid{}, parameters{};
    // Slot 0 is a placeholder because slot index 0 stores nothing; the decoded OID and parameters
    // point into der->data.
    void* const idSlots[] = {nullptr, &oid, &parameters};
    if (int status = DerDecode(nullptr, kAlgorithmIdentifierTemplate, idSlots, der->data, der->len); status != kOk)
      return status;
    const DataItem expected{const_cast<unsigned char*>(kPBEMD5DESCBCOid), sizeof kPBEMD5DESCBCOid};
    if (!ItemsEqual(oid, expected)) return kErrAlgorithmInfo;
    DerFlaggedValue version{};
    DataItem salt{};
    uint16_t count = 0;
    void* const paramSlots[] = {nullptr, &version, &salt, &count};
    if (int status = DerDecode(nullptr, kPasswordParametersTemplate, paramSlots, parameters.data, parameters.len);
        status != kOk)
      return status;
    // Parameters that carry a version field are rejected, and the salt must be exactly 8 bytes.
    if (version.present != 0 || salt.len != 8) return kErrData;
    const PBEParameters given{salt.data, count};
    // The salt still points into the caller's DER here; the plain AddInfo copies it into object
    // memory.
    return kAlgInfoPBEMD5DESCBC.AddInfo(object, &given);
  }
  bool HasHandler() const override { return true; }
  AlgorithmHandler* MakeHandler(AlgorithmObject* object) const override {
    return kAlgInfoPBEMD5DESCBC.MakeHandler(object);
  }
  // SEQUENCE {identifier, SEQUENCE {OCTET STRING salt, INTEGER count}} in object memory.
  int GetInfo(void** value, AlgorithmObject* object) const override {
    void* kept = nullptr;
    // Parameters added through the plain PBE info type are found here too, since both store under
    // that identity.
    if (int status = FindInCache(object, &kept, &kAlgInfoPBEMD5DESCBC); status != kOk) return status;
    const auto* parameters = static_cast<const PBEParameters*>(kept);
    // The count goes through a 16-bit slot, so a count set through the plain info such as 70000
    // cannot be encoded.
    if (parameters->iterationCount > 0xffff) return kErrAlgorithmInfo;
    DataItem salt{const_cast<unsigned char*>(parameters->salt), 8};
    uint16_t count = static_cast<uint16_t>(parameters->iterationCount);
    // The version slot is null, so no version field is written.
    void* const paramSlots[] = {nullptr, nullptr, &salt, &count};
    DataItem encodedParameters{};
    if (int status = DerEncode(&encodedParameters, kPasswordParametersTemplate, paramSlots); status != kOk)
      return status;
    DataItem oid{const_cast<unsigned char*>(kPBEMD5DESCBCOid), sizeof kPBEMD5DESCBCOid};
    void* const idSlots[] = {nullptr, &oid, &encodedParameters};
    DataItem encoded{};
    int status = DerEncode(&encoded, kAlgorithmIdentifierTemplate, idSlots);
    // The inner encoding is freed on both paths once the outer encoding has been attempted.
    ZeroAndFree(encodedParameters.data, encodedParameters.len);
    if (status != kOk) return status;
    // *value points into object memory, not at the freed temporary.
    return KeepEncodingInObject(object, &encoded, value);
  }
};
constexpr PBEBERInfo kAlgInfoPBEMD5DESCBCBER;

}  // namespace

// Each getter only hands out its singleton and always returns 0.
int GetAlgInfoDESCBC(const AlgorithmInfoType** type) {
  *type = &kAlgInfoDESCBC;
  return 0;
}

int GetAlgInfoDESCBCPad(const AlgorithmInfoType** type) {
  *type = &kAlgInfoDESCBCPad;
  return 0;
}

int GetAlgInfoRC4(const AlgorithmInfoType** type) {
  *type = &kAlgInfoRC4;
  return 0;
}

int GetAlgInfoPBEMD5DESCBC(const AlgorithmInfoType** type) {
  *type = &kAlgInfoPBEMD5DESCBC;
  return 0;
}

int GetAlgInfoPBEMD5DESCBCBER(const AlgorithmInfoType** type) {
  *type = &kAlgInfoPBEMD5DESCBCBER;
  return 0;
}


// Each entry pairs the identity a handler binds, a direction, the key info getter and the method.
const MethodEntry kDESCBCDecryptEntry{&kDESCBCMethodType, kDirectionDecrypt, GetKeyInfoDES8, &kDESCBCDecryptMethod};
const MethodEntry kDESCBCEncryptEntry{&kDESCBCMethodType, kDirectionEncrypt, GetKeyInfoDES8, &kDESCBCEncryptMethod};
// Both RC4 directions use the same method, since RC4 encrypts and decrypts with the same
// operation.
const MethodEntry kRC4DecryptEntry{&kAlgInfoRC4, kDirectionDecrypt, GetKeyInfoItem, &kRC4Method};
const MethodEntry kRC4EncryptEntry{&kAlgInfoRC4, kDirectionEncrypt, GetKeyInfoItem, &kRC4Method};

}  // namespace crypto
