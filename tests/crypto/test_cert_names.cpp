// Names, attributes and postal addresses of the certificate library, on small hand-made DER.
#include <string>

#include "crypto/cert_attributes.h"
#include "crypto/cert_name.h"
#include "cert_der_builders.h"
#include "crypto/cert_status.h"
#include "crypto_test_support.h"

namespace {

using namespace crypto;
using crypto_test::Bytes;
using crypto_test::FromHex;
using crypto_test::ToHex;

using cert_test::Cat;
using cert_test::Text;
using cert_test::Tlv;

// Bmp puts a zero high byte before each char, so it gives correct code units only for ASCII; "abc"
// becomes 00 61 00 62 00 63, which is six bytes.
Bytes Bmp(const std::string& s) {
  Bytes out;
  for (char c : s) out.insert(out.end(), {0, static_cast<unsigned char>(c)});
  return out;
}
// Ava is one AVA: a SEQUENCE (0x30) of the OID, given as hex text and converted by FromHex, and
// the value under the given tag.
Bytes Ava(const char* oidHex, unsigned tag, const Bytes& value) {
  return Tlv(0x30, Cat({Tlv(0x06, FromHex(oidHex)), Tlv(tag, value)}));
}
// Name wraps RDNs in a SEQUENCE. Rdn wraps AVAs in a SET (0x31) in the order given, with no
// sorting.
Bytes Name(std::initializer_list<Bytes> rdns) { return Tlv(0x30, Cat(rdns)); }
Bytes Rdn(std::initializer_list<Bytes> avas) { return Tlv(0x31, Cat(avas)); }

// These are OID contents as hex text, without their 0x06 tag and length.
const char* kCountry = "55 04 06";
const char* kCommonName = "55 04 03";
const char* kUnit = "55 04 0b";
const char* kEmail = "2a 86 48 86 f7 0d 01 09 01";

// Name_ owns one NameObject for the length of a test. Creation is checked in the constructor, and
// the destructor destroys the object when the test scope ends. Set narrows the DER size to 32
// bits.
class Name_ {
 public:
  Name_() { EXPECT_EQ(C_CreateNameObject(&m_name), 0); }
  ~Name_() { C_DestroyNameObject(&m_name); }
  int Set(const Bytes& der) { return C_SetNameBER(m_name, der.data(), static_cast<uint32_t>(der.size())); }
  NameObject* get() { return m_name; }

 private:
  NameObject* m_name = nullptr;
};

// A name of more than 65536 AVAs (under a megabyte of DER, well inside a chain item) keeps
// every one of them and is released cleanly.
TEST(CertName, NameWithMoreThanSixteenBitsOfAvas) {
  // This RDN holds a single common name "AA" and is repeated kCount times. A final "ZZ" RDN
  // follows so that the last index can be checked by its value.
  const Bytes rdn = Rdn({Ava(kCommonName, kPrintableString, Text("AA"))});
  constexpr uint32_t kCount = 65537;
  Bytes body;
  body.reserve(rdn.size() * kCount);
  for (uint32_t i = 0; i < kCount; ++i) body.insert(body.end(), rdn.begin(), rdn.end());
  const Bytes last = Rdn({Ava(kCommonName, kPrintableString, Text("ZZ"))});
  body.insert(body.end(), last.begin(), last.end());
  const size_t n = body.size();
  // The length is written as 0x83 followed by three bytes, so the body must stay below 2^24 bytes.
  ASSERT_LT(n, size_t{1} << 24);
  Bytes der{0x30, 0x83, static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 8),
            static_cast<unsigned char>(n)};
  der.insert(der.end(), body.begin(), body.end());
  Name_ name;
  ASSERT_EQ(name.Set(der), 0);
  uint32_t count = 0;
  ASSERT_EQ(C_GetNameAVACount(name.get(), &count), 0);
  // 65537 copies plus the "ZZ" AVA make 65538 AVAs, one more than 65537 and so past what a 16-bit
  // count can hold.
  EXPECT_EQ(count, kCount + 1);
  const unsigned char* oid = nullptr;
  const unsigned char* value = nullptr;
  uint32_t oidLen = 0, length = 0;
  unsigned tag = 0;
  int newRDN = 0;
  // Indices start at 0, so kCount is the index of the final "ZZ" AVA.
  ASSERT_EQ(C_GetNameAVA(name.get(), kCount, &oid, &oidLen, &tag, &value, &length, &newRDN), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(value), length), "ZZ");
}

// Each row is a whole Name and the status C_SetNameBER must return. Tags 19, 20, 22, 30 and 12 are
// the universal tags of PrintableString, T61String, IA5String, BMPString and UTF8String.
TEST(CertName, AttributeRulesOfTheTypeTable) {
  struct Case {
    const char* what;
    Bytes der;
    int status;
  } cases[] = {
      {"country and BMP common name", Name({Rdn({Ava(kCountry, 19, Text("DE"))}), Rdn({Ava(kCommonName, 30, Bmp("abc"))})}), 0},
      {"three-letter country", Name({Rdn({Ava(kCountry, 19, Text("DEU"))})}), kCertStringLength},
      {"T61 country", Name({Rdn({Ava(kCountry, 20, Text("DE"))})}), kCertStringType},
      {"unit of 64", Name({Rdn({Ava(kUnit, 19, Text(std::string(64, 'u')))})}), 0},
      {"unit of 65", Name({Rdn({Ava(kUnit, 19, Text(std::string(65, 'u')))})}), kCertStringLength},
      {"empty common name", Name({Rdn({Ava(kCommonName, 19, Bytes())})}), kCertStringLength},
      {"PrintableString email", Name({Rdn({Ava(kEmail, 19, Text("a"))})}), kCertStringType},
      {"IA5 email of any length", Name({Rdn({Ava(kEmail, 22, Text(std::string(300, 'e')))})}), 0},
      {"at sign in PrintableString", Name({Rdn({Ava(kCommonName, 19, Text("me@home"))})}), kCertStringChars},
      {"odd BMPString", Name({Rdn({Ava(kCommonName, 30, Bytes{0, 0x61, 0})})}), kCertStringChars},
      {"UTF8 common name", Name({Rdn({Ava(kCommonName, 12, Text("x"))})}), kCertStringType},
      {"constructed value", Name({Rdn({Ava(kCommonName, 0x30, Text("x"))})}), kCertStringType},
      {"unknown type with UTF8", Name({Rdn({Ava("55 04 2a", 12, Text("Jürgen"))})}), 0},
      {"unknown type, constructed", Name({Rdn({Ava("55 04 2a", 0x31, Bytes())})}), kCertStringType},
      {"not a name", FromHex("31 00"), kCertBadInput},
      {"trailing byte", Cat({Name({Rdn({Ava(kCountry, 19, Text("DE"))})}), Bytes{0}}), kCertBadEncoding},
  };
  // Each row gets a fresh Name_, so a refused row cannot leave state behind for the next one.
  for (const Case& c : cases) {
    Name_ name;
    EXPECT_EQ(name.Set(c.der), c.status) << c.what;
  }
}

TEST(CertName, AvasReportTheirRdnsAndAnUnknownTypesOid) {
  Name_ name;
  const Bytes der = Name({Rdn({Ava(kCountry, 19, Text("DE")), Ava(kCommonName, 30, Bmp("abc"))}),
                          Rdn({Ava("55 04 2a", 12, Text("given"))})});
  ASSERT_EQ(name.Set(der), 0);
  uint32_t count = 0;
  ASSERT_EQ(C_GetNameAVACount(name.get(), &count), 0);
  ASSERT_EQ(count, 3u);
  // Only the first AVA of each RDN reports newRDN 1. The BMP value "abc" has six content bytes,
  // yet its expected length is 3.
  const int newRdn[] = {1, 0, 1};
  const uint32_t lengths[] = {2, 3, 5};
  // The type 55 04 2a is not otherwise handled in this test, and its OID is still reported as
  // stored.
  const char* oids[] = {"550406", "550403", "55042a"};
  for (uint32_t i = 0; i < count; ++i) {
    cert_test::AvaView ava;
    ASSERT_EQ(cert_test::ReadAva(name.get(), i, &ava), 0);
    EXPECT_EQ(ava.newRDN, newRdn[i]) << i;
    EXPECT_EQ(ava.length, lengths[i]) << i;
    EXPECT_EQ(ToHex(ava.oid, ava.oidLen), oids[i]) << i;
  }
  cert_test::AvaView ava;
  // Index 3 equals the count, which makes it one past the last AVA.
  EXPECT_EQ(cert_test::ReadAva(name.get(), 3, &ava), kCertIndex);
  // A null OID output pointer is refused with kCertNoOutput rather than skipped.
  EXPECT_EQ(C_GetNameAVA(name.get(), 0, nullptr, &ava.oidLen, &ava.tag, &ava.value, &ava.length, &ava.newRDN),
            kCertNoOutput);
}

TEST(CertName, EncodingIsTheInputUntilReset) {
  Name_ name;
  // A BER name (long-form length) comes back byte for byte.
  const Bytes inner = Rdn({Ava(kCountry, 19, Text("DE"))});
  // 0x81 is a long-form length for a short body, which is valid BER but not DER. The test expects
  // these exact bytes back, not a re-encoded form.
  Bytes ber{0x30, 0x81, static_cast<unsigned char>(inner.size())};
  ber.insert(ber.end(), inner.begin(), inner.end());
  ASSERT_EQ(name.Set(ber), 0);
  const unsigned char* data = nullptr;
  uint32_t len = 0;
  ASSERT_EQ(C_GetNameBER(name.get(), &data, &len), 0);
  EXPECT_EQ(Bytes(data, data + len), ber);
  // A failed set keeps what the name held.
  EXPECT_EQ(name.Set(Name({Rdn({Ava(kCountry, 19, Text("DEU"))})})), kCertStringLength);
  uint32_t count = 0;
  ASSERT_EQ(C_GetNameAVACount(name.get(), &count), 0);
  EXPECT_EQ(count, 1u);
  ASSERT_EQ(C_GetNameBER(name.get(), &data, &len), 0);
  EXPECT_EQ(Bytes(data, data + len), ber);
  ASSERT_EQ(C_ResetName(name.get()), 0);
  ASSERT_EQ(C_GetNameBER(name.get(), &data, &len), 0);
  EXPECT_EQ(len, 0u);
  // A null name is reported as kCertBadName, and a null buffer with a nonzero length as
  // kCertBadInput.
  EXPECT_EQ(C_GetNameAVACount(nullptr, &count), kCertBadName);
  EXPECT_EQ(C_SetNameBER(name.get(), nullptr, 3), kCertBadInput);
}

// Attributes is the same owning wrapper as Name_, here for an AttributesObject.
class Attributes {
 public:
  Attributes() { EXPECT_EQ(C_CreateAttributesObject(&m_object), 0); }
  ~Attributes() { C_DestroyAttributesObject(&m_object); }
  int Set(const Bytes& der) { return C_SetAttributesBER(m_object, der.data(), static_cast<uint32_t>(der.size())); }
  AttributesObject* get() { return m_object; }

 private:
  AttributesObject* m_object = nullptr;
};

// Attribute builds a SEQUENCE of the OID and a SET (0x31) of the values, in the order given.
Bytes Attribute(const char* oidHex, std::initializer_list<Bytes> values) {
  return Tlv(0x30, Cat({Tlv(0x06, FromHex(oidHex)), Tlv(0x31, Cat(values))}));
}

const char* kPostalAddress = "55 04 10";

TEST(CertAttributes, SetIsKeptAsDerAndValuesAreFound) {
  Attributes attributes;
  // Out of DER order on purpose: the stored encoding is the sorted form.
  const Bytes title = Attribute("55 04 0c", {Tlv(19, Text("Dr")), Tlv(19, Text("Boss"))});
  const Bytes unit = Attribute(kUnit, {Tlv(20, Text("R&D"))});
  const Bytes set = Tlv(0x31, Cat({title, unit}));
  ASSERT_EQ(attributes.Set(set), 0);
  const unsigned char* data = nullptr;
  uint32_t len = 0;
  ASSERT_EQ(C_GetAttributesBER(attributes.get(), &data, &len), 0);
  const Bytes sortedTitle = Attribute("55 04 0c", {Tlv(19, Text("Dr")), Tlv(19, Text("Boss"))});
  // DER orders SET OF elements by their encodings. The unit OID 55 04 0b sorts before the title's
  // 55 04 0c, so unit comes first. Inside the title, "Dr" (13 02 ...) already sorts before "Boss"
  // (13 04 ...), so its values keep their order.
  EXPECT_EQ(ToHex(data, len), ToHex(Tlv(0x31, Cat({unit, sortedTitle}))));
  uint32_t count = 0;
  ASSERT_EQ(C_GetAttributeTypeCount(attributes.get(), &count), 0);
  EXPECT_EQ(count, 2u);
  const Bytes titleOid = FromHex("55 04 0c");
  // The OID is passed as a pointer plus a length of 3; the title has two values.
  ASSERT_EQ(C_GetAttributeValueCount(attributes.get(), titleOid.data(), 3, &count), 0);
  EXPECT_EQ(count, 2u);
  unsigned tag = 0;
  const unsigned char* text = nullptr;
  ASSERT_EQ(C_GetStringAttribute(attributes.get(), titleOid.data(), 3, 0, &tag, &text, &len), 0);
  EXPECT_EQ(tag, 19u);
  EXPECT_EQ(std::string(text, text + len), "Dr");
  // The title holds values 0 and 1, so index 2 gives kCertValueIndex.
  EXPECT_EQ(C_GetAttributeValueDER(attributes.get(), titleOid.data(), 3, 2, &data, &len), kCertValueIndex);
  const Bytes missing = FromHex("55 04 63");
  // An OID that is not in the set gives kCertAttributeType, and an OID length of 0 gives
  // kCertNoOutput.
  EXPECT_EQ(C_GetAttributeValueCount(attributes.get(), missing.data(), 3, &count), kCertAttributeType);
  EXPECT_EQ(C_GetAttributeValueCount(attributes.get(), titleOid.data(), 0, &count), kCertNoOutput);
}

// After each refused call below, the type count is still 1, the count of the first set.
TEST(CertAttributes, RefusalsKeepThePreviousSet) {
  Attributes attributes;
  ASSERT_EQ(attributes.Set(Tlv(0x31, Attribute(kUnit, {Tlv(19, Text("ok"))}))), 0);
  EXPECT_EQ(C_SetAttributesBER(attributes.get(), FromHex("31").data(), 0), kCertTruncated);
  EXPECT_EQ(C_SetAttributesBER(attributes.get(), nullptr, 4), kCertBadInput);
  // The at sign is refused in PrintableString here, just as it is in names.
  EXPECT_EQ(attributes.Set(Tlv(0x31, Attribute(kUnit, {Tlv(19, Text("a@b"))}))), kCertStringChars);
  // A SEQUENCE where a SET is expected gives kCertBadEncoding.
  EXPECT_EQ(attributes.Set(FromHex("30 00")), kCertBadEncoding);
  uint32_t count = 0;
  ASSERT_EQ(C_GetAttributeTypeCount(attributes.get(), &count), 0);
  EXPECT_EQ(count, 1u);
}

TEST(CertAttributes, PostalAddressLines) {
  // Line i is the letter 'a'+i repeated lineLength times under the given tag. All lines go into
  // one SEQUENCE, which is the only value of one postalAddress attribute.
  auto address = [](int lines, size_t lineLength, unsigned tag) {
    Bytes content;
    for (int i = 0; i < lines; ++i) {
      const Bytes line = Tlv(tag, Text(std::string(lineLength, 'a' + i)));
      content.insert(content.end(), line.begin(), line.end());
    }
    return Tlv(0x31, Attribute(kPostalAddress, {Tlv(0x30, content)}));
  };
  struct Case {
    const char* what;
    Bytes set;
    int status;
    uint32_t lines;
  } cases[] = {
      {"six lines", address(6, 30, 19), 0, 6},
      {"one T61 line", address(1, 5, 20), 0, 1},
      {"seven lines", address(7, 3, 19), kCertBadEncoding, 0},
      {"line of 31", address(2, 31, 19), kCertStringLength, 0},
      {"IA5 line", address(1, 3, 22), kCertStringType, 0},
      {"no line", address(0, 1, 19), kCertBadEncoding, 0},
  };
  for (const Case& c : cases) {
    Attributes attributes;
    // Every row stores without error. The line rules apply only when C_GetPostalAddressValue reads
    // the value: six lines of 30 pass, while seven lines, no lines, a 31-character line or an IA5
    // line fail.
    ASSERT_EQ(attributes.Set(c.set), 0) << c.what;
    PostalAddress postal;
    EXPECT_EQ(C_GetPostalAddressValue(&postal, attributes.get(), 0), c.status) << c.what;
    if (c.status == 0) {
      EXPECT_EQ(postal.lineCount, c.lines) << c.what;
    }
  }
  Attributes attributes;
  // A null output is refused with kCertNoOutput before the empty attributes object is looked at.
  EXPECT_EQ(C_GetPostalAddressValue(nullptr, attributes.get(), 0), kCertNoOutput);
}

}  // namespace
