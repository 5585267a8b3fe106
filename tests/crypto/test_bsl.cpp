// The one-call layer: digests against OpenSSL, signature checks of OpenSSL signatures under DER
// keys (with every flipped key bit and malformed key encodings), base64 decoding.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "crypto/bsl.h"
#include "crypto/rsa_key_info.h"
#include "crypto/toolkit_objects.h"
#include "crypto/toolkit_status.h"
#include "tests/crypto/rsa_test_keys.h"

using namespace crypto;
using namespace crypto_test;

namespace {

const Bytes kText = FromText("The quick brown fox jumps over the lazy dog, twice over the lazy dog.");

// Computes the expected digest in one OpenSSL call, and the tests compare the toolkit's output
// against it; len receives the real size (16 for MD5, 20 for SHA-1) out of the EVP_MAX_MD_SIZE
// buffer.
Bytes Reference(const EVP_MD* md, const Bytes& data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(data.data(), data.size(), out, &len, md, nullptr);
  return Bytes(out, out + len);
}

// The text as items split at the given offsets (those past its end are left out).
std::vector<DataItem> Split(Bytes& text, std::initializer_list<size_t> cuts) {
  // Items point into text rather than holding copies, so text must outlive them, and the cuts are
  // taken in ascending order; with the 69-byte kText and cuts {0, 2, 2, 64} this yields five items
  // of 0, 2, 0, 62 and 5 bytes.
  std::vector<DataItem> items;
  size_t from = 0;
  for (size_t cut : cuts) {
    if (cut > text.size()) break;
    items.push_back(DataItem{text.data() + from, static_cast<uint32_t>(cut - from)});
    from = cut;
  }
  // The remainder is always added, so no cuts gives one item holding the whole text, and a cut at
  // the very end gives a trailing empty item.
  items.push_back(DataItem{text.data() + from, static_cast<uint32_t>(text.size() - from)});
  return items;
}

// DER element with a definite length.
Bytes DerElement(unsigned char tag, const Bytes& contents) {
  // Short form below 128, then 0x81 with one length byte, then 0x82 with two, which covers
  // contents below 65536 bytes; for example, 300 bytes of contents get the header tag 82 01 2c.
  Bytes out{tag};
  const size_t n = contents.size();
  if (n < 128) {
    out.push_back(static_cast<unsigned char>(n));
  } else if (n < 256) {
    out.insert(out.end(), {0x81, static_cast<unsigned char>(n)});
  } else {
    out.insert(out.end(), {0x82, static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)});
  }
  out.insert(out.end(), contents.begin(), contents.end());
  return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A 0x00 is prepended when the top bit is set, so the DER INTEGER stays positive: a modulus
// starting C3 becomes 02 len 00 C3 …; an empty value becomes the integer zero, 02 01 00.
Bytes UnsignedInteger(const Bytes& value) {
  Bytes contents = value;
  if (contents.empty() || contents[0] & 0x80) contents.insert(contents.begin(), 0x00);
  return DerElement(0x02, contents);
}

// A subject public key info with the given algorithm identifier contents and bit string body.
Bytes PublicKeyInfo(const Bytes& oid, const Bytes& parameters, const Bytes& bitString) {
  // parameters is passed already encoded (kNull) or empty to leave it out, and bitString must
  // begin with its unused-bits byte.
  return DerElement(0x30, Concat({DerElement(0x30, Concat({DerElement(0x06, oid), parameters})), DerElement(0x03, bitString)}));
}

// The contents of the OBJECT IDENTIFIER only, without tag and length, whereas kNull is a complete
// element.
const Bytes kRsaEncryption = FromHex("2a 86 48 86 f7 0d 01 01 01");
const Bytes kNull = FromHex("05 00");

// message is taken by value because Split needs writable bytes that live as long as the items. The
// cuts {2, 9} make three items, so verification is always run over input split across calls.
int VerifyAll(int type, const Bytes& signature, Bytes message, const Bytes& keyDer) {
  std::vector<DataItem> items = Split(message, {2, 9});
  return BSL_HashWithRSAVerifyAll(type, signature.data(), static_cast<uint32_t>(signature.size()), items.data(),
                                  static_cast<uint32_t>(items.size()), keyDer.data(),
                                  static_cast<uint32_t>(keyDer.size()));
}

TEST(BslDigest, ItemsInOrderMatchOpenSSL) {
  Bytes text = kText;
  const struct {
    int type;
    const EVP_MD* md;
    size_t length;
  } digests[] = {{kBSLDigestMD5, EVP_md5(), 16}, {kBSLDigestSHA1, EVP_sha1(), 20}};
  for (const auto& d : digests) {
    // One item, two items, and five items including empty ones and one that ends past the 64-byte
    // block boundary of both digests.
    for (auto cuts : {std::initializer_list<size_t>{}, {2}, {0, 2, 2, 64}}) {
      std::vector<DataItem> items = Split(text, cuts);
      unsigned char out[20] = {};
      ASSERT_EQ(BSL_ComputeDigest(d.type, items.data(), static_cast<uint32_t>(items.size()), out, sizeof out), kOk);
      EXPECT_EQ(Bytes(out, out + d.length), Reference(d.md, text)) << d.type;
    }
    unsigned char out[20];
    // A null item array with a count of zero is taken as the empty message rather than refused.
    ASSERT_EQ(BSL_ComputeDigest(d.type, nullptr, 0, out, sizeof out), kOk);  // the empty message
    EXPECT_EQ(Bytes(out, out + d.length), Reference(d.md, Bytes{}));
  }
  unsigned char out[20];
  std::vector<DataItem> items = Split(text, {});
  // Type 3 matches neither MD5 nor SHA-1.
  EXPECT_EQ(BSL_ComputeDigest(3, items.data(), 1, out, sizeof out), kErrUnsupported);
  // Ten bytes of room is less than MD5's 16.
  EXPECT_EQ(BSL_ComputeDigest(kBSLDigestMD5, items.data(), 1, out, 10), kErrOutputLength);
  const DataItem missing{nullptr, 4};  // an item without bytes is refused, not read
  EXPECT_EQ(BSL_ComputeDigest(kBSLDigestMD5, &missing, 1, out, sizeof out), kErrData);
  // A null array with a nonzero count is refused with the same status as a null item.
  EXPECT_EQ(BSL_ComputeDigest(kBSLDigestMD5, nullptr, 2, out, sizeof out), kErrData);
}

TEST(BslDigest, InPieces) {
  // Init allocates the object, and both update and final take the address of the pointer; final
  // releases the object and sets the pointer to null, which is checked at the end.
  AlgorithmObject* object = nullptr;
  ASSERT_EQ(BSL_DigestInit(&object, kBSLDigestSHA1), kOk);
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(BSL_DigestUpdate(&object, kText.data(), 5), kOk);
  ASSERT_EQ(BSL_DigestUpdate(&object, kText.data() + 5, static_cast<uint32_t>(kText.size() - 5)), kOk);
  unsigned char out[20];
  ASSERT_EQ(BSL_DigestFinal(&object, out), kOk);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(Bytes(out, out + 20), Reference(EVP_sha1(), kText));

  // refused starts as a non-null garbage pointer, so the check below shows that a failed init
  // writes null instead of leaving the old value.
  AlgorithmObject* refused = reinterpret_cast<AlgorithmObject*>(&out);
  EXPECT_EQ(BSL_DigestInit(&refused, 9), kErrUnsupported);
  EXPECT_EQ(refused, nullptr);
  // A failing update (here: no object) leaves no object behind.
  EXPECT_EQ(BSL_DigestUpdate(&refused, kText.data(), 1), kErrAlgorithmObject);
  EXPECT_EQ(refused, nullptr);
}

// The parameter is the key size name handed to RsaTestKey.
class BslVerifyTest : public ::testing::TestWithParam<const char*> {};

TEST_P(BslVerifyTest, OpenSSLSignaturesUnderDerKeys) {
  RsaTestKey key(GetParam());
  ASSERT_TRUE(key.ok());
  // Signatures are made by OpenSSL with the private key and checked by the toolkit against the DER
  // public key alone.
  const Bytes md5Signature = key.Sign(EVP_md5(), kText);
  const Bytes sha1Signature = key.Sign(EVP_sha1(), kText);
  EXPECT_EQ(VerifyAll(kBSLSignatureMD5WithRSA, md5Signature, kText, key.publicDer), kOk);
  EXPECT_EQ(VerifyAll(kBSLSignatureSHA1WithRSA, sha1Signature, kText, key.publicDer), kOk);
  // A valid signature under the other digest must fail as a signature mismatch, not as an input or
  // key error.
  EXPECT_EQ(VerifyAll(kBSLSignatureMD5WithRSA, sha1Signature, kText, key.publicDer), kErrSignature);
  EXPECT_EQ(VerifyAll(kBSLSignatureSHA1WithRSA, md5Signature, kText, key.publicDer), kErrSignature);
  EXPECT_EQ(VerifyAll(9, sha1Signature, kText, key.publicDer), kErrUnsupported);
  EXPECT_EQ(VerifyAll(kBSLSignatureSHA1WithRSA, sha1Signature, FromText("other"), key.publicDer), kErrSignature);
}

TEST_P(BslVerifyTest, EveryFlippedKeyDerBitFails) {
  RsaTestKey key(GetParam());
  ASSERT_TRUE(key.ok());
  const Bytes signature = key.Sign(EVP_sha1(), kText);
  // Every single-bit change of the key encoding is tried in turn, and ASSERT stops at the first
  // unexpected status, so the message names that bit.
  for (size_t bit = 0; bit < 8 * key.publicDer.size(); ++bit) {
    Bytes der = key.publicDer;
    // Bit 0 is the top bit of byte 0 (mask 0x80 >> 0), and bit 7 is its lowest bit.
    der[bit / 8] ^= static_cast<unsigned char>(0x80 >> (bit % 8));
    const int status = VerifyAll(kBSLSignatureSHA1WithRSA, signature, kText, der);
    // Malformed encodings 524, another algorithm 542, an even modulus 533, a modulus that lost
    // its top byte 525, any other change of n or e 524 or 540.
    ASSERT_TRUE(status == kErrData || status == kErrKeyInfo || status == kErrKeySize || status == kErrInputLength ||
                status == kErrSignature)
        << "bit " << bit << " status " << status;
  }
}

TEST_P(BslVerifyTest, KeyEncodings) {
  RsaTestKey key(GetParam());
  ASSERT_TRUE(key.ok());
  const Bytes signature = key.Sign(EVP_sha1(), kText);
  // The key is rebuilt from its components; bits prepends the zero unused-bits byte that a BIT
  // STRING body needs.
  const Bytes rsaPublicKey = DerElement(0x30, Concat({UnsignedInteger(key.Modulus()), UnsignedInteger(key.Exponent())}));
  const Bytes bits = Concat({Bytes{0x00}, rsaPublicKey});
  const struct {
    const char* what;
    Bytes der;
    int status;
  } cases[] = {
      {"rebuilt like OpenSSL's", PublicKeyInfo(kRsaEncryption, kNull, bits), kOk},
      {"X.500 RSA identifier", PublicKeyInfo(FromHex("55 08 01 01"), kNull, bits), kOk},
      {"no parameters", PublicKeyInfo(kRsaEncryption, {}, bits), kOk},
      {"DSA identifier", PublicKeyInfo(FromHex("2a 86 48 ce 38 04 01"), kNull, bits), kErrKeyInfo},
      {"one unused bit", PublicKeyInfo(kRsaEncryption, kNull, Concat({Bytes{0x01}, rsaPublicKey})), kErrData},
      {"bytes after the key", Concat({key.publicDer, Bytes{0x00}}), kErrData},
      {"bytes after the RSA key in the bit string",
       PublicKeyInfo(kRsaEncryption, kNull, Concat({bits, Bytes{0x00, 0x00}})), kErrData},
      {"negative modulus",
       PublicKeyInfo(kRsaEncryption, kNull,
                     Concat({Bytes{0x00}, DerElement(0x30, Concat({DerElement(0x02, Bytes{0x80, 0x01}), UnsignedInteger(key.Exponent())}))})),
       kErrData},
      {"truncated", Bytes(key.publicDer.begin(), key.publicDer.end() - 1), kErrData},
      {"empty", Bytes{}, kErrData},
  };
  // Each case differs from the first only by the change its name gives, so the status is
  // attributed to that change.
  for (const auto& c : cases) {
    EXPECT_EQ(VerifyAll(kBSLSignatureSHA1WithRSA, signature, kText, c.der), c.status) << c.what;
  }
  // Proves the helpers reproduce OpenSSL's encoding byte for byte, which makes the other cases
  // meaningful.
  EXPECT_EQ(cases[0].der, key.publicDer);
}

// The DER form derived from a key given by its components equals OpenSSL's and is cached.
TEST_P(BslVerifyTest, PublicKeyInfoEncodedFromComponents) {
  RsaTestKey key(GetParam());
  ASSERT_TRUE(key.ok());
  KeyObject* object = nullptr;
  ASSERT_EQ(CreateKeyObject(&object), kOk);
  Bytes n = Concat({Bytes{0x00, 0x00}, key.Modulus()});  // leading zeros are dropped
  RSAPublicKeyValue value{Item(n), Item(key.Exponent())};
  // The key is given by components here, and the DER form is requested from it afterwards.
  ASSERT_EQ(SetKeyInfo(object, GetKeyInfoRSAPublic, &value), kOk);
  void* first = nullptr;
  void* second = nullptr;
  ASSERT_EQ(GetKeyInfo(&first, object, GetKeyInfoRSAPublicBER), kOk);
  ASSERT_EQ(GetKeyInfo(&second, object, GetKeyInfoRSAPublicBER), kOk);
  // The same pointer from both calls shows the second call returns the stored encoding instead of
  // building a new one.
  EXPECT_EQ(first, second);
  const auto* der = static_cast<const DataItem*>(first);
  // Hex strings are compared so that a mismatch prints readably.
  EXPECT_EQ(ToHex(der->data, der->len), ToHex(key.publicDer));
  DestroyKeyObject(&object);
}

INSTANTIATE_TEST_SUITE_P(Keys, BslVerifyTest, ::testing::Values("512", "1031", "2048"));

TEST(BslBase64, DecodesIntoATextSizedBuffer) {
  // The fourth byte is a sentinel: decoding TWFu must write exactly three bytes, and len must be
  // overwritten from 99 to 3.
  unsigned char out[4] = {0, 0, 0, 0xEE};
  uint32_t len = 99;
  const unsigned char text[] = "TWFu";
  ASSERT_EQ(BSL_ASCIIDecodeAll(out, &len, text, 4), kOk);
  EXPECT_EQ(len, 3u);
  EXPECT_EQ(Bytes(out, out + 3), FromText("Man"));
  EXPECT_EQ(out[3], 0xEE);

  // A whole key, as certificates arrive.
  RsaTestKey key("1024");
  ASSERT_TRUE(key.ok());
  // Four characters for every three bytes, rounded up, plus one for the terminating NUL that
  // EVP_EncodeBlock writes; n excludes that NUL.
  Bytes encoded(4 * ((key.publicDer.size() + 2) / 3) + 1);
  const int n = EVP_EncodeBlock(encoded.data(), key.publicDer.data(), static_cast<int>(key.publicDer.size()));
  // Decoded data is never longer than its base64 text, so n bytes of room is enough, and len then
  // gives the real size.
  Bytes decoded(static_cast<size_t>(n));
  ASSERT_EQ(BSL_ASCIIDecodeAll(decoded.data(), &len, encoded.data(), static_cast<uint32_t>(n)), kOk);
  decoded.resize(len);
  EXPECT_EQ(decoded, key.publicDer);

  len = 99;
  const unsigned char bad[] = "TW!u";
  // The '!' is outside the base64 alphabet; only failure is required, not a particular status.
  EXPECT_NE(BSL_ASCIIDecodeAll(out, &len, bad, 4), kOk);
}

}  // namespace
