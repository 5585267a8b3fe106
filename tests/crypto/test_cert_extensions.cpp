// Extensions lists and the value rules of each extension type, on small hand-made DER.
#include <string>

#include "cert_der_builders.h"
#include "crypto/cert_extensions.h"
#include "crypto/cert_status.h"
#include "crypto/toolkit_memory.h"
#include "crypto_test_support.h"

namespace {

using namespace crypto;
using crypto_test::Bytes;
using crypto_test::FromHex;
using crypto_test::ToHex;

using cert_test::Cat;
using cert_test::Tlv;

// Extensions ::= SEQUENCE OF Extension, with one extension of the given type and value.
Bytes OneExtension(const char* oidHex, bool critical, const Bytes& value) {
  // Builds SEQUENCE { OID, BOOLEAN TRUE only when critical, OCTET STRING value } and wraps it in
  // the outer SEQUENCE OF; the value bytes go into the OCTET STRING as given, so an empty value
  // encodes as 04 00.
  Bytes content = Tlv(0x06, FromHex(oidHex));
  if (critical) content.insert(content.end(), {0x01, 0x01, 0xFF});
  const Bytes octets = Tlv(0x04, value);
  content.insert(content.end(), octets.begin(), octets.end());
  return Tlv(0x30, Tlv(0x30, content));
}

class Extensions {
 public:
  // kind selects which rules apply: certificate, CRL or CRL entry extensions.
  explicit Extensions(uint16_t kind = kExtensionsOfCertificate) {
    EXPECT_EQ(ExtensionsObjectCreate(&m_object, kind, nullptr), 0);
  }
  ~Extensions() { ExtensionsObjectDestroy(&m_object); }
  int Set(const Bytes& der) { return ExtensionsSetDER(m_object, der.data(), static_cast<uint32_t>(der.size())); }
  ExtensionsObject* get() { return m_object; }
  // Returns null instead of failing the test when the entry or index is missing; nullptr is passed
  // for the type and critical outputs, which are not needed here.
  const ExtensionValue* Value(uint32_t entry, uint32_t index) {
    ExtensionValueList* values = nullptr;
    const ExtensionValue* value = nullptr;
    if (ExtensionsGetEntry(m_object, entry, nullptr, nullptr, &values) != 0) return nullptr;
    if (ExtensionValueListGet(values, index, &value) != 0) return nullptr;
    return value;
  }
  // Unlike Value, this expects both lookups to succeed.
  uint32_t ValueCount(uint32_t entry) {
    ExtensionValueList* values = nullptr;
    uint32_t count = 0;
    EXPECT_EQ(ExtensionsGetEntry(m_object, entry, nullptr, nullptr, &values), 0);
    EXPECT_EQ(ExtensionValueListCount(values, &count), 0);
    return count;
  }

 private:
  ExtensionsObject* m_object = nullptr;
};

// OID contents in hex, turned into bytes by FromHex where they are used.
const char* kBasicConstraints = "55 1d 13";
const char* kKeyUsage = "55 1d 0f";
const char* kSubjectAltName = "55 1d 11";
const char* kAuthorityKeyId = "55 1d 23";
const char* kSubjectKeyId = "55 1d 0e";
const char* kPolicies = "55 1d 20";
const char* kUsagePeriod = "55 1d 10";
const char* kCrlNumber = "55 1d 14";
const char* kReason = "55 1d 15";
const char* kUnknown = "2b 06 01 04 01 83 b2 03 01";

TEST(CertExtensions, ValueRulesByType) {
  struct Case {
    const char* what;
    Bytes der;
    int status;
  } cases[] = {
      {"basicConstraints 30 00", OneExtension(kBasicConstraints, true, FromHex("30 00")), 0},
      {"basicConstraints non-critical", OneExtension(kBasicConstraints, false, FromHex("30 00")), kCertMustBeCritical},
      {"path length without cA", OneExtension(kBasicConstraints, true, FromHex("30 03 02 01 05")), kCertBadInput},
      {"unknown critical", OneExtension(kUnknown, true, FromHex("05 00")), kCertUnknownCritical},
      {"unknown non-critical", OneExtension(kUnknown, false, FromHex("05 00")), 0},
      {"unknown value of two elements", OneExtension(kUnknown, false, FromHex("05 00 05 00")), kCertBadEncoding},
      {"empty value", OneExtension(kSubjectKeyId, false, Bytes()), kCertBadEncoding},
      {"cRLNumber in a certificate", OneExtension(kCrlNumber, false, FromHex("02 01 05")), kCertExtensionPlace},
      {"keyUsage 8 bits", OneExtension(kKeyUsage, false, FromHex("03 02 00 ff")), kCertBadInput},
      {"empty key identifier", OneExtension(kSubjectKeyId, false, FromHex("04 00")), kCertBadInput},
      {"authority serial only", OneExtension(kAuthorityKeyId, false, FromHex("30 03 82 01 05")), kCertBadEncoding},
      {"authority key id only", OneExtension(kAuthorityKeyId, false, FromHex("30 03 80 01 05")), 0},
      {"authority nothing", OneExtension(kAuthorityKeyId, false, FromHex("30 00")), kCertBadEncoding},
      {"empty alt names", OneExtension(kSubjectAltName, false, FromHex("30 00")), kCertBadEncoding},
      {"alt name choice 9", OneExtension(kSubjectAltName, false, FromHex("30 03 89 01 61")), kCertBadInput},
      {"empty policies", OneExtension(kPolicies, false, FromHex("30 00")), kCertBadEncoding},
      {"duplicate policies",
       OneExtension(kPolicies, false, FromHex("30 0a 30 03 06 01 2a 30 03 06 01 2a")), kCertBadInput},
      {"distinct policies", OneExtension(kPolicies, false, FromHex("30 0a 30 03 06 01 2a 30 03 06 01 2b")), 0},
      {"duplicate qualifiers of one policy",
       OneExtension(kPolicies, false, FromHex("30 11 30 0f 06 01 2a 30 0a 30 03 06 01 2b 30 03 06 01 2b")),
       kCertBadInput},
      {"one qualifier in each of two policies",
       OneExtension(kPolicies, false,
                    FromHex("30 1a 30 0b 06 01 2a 30 06 30 04 06 02 2b 01 30 0b 06 01 2c 30 06 30 04 06 02 2b 01")),
       0},
      {"the same extension twice",
       Tlv(0x30, Cat({Tlv(0x30, FromHex("06 03 55 1d 0e 04 03 04 01 05")),
                      Tlv(0x30, FromHex("06 03 55 1d 0e 04 03 04 01 06"))})),
       kCertBadEncoding},
      {"usage period empty", OneExtension(kUsagePeriod, false, FromHex("30 00")), kCertBadEncoding},
      {"usage period notAfter",
       OneExtension(kUsagePeriod, false, Tlv(0x30, Tlv(0x81, Bytes{'2', '0', '3', '0', '0', '1', '0', '1', '0', '0', 'Z'}))),
       0},
  };
  // A fresh object for each case, so one case's result cannot carry into the next.
  for (const Case& c : cases) {
    Extensions extensions;
    EXPECT_EQ(extensions.Set(c.der), c.status) << c.what;
  }
  Extensions entry(kExtensionsOfCRLEntry);
  // In a CRL entry the reason value 7 is refused and 8 accepted.
  EXPECT_EQ(entry.Set(OneExtension(kReason, false, FromHex("0a 01 07"))), kCertBadInput);
  EXPECT_EQ(entry.Set(OneExtension(kReason, false, FromHex("0a 01 08"))), 0);
  Extensions crl(kExtensionsOfCRL);
  // cRLNumber, refused in a certificate above, is accepted in a CRL; a two-byte INTEGER passes and
  // a three-byte one is refused.
  EXPECT_EQ(crl.Set(OneExtension(kCrlNumber, false, FromHex("02 02 01 00"))), 0);
  EXPECT_EQ(crl.Set(OneExtension(kCrlNumber, false, FromHex("02 03 01 00 00"))), kCertBadInput);
}

TEST(CertExtensions, TypedValues) {
  Extensions extensions;
  // One object is reused, and each Set replaces the entries, so entry 0 is always the extension
  // just set.
  ASSERT_EQ(extensions.Set(OneExtension(kBasicConstraints, true, FromHex("30 03 01 01 ff"))), 0);
  auto* constraints = dynamic_cast<const BasicConstraintsValue*>(extensions.Value(0, 0));
  ASSERT_NE(constraints, nullptr);
  EXPECT_EQ(constraints->cA, 1);
  // cA present without a path length gives -1; an empty SEQUENCE below gives cA 0 and -2.
  EXPECT_EQ(constraints->pathLength, -1);
  ASSERT_EQ(extensions.Set(OneExtension(kBasicConstraints, true, FromHex("30 00"))), 0);
  constraints = dynamic_cast<const BasicConstraintsValue*>(extensions.Value(0, 0));
  EXPECT_EQ(constraints->cA, 0);
  EXPECT_EQ(constraints->pathLength, -2);

  ASSERT_EQ(extensions.Set(OneExtension(kKeyUsage, false, FromHex("03 02 05 a0"))), 0);
  // a0 with 5 unused bits sets the same two named bits as the certificate test, and yields the
  // same 64 + 16.
  EXPECT_EQ(dynamic_cast<const UnsignedValue*>(extensions.Value(0, 0))->value, 80u);

  // otherName [0] is passed over; the dNSName remains.
  ASSERT_EQ(extensions.Set(OneExtension(kSubjectAltName, false,
                                        FromHex("30 0e a0 07 06 01 2a a0 02 05 00 82 03 61 62 63"))),
            0);
  ASSERT_EQ(extensions.ValueCount(0), 1u);
  auto* dns = dynamic_cast<const GeneralNameValue*>(extensions.Value(0, 0));
  EXPECT_EQ(dns->choice, kDNSName);
  EXPECT_EQ(ToHex(dns->bytes.bytes), "616263");

  // A directory name is decoded as a name object.
  ASSERT_EQ(extensions.Set(OneExtension(kSubjectAltName, false,
                                        FromHex("30 0f a4 0d 30 0b 31 09 30 07 06 03 55 04 06 13 00"))),
            kCertStringLength);
  ASSERT_EQ(extensions.Set(OneExtension(kSubjectAltName, false,
                                        FromHex("30 11 a4 0f 30 0d 31 0b 30 09 06 03 55 04 06 13 02 44 45"))),
            0);
  EXPECT_NE(dynamic_cast<const GeneralNameValue*>(extensions.Value(0, 0))->name, nullptr);
}

TEST(CertExtensions, ListRulesAndReencoding) {
  Extensions extensions;
  // Two subjectKeyIdentifiers.
  const Bytes twoSame = Tlv(0x30, FromHex("30 0a 06 03 55 1d 0e 04 03 04 01 07 30 0a 06 03 55 1d 0e 04 03 04 01 07"));
  // Two entries with the same OID are refused even when their values are equal.
  EXPECT_EQ(extensions.Set(twoSame), kCertBadEncoding);
  // The object keeps its entries when a set fails.
  ASSERT_EQ(extensions.Set(OneExtension(kSubjectKeyId, false, FromHex("04 01 07"))), 0);
  EXPECT_EQ(extensions.Set(twoSame), kCertBadEncoding);
  uint32_t count = 0;
  ASSERT_EQ(ExtensionsCount(extensions.get(), &count), 0);
  EXPECT_EQ(count, 1u);
  const Bytes oid = FromHex(kSubjectKeyId);
  // at starts at 9 so that 0 shows it was written.
  uint32_t at = 9;
  EXPECT_EQ(ExtensionsFind(extensions.get(), oid.data(), 3, &at), 0);
  EXPECT_EQ(at, 0u);
  // A two-byte prefix of the OID is not a match; lookup compares the whole identifier.
  EXPECT_EQ(ExtensionsFind(extensions.get(), oid.data(), 2, &at), kCertNotFound);
  EXPECT_EQ(ExtensionsFind(extensions.get(), oid.data(), 3, nullptr), kCertNoOutput);

  // An empty list is reproduced as it was given.
  ASSERT_EQ(extensions.Set(FromHex("30 00")), 0);
  BEROutput out;
  ASSERT_EQ(ExtensionsGetDER(extensions.get(), &out), 0);
  EXPECT_EQ(ToHex(out.data, out.len), "3000");
  // The caller owns the DER output and frees it with ToolkitFree.
  ToolkitFree(out.data);
  // 31 is a SET tag where the list must be a SEQUENCE.
  EXPECT_EQ(extensions.Set(FromHex("31 00")), kCertBadEncoding);
  EXPECT_EQ(ExtensionsSetDER(extensions.get(), nullptr, 0), kCertBadInput);
  ExtensionsObject* object = nullptr;
  // Kind 3 is none of the known kinds; a null object pointer is refused with a different status.
  EXPECT_EQ(ExtensionsObjectCreate(&object, 3, nullptr), kCertExtensionsKind);
  EXPECT_EQ(ExtensionsObjectCreate(nullptr, 1, nullptr), kCertBadExtensions);
}

TEST(CertExtensions, AddingValuesChecksThemThroughTheCopyHandler) {
  Extensions extensions;
  // The parsed basicConstraints gives entry 0 a list holding one value, which is then added to.
  ASSERT_EQ(extensions.Set(OneExtension(kBasicConstraints, true, FromHex("30 00"))), 0);
  ExtensionValueList* values = nullptr;
  ASSERT_EQ(ExtensionsGetEntry(extensions.get(), 0, nullptr, nullptr, &values), 0);
  BasicConstraintsValue bad;
  bad.cA = 0;
  bad.pathLength = 3;
  // Adding goes through the type's copy handler, which applies the decoding rules: a path length
  // without cA is refused, and the value is not added.
  EXPECT_EQ(ExtensionValueListAdd(values, &bad), kCertBadValue);
  BasicConstraintsValue good;
  good.cA = 1;
  good.pathLength = 0;
  EXPECT_EQ(ExtensionValueListAdd(values, &good), 0);
  EXPECT_EQ(ExtensionValueListAdd(values, nullptr), kCertBadInput);
  EXPECT_EQ(ExtensionValueListAdd(nullptr, &good), kCertBadValueList);
  // The parsed value plus the one good addition make two; the refused value was not kept.
  EXPECT_EQ(extensions.ValueCount(0), 2u);
}

}  // namespace
