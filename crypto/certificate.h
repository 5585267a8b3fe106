#pragma once
// The certificate object: an X.509 certificate (versions 1 to 3, UTCTime validity, RSA subject
// keys, RSA signatures with MD2, MD5 or SHA-1) kept in DER form, checked against the library's
// rules, with its fields and the check of its signature with the issuer's key.
#include <cstdint>

#include "crypto/cert_extensions.h"
#include "crypto/cert_name.h"

namespace crypto {

struct KeyObject;
struct SurrenderContext;

constexpr uint32_t kCertificateObjectTag = 2000;

// Signature algorithm codes.
constexpr uint32_t kCertMD2WithRSA = 6;
constexpr uint32_t kCertMD5WithRSA = 7;
constexpr uint32_t kCertSHA1WithRSA = 8;

struct CertUniqueId {
  const unsigned char* data = nullptr;
  uint32_t len = 0;
  uint32_t unusedBits = 0;
};

// Everything here belongs to the certificate object and stays valid until it is set again or
// destroyed.
struct CertFields {
  uint16_t version = 2;  // 0 for version 1 ... 2 for version 3
  const unsigned char* serialNumber = nullptr;  // unsigned, without leading zero octets
  uint32_t serialNumberLen = 0;
  uint32_t signatureAlgorithm = 0;
  NameObject* issuer = nullptr;
  uint32_t validityStart = 0;  // seconds since 1970-01-01 00:00:00 UTC
  uint32_t validityEnd = 0;
  NameObject* subject = nullptr;
  const unsigned char* subjectPublicKey = nullptr;  // DER subject public key info
  uint32_t subjectPublicKeyLen = 0;
  CertUniqueId issuerUniqueId;
  CertUniqueId subjectUniqueId;
  ExtensionsObject* extensions = nullptr;
};

struct CertificateObject;

int C_CreateCertObject(CertificateObject** certificate, const CertContext* context);
void C_DestroyCertObject(CertificateObject** certificate);
int C_SetCertBER(CertificateObject* certificate, const unsigned char* data, uint32_t len);
int C_GetCertFields(CertificateObject* certificate, CertFields* fields);
// 0 when the signature verifies with the issuer's key; 1831, 1823, 1852, 1792, 1794, else 1838.
int C_VerifyCertSignature(CertificateObject* certificate, KeyObject* issuerKey, const SurrenderContext* surrender);
// The stored DER form (owned by the object); 1838 when it holds none.
int C_GetCertDER(CertificateObject* certificate, const unsigned char** data, uint32_t* len);

}  // namespace crypto
