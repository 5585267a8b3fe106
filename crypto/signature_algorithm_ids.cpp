/*
 * Makes the three RSA signature algorithms reachable from a DER AlgorithmIdentifier. Each BER info
 * type checks the encoded identifier, then hands the algorithm object to the inner signature type
 * that its getter yields. Handler creation is also passed to the inner type, so signing and
 * verifying behave as with the inner type. GetInfo builds the encoding again from the stored
 * object identifier and NULL parameters, and the object frame caches the result.
 */
#include "crypto/signature_algorithm_ids.h"

#include "crypto/data_item.h"
#include "crypto/der_key_formats.h"
#include "crypto/der_object_ids.h"
#include "crypto/signature_handler.h"
#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_objects.h"
#include "crypto/toolkit_status.h"

namespace crypto {

namespace {

// PKCS #1 object identifiers 1.2.840.113549.1.1.2, .4 and .5.
constexpr unsigned char kMD2WithRSAOid[] = {0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x02};
constexpr unsigned char kMD5WithRSAOid[] = {0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x04};
constexpr unsigned char kSHA1WithRSAOid[] = {0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x05};

class SignatureAlgorithmBERInfo final : public AlgorithmInfoType {
 public:
  constexpr SignatureAlgorithmBERInfo(const unsigned char* oid, uint32_t oidLen, AlgorithmInfoGetter inner)
      : m_oid(oid), m_oidLen(oidLen), m_inner(inner) {}

  // The OID is checked before the parameters, so an identifier that names another algorithm and
  // also carries parameters gets 541, not 524. The inner AddInfo receives null caller data, not
  // the DER item.
  int AddInfo(AlgorithmObject* object, const void* callerData) const override {
    const auto* der = static_cast<const DataItem*>(callerData);
    if (der == nullptr) return kErrData;
    DataItem oid{}, parameters{};
    // The first template entry gets no destination; the second and third receive the OID and the
    // parameters.
    void* const slots[] = {nullptr, &oid, &parameters};
    if (int status = DerDecode(nullptr, kAlgorithmIdentifierTemplate, slots, der->data, der->len); status != kOk)
      return status;
    if (!ItemsEqual(oid, Oid())) return kErrAlgorithmInfo;
    if (!ItemsEqual(parameters, DataItem{const_cast<unsigned char*>(kNullParameters), 2})) return kErrData;
    const AlgorithmInfoType* inner = Inner();
    return inner != nullptr ? inner->AddInfo(object, nullptr) : kErrAlgorithmInfo;
  }

  bool HasHandler() const override { return true; }
  AlgorithmHandler* MakeHandler(AlgorithmObject* object) const override {
    const AlgorithmInfoType* inner = Inner();
    return inner != nullptr ? inner->MakeHandler(object) : nullptr;
  }

  int GetInfo(void** value, AlgorithmObject* object) const override {
    void* innerValue = nullptr;
    // Only an object whose cache already holds an entry for the inner type gets an encoding;
    // otherwise the lookup's 535 is returned and nothing is encoded.
    if (int status = FindInCache(object, &innerValue, Inner()); status != kOk) return status;
    DataItem oid = Oid();
    DataItem parameters{const_cast<unsigned char*>(kNullParameters), 2};
    void* const slots[] = {nullptr, &oid, &parameters};
    DataItem encoded{};
    if (int status = DerEncode(&encoded, kAlgorithmIdentifierTemplate, slots); status != kOk) return status;
    return KeepEncodingInObject(object, &encoded, value);
  }

 private:
  DataItem Oid() const { return DataItem{const_cast<unsigned char*>(m_oid), m_oidLen}; }
  // A getter that returns non-zero yields null, which AddInfo turns into 541 and MakeHandler into
  // a null handler.
  const AlgorithmInfoType* Inner() const {
    const AlgorithmInfoType* inner = nullptr;
    return m_inner(&inner) == 0 ? inner : nullptr;
  }

  const unsigned char* m_oid;
  uint32_t m_oidLen;
  AlgorithmInfoGetter m_inner;
};

constexpr SignatureAlgorithmBERInfo kAlgInfoMD2WithRSABER(kMD2WithRSAOid, sizeof kMD2WithRSAOid, GetAlgInfoMD2WithRSA);
constexpr SignatureAlgorithmBERInfo kAlgInfoMD5WithRSABER(kMD5WithRSAOid, sizeof kMD5WithRSAOid, GetAlgInfoMD5WithRSA);
constexpr SignatureAlgorithmBERInfo kAlgInfoSHA1WithRSABER(kSHA1WithRSAOid, sizeof kSHA1WithRSAOid,
                                                           GetAlgInfoSHA1WithRSA);

}  // namespace

int GetAlgInfoMD2WithRSABER(const AlgorithmInfoType** type) {
  *type = &kAlgInfoMD2WithRSABER;
  return 0;
}

int GetAlgInfoMD5WithRSABER(const AlgorithmInfoType** type) {
  *type = &kAlgInfoMD5WithRSABER;
  return 0;
}

int GetAlgInfoSHA1WithRSABER(const AlgorithmInfoType** type) {
  *type = &kAlgInfoSHA1WithRSABER;
  return 0;
}

}  // namespace crypto
