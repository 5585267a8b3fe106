// Certificates made by openssl, decoded and verified as listed in certs/cert_cases.txt, and the
// fields and extensions of a few of them looked at closely.
#include <cstring>
#include <string>

#include "cert_der_builders.h"
#include "cert_test_files.h"
#include "crypto/cert_status.h"
#include "crypto/certificate.h"
#include "crypto/rsa_key_info.h"
#include "crypto/surrender.h"
#include "crypto/toolkit_objects.h"
#include "crypto_test_support.h"

namespace {

using namespace crypto;
using cert_test::Bytes;
using cert_test::ReadCaseList;
using cert_test::ReadCertFile;
using crypto_test::ToHex;

// Creates the object with no context in the constructor and destroys it in the destructor; the
// pointers inside the returned CertFields (subject, issuer, extensions, key bytes) are used only
// while this Cert is alive.
class Cert {
 public:
  Cert() { EXPECT_EQ(C_CreateCertObject(&m_cert, nullptr), 0); }
  ~Cert() { C_DestroyCertObject(&m_cert); }
  int Set(const Bytes& der) { return C_SetCertBER(m_cert, der.data(), static_cast<uint32_t>(der.size())); }
  CertFields Fields() {
    CertFields fields;
    EXPECT_EQ(C_GetCertFields(m_cert, &fields), 0);
    return fields;
  }
  CertificateObject* get() { return m_cert; }

 private:
  CertificateObject* m_cert = nullptr;
};

// Wraps the certificate's subject public key bytes as an RSA public key given in BER form. The
// caller must destroy the result, and const_cast is needed only because DataItem holds a non-const
// pointer.
KeyObject* KeyOf(const CertFields& fields) {
  KeyObject* key = nullptr;
  DataItem item{const_cast<unsigned char*>(fields.subjectPublicKey), fields.subjectPublicKeyLen};
  EXPECT_EQ(CreateKeyObject(&key), 0);
  EXPECT_EQ(SetKeyInfo(key, GetKeyInfoRSAPublicBER, &item), 0);
  return key;
}

// The issuer is decoded from its file, and its key checks cert with no surrender context; the
// issuer and its key are released before the status is returned.
int VerifyWithIssuer(CertificateObject* cert, const std::string& issuerFile) {
  Cert issuer;
  EXPECT_EQ(issuer.Set(ReadCertFile(issuerFile)), 0) << issuerFile;
  KeyObject* key = KeyOf(issuer.Fields());
  const int status = C_VerifyCertSignature(cert, key, nullptr);
  DestroyKeyObject(&key);
  return status;
}

TEST(CertificateCases, DecodeAndVerifyAsListed) {
  // Each row has ten columns: file, expected set status, issuer file or "-", expected verify
  // status, version, signature algorithm, validity start and end, serial in hex, and the subject's
  // AVA count.
  const auto rows = ReadCaseList("cert_cases.txt");
  ASSERT_GE(rows.size(), 20u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 10u);
    SCOPED_TRACE(row[0]);
    Cert cert;
    // The expected set status is read as a number, so a listed failure code must match exactly.
    ASSERT_EQ(cert.Set(ReadCertFile(row[0])), std::stoi(row[1]));
    if (row[1] != "0") {
      // A certificate that failed to set holds nothing to verify.
      Cert root;
      ASSERT_EQ(root.Set(ReadCertFile("root.der")), 0);
      KeyObject* key = KeyOf(root.Fields());
      EXPECT_EQ(C_VerifyCertSignature(cert.get(), key, nullptr), kCertSignature);
      DestroyKeyObject(&key);
      continue;
    }
    const CertFields fields = cert.Fields();
    EXPECT_EQ(fields.version, std::stoi(row[4]));
    EXPECT_EQ(fields.signatureAlgorithm, std::stoul(row[5]));
    EXPECT_EQ(fields.validityStart, std::stoul(row[6]));
    EXPECT_EQ(fields.validityEnd, std::stoul(row[7]));
    // ToHex always gives an even number of digits while the list may drop a leading zero, so "abc"
    // is compared as "0abc".
    EXPECT_EQ(ToHex(fields.serialNumber, fields.serialNumberLen), row[8].size() % 2 ? "0" + row[8] : row[8]);
    uint32_t avas = 0;
    EXPECT_EQ(C_GetNameAVACount(fields.subject, &avas), 0);
    EXPECT_EQ(avas, std::stoul(row[9]));
    // Rows with "-" for the issuer are decoded and checked field by field only.
    if (row[2] != "-") {
      EXPECT_EQ(VerifyWithIssuer(cert.get(), row[2]), std::stoi(row[3]));
    }
  }
}

// The input uses indefinite lengths, and the stored form must equal ca.der byte for byte;
// verification succeeding shows the signature is checked over those DER bytes.
TEST(Certificate, BerInputIsKeptAsDerAndVerifiesOverTheDerBytes) {
  const Bytes ber = ReadCertFile("ber_indefinite.der");
  const Bytes der = ReadCertFile("ca.der");
  ASSERT_NE(ber, der);
  Cert cert;
  ASSERT_EQ(cert.Set(ber), 0);
  const unsigned char* stored = nullptr;
  uint32_t len = 0;
  ASSERT_EQ(C_GetCertDER(cert.get(), &stored, &len), 0);
  EXPECT_EQ(Bytes(stored, stored + len), der);
  EXPECT_EQ(VerifyWithIssuer(cert.get(), "root.der"), 0);
}

TEST(Certificate, NamesAndExtensionsOfAVersion3Certificate) {
  Cert cert;
  ASSERT_EQ(cert.Set(ReadCertFile("v3_sha1_rsa1024.der")), 0);
  const CertFields fields = cert.Fields();
  uint32_t count = 0;
  ASSERT_EQ(ExtensionsCount(fields.extensions, &count), 0);
  EXPECT_EQ(count, 6u);  // basicConstraints, keyUsage, both key identifiers, subjectAltName, one unknown

  // OID contents without tag and length, as ExtensionsFind expects them.
  static const unsigned char kBasicConstraints[] = {0x55, 0x1D, 0x13};
  uint32_t at = 0;
  ASSERT_EQ(ExtensionsFind(fields.extensions, kBasicConstraints, 3, &at), 0);
  const ExtensionTypeRow* type = nullptr;
  int critical = 0;
  ExtensionValueList* values = nullptr;
  ASSERT_EQ(ExtensionsGetEntry(fields.extensions, at, &type, &critical, &values), 0);
  EXPECT_STREQ(type->name, "basicConstraints");
  EXPECT_EQ(critical, 1);
  const ExtensionValue* value = nullptr;
  ASSERT_EQ(ExtensionValueListGet(values, 0, &value), 0);
  const auto* constraints = dynamic_cast<const BasicConstraintsValue*>(value);
  ASSERT_NE(constraints, nullptr);
  EXPECT_EQ(constraints->cA, 1);
  EXPECT_EQ(constraints->pathLength, 2);

  static const unsigned char kKeyUsage[] = {0x55, 0x1D, 0x0F};
  ASSERT_EQ(ExtensionsFind(fields.extensions, kKeyUsage, 3, &at), 0);
  ASSERT_EQ(ExtensionsGetEntry(fields.extensions, at, &type, &critical, &values), 0);
  ASSERT_EQ(ExtensionValueListGet(values, 0, &value), 0);
  EXPECT_EQ(dynamic_cast<const UnsignedValue*>(value)->value, 64u + 16u);  // digitalSignature, keyEncipherment

  static const unsigned char kAltName[] = {0x55, 0x1D, 0x11};
  ASSERT_EQ(ExtensionsFind(fields.extensions, kAltName, 3, &at), 0);
  ASSERT_EQ(ExtensionsGetEntry(fields.extensions, at, &type, &critical, &values), 0);
  ASSERT_EQ(ExtensionValueListCount(values, &count), 0);
  // Both names are counted, and only the first, the dNSName, is examined.
  ASSERT_EQ(count, 2u);
  ASSERT_EQ(ExtensionValueListGet(values, 0, &value), 0);
  const auto* dns = dynamic_cast<const GeneralNameValue*>(value);
  EXPECT_EQ(dns->choice, kDNSName);
  EXPECT_EQ(std::string(dns->bytes.bytes.begin(), dns->bytes.bytes.end()), "player.example");

  // The unknown non-critical extension is kept as an UNKNOWN_TYPE entry; nothing is refused.
  int found = 1;
  ASSERT_EQ(ExtensionsFindUnknownCritical(fields.extensions, nullptr, &found), 0);
  EXPECT_EQ(found, 0);
  static const unsigned char kUnknown[] = {0x2B, 0x06, 0x01, 0x04, 0x01, 0x83, 0xB2, 0x03, 0x01};
  ASSERT_EQ(ExtensionsFind(fields.extensions, kUnknown, sizeof kUnknown, &at), 0);
  ASSERT_EQ(ExtensionsGetEntry(fields.extensions, at, &type, &critical, &values), 0);
  EXPECT_STREQ(type->name, "UNKNOWN_TYPE");
  ASSERT_EQ(ExtensionValueListGet(values, 0, &value), 0);
  EXPECT_EQ(ToHex(dynamic_cast<const BytesValue*>(value)->bytes.bytes), "0c03616263");
}

TEST(Certificate, LongNamesCarryEveryKnownAttributeType) {
  Cert cert;
  ASSERT_EQ(cert.Set(ReadCertFile("long_names.der")), 0);
  NameObject* subject = cert.Fields().subject;
  // One row per subject AVA in order: last OID byte, string tag (19 PrintableString, 22 IA5String)
  // and value length; newRDN of 1 on each shows every attribute sits in its own RDN.
  struct Expected {
    unsigned char lastOidByte;
    unsigned tag;
    uint32_t length;
  } expected[] = {{6, 19, 2}, {8, 19, 128}, {7, 19, 128}, {10, 19, 64}, {11, 19, 64}, {3, 19, 64},
                  {12, 19, 64}, {9, 19, 128}, {17, 19, 40}, {5, 19, 64}, {1, 22, 39}};
  uint32_t count = 0;
  ASSERT_EQ(C_GetNameAVACount(subject, &count), 0);
  ASSERT_EQ(count, 11u);
  for (uint32_t i = 0; i < count; ++i) {
    cert_test::AvaView ava;
    ASSERT_EQ(cert_test::ReadAva(subject, i, &ava), 0);
    EXPECT_EQ(ava.oid[ava.oidLen - 1], expected[i].lastOidByte) << i;
    EXPECT_EQ(ava.tag, expected[i].tag) << i;
    EXPECT_EQ(ava.length, expected[i].length) << i;
    EXPECT_EQ(ava.newRDN, 1) << i;
  }
}

TEST(Certificate, EmptyIssuerAndUniqueIdsOfVersion3) {
  Cert empty;
  ASSERT_EQ(empty.Set(ReadCertFile("empty_issuer_v3.der")), 0);
  // count starts at 9 so that a result of 0 proves it was written.
  uint32_t count = 9;
  ASSERT_EQ(C_GetNameAVACount(empty.Fields().issuer, &count), 0);
  EXPECT_EQ(count, 0u);
  Cert ids;
  ASSERT_EQ(ids.Set(ReadCertFile("unique_ids_v3.der")), 0);
  const CertFields fields = ids.Fields();
  EXPECT_EQ(ToHex(fields.issuerUniqueId.data, fields.issuerUniqueId.len), "0f");
  EXPECT_EQ(fields.issuerUniqueId.unusedBits, 4u);
  EXPECT_EQ(ToHex(fields.subjectUniqueId.data, fields.subjectUniqueId.len), "80");
  EXPECT_EQ(fields.subjectUniqueId.unusedBits, 0u);
  Cert none;
  ASSERT_EQ(none.Set(ReadCertFile("v3_sha1_rsa1024.der")), 0);
  // A version 3 certificate without unique IDs leaves the data pointer null.
  EXPECT_EQ(none.Fields().issuerUniqueId.data, nullptr);
}

TEST(Certificate, CancellationStaysVisible) {
  Cert root, ca;
  ASSERT_EQ(root.Set(ReadCertFile("root.der")), 0);
  ASSERT_EQ(ca.Set(ReadCertFile("ca.der")), 0);
  KeyObject* key = KeyOf(root.Fields());
  // A surrender callback returning 1 cancels verification; the same certificate and key then
  // verify with a callback returning 0, so a cancelled run leaves both usable.
  SurrenderContext cancel{[](void*) { return 1; }, nullptr};
  EXPECT_EQ(C_VerifyCertSignature(ca.get(), key, &cancel), kCertCancelled);
  SurrenderContext carryOn{[](void*) { return 0; }, nullptr};
  EXPECT_EQ(C_VerifyCertSignature(ca.get(), key, &carryOn), 0);
  DestroyKeyObject(&key);
}

TEST(Certificate, ArgumentAndObjectChecks) {
  EXPECT_EQ(C_CreateCertObject(nullptr, nullptr), kCertBadCertificate);
  // A context whose tag is 1 is refused when the object is created.
  CertContext wrong;
  wrong.tag = 1;
  CertificateObject* cert = nullptr;
  EXPECT_EQ(C_CreateCertObject(&cert, &wrong), kCertBadContext);
  Cert good;
  EXPECT_EQ(C_SetCertBER(good.get(), nullptr, 5), kCertBadInput);
  const Bytes der = ReadCertFile("ca.der");
  EXPECT_EQ(C_SetCertBER(good.get(), der.data(), 0), kCertBadInput);
  EXPECT_EQ(C_SetCertBER(nullptr, der.data(), 5), kCertBadCertificate);
  EXPECT_EQ(C_GetCertFields(good.get(), nullptr), kCertNoOutput);
  EXPECT_EQ(C_VerifyCertSignature(good.get(), nullptr, nullptr), kCertBadKey);
  // Never set: nothing to verify.
  Cert root;
  ASSERT_EQ(root.Set(ReadCertFile("root.der")), 0);
  KeyObject* key = KeyOf(root.Fields());
  // good has only seen refused sets, so it holds no certificate and the signature check fails.
  EXPECT_EQ(C_VerifyCertSignature(good.get(), key, nullptr), kCertSignature);
  // Set again after a failure: everything is replaced.
  ASSERT_EQ(good.Set(ReadCertFile("truncated.der")), kCertBadEncoding);
  ASSERT_EQ(good.Set(der), 0);
  // Verifying with the root key after the successful set shows the truncated input left nothing
  // behind.
  EXPECT_EQ(C_VerifyCertSignature(good.get(), key, nullptr), 0);
  DestroyKeyObject(&key);
}

// Edits of a DER certificate at the level of its to-be-signed fields, re-signed nowhere: only the
// decoding rules that come before the signature are looked at.
TEST(Certificate, VersionAndAlgorithmRulesOnEditedCertificates) {
  const Bytes ca = ReadCertFile("ca.der");
  // The version INTEGER sits at offset 12 (30 82 .. 30 82 .. a0 03 02 01 02).
  ASSERT_EQ(ca[8], 0xA0);
  ASSERT_EQ(ca[12], 0x02);
  Bytes version3 = ca;
  // Byte 12 is the version value, so 0x03 claims version 4, which is refused.
  version3[12] = 0x03;
  Cert cert;
  EXPECT_EQ(cert.Set(version3), kCertVersion);
  Bytes version2 = ca;
  version2[12] = 0x01;  // version 2 with extensions
  EXPECT_EQ(cert.Set(version2), kCertVersion);
  // The inner AlgorithmIdentifier's NULL turned into another primitive: identifiers differ.
  Bytes differing = ca;
  ASSERT_EQ(differing[30], 0x05);
  // Tag 0x04 replaces the NULL only in the inner identifier; the outer signature algorithm is
  // untouched, so the two no longer match and the set fails before any signature is involved.
  differing[30] = 0x04;
  EXPECT_EQ(cert.Set(differing), kCertBadEncoding);
}

}  // namespace
