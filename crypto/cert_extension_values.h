#pragma once
// Typed values of certificate extensions, one holder per value of an extension's value list.
#include <cstdint>
#include <vector>

#include "crypto/cert_objects.h"
#include "crypto/generalized_time.h"

namespace crypto {

struct NameObject;
struct AttributesObject;

// Bytes that are zeroed before they are released.
struct SecureBytes {
  std::vector<unsigned char> bytes;
  SecureBytes() = default;
  SecureBytes(const unsigned char* data, uint32_t len) : bytes(data, data + len) {}
  SecureBytes(const SecureBytes&) = default;
  SecureBytes& operator=(const SecureBytes&) = default;
  ~SecureBytes();
  uint32_t Len() const { return static_cast<uint32_t>(bytes.size()); }
  const unsigned char* Data() const { return bytes.data(); }
};

// Base of every value; the destructor is the type's free handler.
struct ExtensionValue : CertLibObject {};

struct BytesValue final : ExtensionValue {  // unknown types, key identifiers, hold codes
  SecureBytes bytes;
};

struct UnsignedValue final : ExtensionValue {  // keyUsage bits, CRL numbers, reason codes
  uint32_t value = 0;
};

enum GeneralNameChoice : uint32_t {
  kOtherName = 0, kRfc822Name = 1, kDNSName = 2, kX400Address = 3, kDirectoryName = 4,
  kEdiPartyName = 5, kURI = 6, kIPAddress = 7, kRegisteredID = 8,
};

struct GeneralNameValue final : ExtensionValue {
  uint32_t choice = 0;
  SecureBytes bytes;           // every choice but the directory name
  NameObject* name = nullptr;  // directory name
  GeneralNameValue() = default;
  GeneralNameValue(const GeneralNameValue& other);
  GeneralNameValue& operator=(const GeneralNameValue&) = delete;
  ~GeneralNameValue() override;
};

struct AuthorityKeyIdValue final : ExtensionValue {
  SecureBytes keyIdentifier;
  std::vector<GeneralNameValue> issuer;
  bool hasIssuer = false;
  SecureBytes serialNumber;
  bool hasSerial = false;
};

struct BasicConstraintsValue final : ExtensionValue {
  int cA = 0;
  int pathLength = -2;  // -2 not a CA, -1 no limit, else the limit
};

struct PolicyQualifier {
  SecureBytes oid;
  SecureBytes value;  // one element, or empty when absent
};

struct PolicyValue final : ExtensionValue {
  SecureBytes oid;
  std::vector<PolicyQualifier> qualifiers;
};

struct PolicyConstraintsValue final : ExtensionValue {
  std::vector<SecureBytes> policies;
  int requireExplicitPolicy = -2;  // -2 absent
  int inhibitPolicyMapping = -2;
};

struct AttributesValue final : ExtensionValue {
  AttributesObject* attributes = nullptr;
  ~AttributesValue() override;
};

struct TimesValue final : ExtensionValue {  // privateKeyUsagePeriod, invalidityDate (first only)
  GeneralizedTimeRecord notBefore;  // all zero: absent
  GeneralizedTimeRecord notAfter;
};

}  // namespace crypto
