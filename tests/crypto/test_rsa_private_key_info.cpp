// RSA private keys entering the toolkit as PKCS #8 DER or as eight components, the key type of
// the certificate library, and the signature algorithms named by their DER identifiers. Keys
// and signatures are checked against OpenSSL.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

#include "crypto/data_item.h"
#include "crypto/operation_families.h"
#include "crypto/rsa_key_info.h"
#include "crypto/rsa_private_key_info.h"
#include "crypto/signature_algorithm_ids.h"
#include "crypto/toolkit_objects.h"
#include "crypto/toolkit_status.h"
#include "tests/crypto/crypto_test_support.h"
#include "tests/crypto/rsa_test_keys.h"

using namespace crypto;
using namespace crypto_test;

namespace {

using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// A 1024-bit key generated once by OpenSSL, the first time a test asks, and shared by every test
// in the file.
const Pkey& TestKey() {
  static const Pkey key(EVP_RSA_gen(1024));
  return key;
}

// Turns the key into a PKCS8_PRIV_KEY_INFO and DER-encodes it. i2d allocates the buffer when *der
// is null, and a failed encoding gives empty bytes.
Bytes Pkcs8(const EVP_PKEY* key) {
  PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(key);
  unsigned char* der = nullptr;
  const int len = i2d_PKCS8_PRIV_KEY_INFO(info, &der);
  Bytes out(der, der + (len > 0 ? len : 0));
  OPENSSL_free(der);
  PKCS8_PRIV_KEY_INFO_free(info);
  return out;
}

// Gives the DER SubjectPublicKeyInfo for the key, or empty bytes if encoding fails.
Bytes PublicInfo(EVP_PKEY* key) {
  unsigned char* der = nullptr;
  const int len = i2d_PUBKEY(key, &der);
  Bytes out(der, der + (len > 0 ? len : 0));
  OPENSSL_free(der);
  return out;
}

struct Key {
  KeyObject* key = nullptr;
  Key() { EXPECT_EQ(CreateKeyObject(&key), kOk); }
  ~Key() { DestroyKeyObject(&key); }
};

// Reads a value from GetKeyInfo or GetAlgorithmInfo as a DataItem and gives its bytes in hex.
std::string ItemHex(void* value) {
  const auto* item = static_cast<DataItem*>(value);
  return ToHex(item->data, item->len);
}

TEST(RSAPrivateKeyInfo, Pkcs8RoundTripsAndYieldsThePublicKey) {
  const Bytes der = Pkcs8(TestKey().get());
  DataItem item{const_cast<unsigned char*>(der.data()), static_cast<uint32_t>(der.size())};
  Key k;
  ASSERT_EQ(SetKeyInfo(k.key, GetKeyInfoRSAPrivateBER, &item), kOk);
  void* value = nullptr;
  // The BER form comes back byte for byte as loaded. The public BER must match OpenSSL's
  // SubjectPublicKeyInfo for the same key.
  ASSERT_EQ(GetKeyInfo(&value, k.key, GetKeyInfoRSAPrivateBER), kOk);
  EXPECT_EQ(ItemHex(value), ToHex(der));
  ASSERT_EQ(GetKeyInfo(&value, k.key, GetKeyInfoRSAPublicBER), kOk);
  EXPECT_EQ(ItemHex(value), ToHex(PublicInfo(TestKey().get())));
  ASSERT_EQ(GetKeyInfo(&value, k.key, GetKeyInfoRSAPrivate), kOk);
  const auto* record = static_cast<RSAPrivateRecord*>(value);
  EXPECT_EQ(record->component[kRSAModulus].len, 128u);
  // 1024 bits make a 128-byte modulus. EVP_RSA_gen uses 65537 as the public exponent, which is
  // 010001.
  EXPECT_EQ(ToHex(record->component[kRSAPublicExponent].data, record->component[kRSAPublicExponent].len), "010001");
}

TEST(RSAPrivateKeyInfo, RefusesOtherAlgorithmsAndMalformedKeys) {
  struct Case {
    const char* der;
    int status;
  };
  // A different algorithm identifier gives kErrKeyInfo. Everything wrong inside an rsaEncryption
  // key gives kErrData: version 1, a body that is not an RSAPrivateKey, or trailing bytes at
  // either level. The same key with version 0 and every component 1 is accepted.
  const Case cases[] = {
      // PrivateKeyInfo naming DSA (1.2.840.10040.4.1).
      {"3010 020100 3009 06072a8648ce380401 0400", kErrKeyInfo},
      // rsaEncryption around an RSAPrivateKey with version 1.
      {"3031 020100 300d 06092a864886f70d010101 0500 041d 301b 020101 020101 020101 020101 020101 020101 020101"
       " 020101 020101",
       kErrData},
      // rsaEncryption around something that is not an RSAPrivateKey.
      {"3016 020100 300d 06092a864886f70d010101 0500 0402 0500", kErrData},
      // A well-formed key with components of 1 ...
      {"3031 020100 300d 06092a864886f70d010101 0500 041d 301b 020100 020101 020101 020101 020101 020101 020101"
       " 020101 020101",
       kOk},
      // ... with a byte after the PrivateKeyInfo ...
      {"3031 020100 300d 06092a864886f70d010101 0500 041d 301b 020100 020101 020101 020101 020101 020101 020101"
       " 020101 020101 00",
       kErrData},
      // ... and with two bytes after the RSAPrivateKey inside the OCTET STRING.
      {"3033 020100 300d 06092a864886f70d010101 0500 041f 301b 020100 020101 020101 020101 020101 020101 020101"
       " 020101 020101 0000",
       kErrData},
  };
  for (const Case& c : cases) {
    const Bytes der = FromHex(c.der);
    DataItem item{const_cast<unsigned char*>(der.data()), static_cast<uint32_t>(der.size())};
    Key k;
    EXPECT_EQ(SetKeyInfo(k.key, GetKeyInfoRSAPrivateBER, &item), c.status) << c.der;
  }
}

TEST(RSAPrivateKeyInfo, ComponentsLoseLeadingZerosAndMustAllBePresent) {
  // The modulus 00c5 and the exponent 000001 are given with leading zero bytes.
  Bytes bytes[8] = {FromHex("00c5"), FromHex("000001"), FromHex("07"), FromHex("0b"),
                    FromHex("0d"),   FromHex("03"),     FromHex("05"), FromHex("02")};
  DataItem parts[8];
  for (int i = 0; i < 8; ++i) parts[i] = DataItem{bytes[i].data(), static_cast<uint32_t>(bytes[i].size())};
  {
    Key k;
    ASSERT_EQ(SetKeyInfo(k.key, GetKeyInfoRSAPrivate, parts), kOk);
    void* value = nullptr;
    ASSERT_EQ(GetKeyInfo(&value, k.key, GetKeyInfoRSAPrivate), kOk);
    const auto* record = static_cast<RSAPrivateRecord*>(value);
    // The stored record holds the components without their leading zeros.
    EXPECT_EQ(ToHex(record->component[kRSAModulus].data, record->component[kRSAModulus].len), "c5");
    EXPECT_EQ(ToHex(record->component[kRSAPublicExponent].data, record->component[kRSAPublicExponent].len), "01");
    ASSERT_EQ(GetKeyInfo(&value, k.key, GetKeyInfoRSAPrivateBER), kOk);
    // On the way back c5 becomes 020200c5, because its high bit needs a 00 byte to stay positive.
    // The lengths add up: the inner sequence is 3 + 4 + 7·3 = 28 (1c), and the outer one is 3 + 15
    // + 32 = 50 (32).
    EXPECT_EQ(ItemHex(value),
              "3032020100300d06092a864886f70d0101010500041e301c020100020200c5020101020107"
              "02010b02010d020103020105020102");
  }
  // Setting the components with an empty coefficient is accepted. Encoding them as BER then fails
  // with kErrKeyInfo.
  parts[kRSACoefficient] = DataItem{};
  Key k;
  ASSERT_EQ(SetKeyInfo(k.key, GetKeyInfoRSAPrivate, parts), kOk);
  void* value = nullptr;
  EXPECT_EQ(GetKeyInfo(&value, k.key, GetKeyInfoRSAPrivateBER), kErrKeyInfo);
}

TEST(RSAPrivateKeyInfo, KeyTypeListsTheRSAFormats) {
  EXPECT_EQ(RSAKeyType.id, 3);
  // The list is null-terminated and holds only the RSA key type. The type's private key getter
  // gives the same info type as GetKeyInfoRSAPrivateBER.
  EXPECT_EQ(KeyTypeList[0], &RSAKeyType);
  EXPECT_EQ(KeyTypeList[1], nullptr);
  const KeyInfoType* a = nullptr;
  const KeyInfoType* b = nullptr;
  RSAKeyType.privateKeyInfo(&a);
  GetKeyInfoRSAPrivateBER(&b);
  EXPECT_EQ(a, b);
}

struct Algorithm {
  AlgorithmObject* object = nullptr;
  Algorithm() { EXPECT_EQ(CreateAlgorithmObject(&object), kOk); }
  ~Algorithm() { DestroyAlgorithmObject(&object); }
};

TEST(SignatureAlgorithmIds, IdentifiersAreCheckedAndEncodedBack) {
  struct Case {
    AlgorithmInfoGetter type;
    const char* der;
    int status;
  };
  // The OIDs end in 02, 04 and 05 for MD2, MD5 and SHA-1 with RSA. An OID that does not fit the
  // getter, or a cut-short one, gives kErrAlgorithmInfo. Parameters that are a NULL with content,
  // an OCTET STRING, or missing give kErrData.
  const Case cases[] = {
      {GetAlgInfoMD2WithRSABER, "300d 06092a864886f70d010102 0500", kOk},
      {GetAlgInfoMD5WithRSABER, "300d 06092a864886f70d010104 0500", kOk},
      {GetAlgInfoSHA1WithRSABER, "300d 06092a864886f70d010105 0500", kOk},
      {GetAlgInfoMD5WithRSABER, "300d 06092a864886f70d010105 0500", kErrAlgorithmInfo},
      {GetAlgInfoMD5WithRSABER, "300c 06082a864886f70d0101 0500", kErrAlgorithmInfo},
      {GetAlgInfoSHA1WithRSABER, "300e 06092a864886f70d010105 050100", kErrData},
      {GetAlgInfoSHA1WithRSABER, "300e 06092a864886f70d010105 0401 00", kErrData},
      {GetAlgInfoSHA1WithRSABER, "300b 06092a864886f70d010105", kErrData},
  };
  for (const Case& c : cases) {
    Algorithm a;
    const Bytes der = FromHex(c.der);
    DataItem item{const_cast<unsigned char*>(der.data()), static_cast<uint32_t>(der.size())};
    ASSERT_EQ(SetAlgorithmInfo(a.object, c.type, &item), c.status) << c.der;
    if (c.status != kOk) continue;
    void* value = nullptr;
    ASSERT_EQ(GetAlgorithmInfo(&value, a.object, c.type), kOk);
    // Every accepted identifier is read back byte for byte as it was set.
    EXPECT_EQ(ItemHex(value), ToHex(der));
  }
}

// Signing with a key from PKCS #8 and an identifier from a certificate; OpenSSL verifies.
TEST(SignatureAlgorithmIds, SignaturesVerifyWithOpenSSL) {
  const Bytes der = Pkcs8(TestKey().get());
  DataItem keyItem{const_cast<unsigned char*>(der.data()), static_cast<uint32_t>(der.size())};
  const Bytes message = FromText("a message signed under an identifier from a certificate");
  struct Case {
    AlgorithmInfoGetter type;
    const char* identifier;
    const EVP_MD* md;
  };
  const Case cases[] = {{GetAlgInfoMD5WithRSABER, "300d06092a864886f70d0101040500", EVP_md5()},
                        {GetAlgInfoSHA1WithRSABER, "300d06092a864886f70d0101050500", EVP_sha1()}};
  for (const Case& c : cases) {
    Key k;
    ASSERT_EQ(SetKeyInfo(k.key, GetKeyInfoRSAPrivateBER, &keyItem), kOk);
    Algorithm a;
    const Bytes id = FromHex(c.identifier);
    DataItem idItem{const_cast<unsigned char*>(id.data()), static_cast<uint32_t>(id.size())};
    ASSERT_EQ(SetAlgorithmInfo(a.object, c.type, &idItem), kOk);
    ASSERT_EQ(SignInit(a.object, k.key, MainChooser, nullptr), kOk);
    ASSERT_EQ(SignUpdate(a.object, message.data(), static_cast<uint32_t>(message.size()), nullptr), kOk);
    unsigned char signature[128];
    uint32_t signatureLen = 0;
    ASSERT_EQ(SignFinal(a.object, signature, &signatureLen, sizeof signature, nullptr, nullptr), kOk);
    // A 1024-bit key gives a 128-byte signature.
    ASSERT_EQ(signatureLen, 128u);

    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // OpenSSL checks with the digest the identifier names and its default PKCS #1 v1.5 padding.
    // Both calls return 1 on success.
    ASSERT_EQ(EVP_DigestVerifyInit(ctx, nullptr, c.md, nullptr, TestKey().get()), 1);
    EXPECT_EQ(EVP_DigestVerify(ctx, signature, signatureLen, message.data(), message.size()), 1);
    EVP_MD_CTX_free(ctx);
  }
}

}  // namespace
