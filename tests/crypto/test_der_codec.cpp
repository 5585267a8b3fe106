// The template DER codec and the key formats built on it: hand-made edge cases, and keys made
// by OpenSSL decoded and re-encoded byte for byte.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

#include "crypto/der_codec.h"
#include "crypto/der_key_formats.h"
#include "crypto/toolkit_memory.h"
#include "crypto/toolkit_status.h"
#include "tests/crypto/crypto_test_support.h"
#include "tests/crypto/rsa_test_keys.h"

using namespace crypto;
using namespace crypto_test;

namespace {

// Hex of the item's len bytes starting at data.
std::string Hex(const DataItem& item) { return ToHex(item.data, item.len); }

// outerLen receives the number of bytes the whole outer element took, header included.
struct RSAPublic {
  DataItem modulus, exponent;
  uint32_t outerLen = 0;
};

// The first slot is null, and the next two receive the modulus and exponent in template order.
int DecodeRSAPublic(const Bytes& der, RSAPublic* key) {
  void* const slots[] = {nullptr, &key->modulus, &key->exponent};
  return DerDecode(&key->outerLen, kRSAPublicKeyTemplate, slots, der.data(), static_cast<uint32_t>(der.size()));
}

// DerEncode allocates the output. Its hex is copied, then the buffer is zeroed and freed, so
// callers see only the string and the status.
std::string EncodeToHex(const DerTemplateEntry* entries, void* const* slots, int* status) {
  DataItem out{};
  *status = DerEncode(&out, entries, slots);
  std::string hex = Hex(out);
  ZeroAndFree(out.data, out.len);
  return hex;
}

TEST(DerCodec, DecodeCases) {
  struct Case {
    const char* der;
    int status;
    const char* modulus;
    uint32_t outerLen;
  };
  // outerLen counts only the outer element: 2 + 10 = 12 for the first case, still 12 with trailing
  // ffff, and 2 + 10 + 2 = 14 with an indefinite length and its end-of-contents. It is 3 + 10 = 13
  // in long form and 2 + 6 = 8 for two zeros. The modulus drops its 00 sign byte, so 008001 gives
  // 8001.
  const Case cases[] = {
      {"300a 0203008001 0203010001", kOk, "8001", 12},
      {"300a 0203008001 0203010001 ffff", kOk, "8001", 12},           // bytes after the element
      {"3080 0203008001 0203010001 0000", kOk, "8001", 14},           // indefinite length
      {"3080 3080 0000 0000", kErrData, "", 0},                       // members missing
      {"300c 0203008001 0203010001 0500", kErrData, "", 0},           // a member too many
      {"300b 0203008001 0203010001", kErrData, "", 0},                // length past the input
      {"300c 0203008001 0203010001 0000", kErrData, "", 0},           // end-of-contents in a definite length
      {"300a 0203808001 0203010001", kErrData, "", 0},                // negative INTEGER
      {"3007 0200 0203010001", kErrData, "", 0},                      // empty INTEGER
      {"3080 0283008001 0203010001 0000", kErrData, "", 0},           // length octet 0x83
      {"300a 0280008001 0203010001", kErrData, "", 0},                // indefinite primitive
      {"3080 0203008001 0203010001", kErrData, "", 0},                // no end-of-contents
      {"30810a 0203008001 0203010001", kOk, "8001", 13},              // long-form length
      {"3106 020100 020101", kErrData, "", 0},                        // SET where SEQUENCE is due
      {"", kErrData, "", 0},
      {"30", kErrData, "", 0},
      {"3006 020100 020101", kOk, "", 8},                             // the value 0: an empty item
  };
  for (const Case& c : cases) {
    RSAPublic key;
    const Bytes der = FromHex(c.der);
    // Refused cases check only the status; their expected modulus and length are not compared.
    EXPECT_EQ(DecodeRSAPublic(der, &key), c.status) << c.der;
    if (c.status != kOk) continue;
    EXPECT_EQ(Hex(key.modulus), c.modulus) << c.der;
    EXPECT_EQ(key.outerLen, c.outerLen) << c.der;
  }
}

TEST(DerCodec, DeepIndefiniteNestingIsRefused) {
  Bytes der;
  // Builds 5000 nested indefinite-length SEQUENCE headers and then 5000 end-of-contents pairs, so
  // every opening is matched; the decode must still return kErrData.
  for (int i = 0; i < 5000; ++i) der.insert(der.end(), {0x30, 0x80});
  for (int i = 0; i < 5000; ++i) der.insert(der.end(), {0x00, 0x00});
  RSAPublic key;
  EXPECT_EQ(DecodeRSAPublic(der, &key), kErrData);
}

TEST(DerCodec, IntegersRegainTheirSignByteWhenEncoded) {
  const Bytes der = FromHex("300a 0203008001 0203010001");
  RSAPublic key;
  ASSERT_EQ(DecodeRSAPublic(der, &key), kOk);
  void* const slots[] = {nullptr, &key.modulus, &key.exponent};
  int status = 0;
  // The decoded 8001 has lost its sign byte, so re-encoding must put the 00 back for the output to
  // match the input byte for byte.
  EXPECT_EQ(EncodeToHex(kRSAPublicKeyTemplate, slots, &status), ToHex(der));
  EXPECT_EQ(status, kOk);
  // An empty item, as decoded from INTEGER 0, encodes as 020100 and not as an empty INTEGER.
  DataItem zero{};
  void* const zeroSlots[] = {nullptr, &zero, &zero};
  EXPECT_EQ(EncodeToHex(kRSAPublicKeyTemplate, zeroSlots, &status), "3006020100020100");
}

TEST(DerCodec, EncodedLengthForms) {
  const DerTemplateEntry octets[] = {{0x04, DerItemDecode, DerItemEncode, 1}};
  // Up to 127 bytes the length is one byte. 128 and 200 need 81 plus one length byte. 300 (0x012c)
  // and 32762 (0x7ffa) need 82 plus two.
  for (auto [len, header] : {std::pair<uint32_t, const char*>{127, "047f"}, {128, "048180"}, {200, "0481c8"},
                             {300, "0482012c"}, {32762, "04827ffa"}}) {
    Bytes bytes(len, 0xab);
    DataItem item{bytes.data(), len};
    void* const slots[] = {nullptr, &item};
    int status = 0;
    const std::string hex = EncodeToHex(octets, slots, &status);
    ASSERT_EQ(status, kOk) << len;
    EXPECT_EQ(hex.substr(0, std::string(header).size()), header);
    // The total is header plus contents; for 300 bytes that is 4 + 300 = 304.
    EXPECT_EQ(hex.size() / 2, len + std::string(header).size() / 2);
  }
}

TEST(DerCodec, EncodeRefusals) {
  const DerTemplateEntry octets[] = {{0x04, DerItemDecode, DerItemEncode, 1}};
  // 32765 content bytes with their 4-byte header go past the encoder's limit, while 32762 bytes
  // were accepted above. A refused encode leaves out.data null.
  Bytes big(32765, 1);
  DataItem item{big.data(), static_cast<uint32_t>(big.size())};
  void* const slots[] = {nullptr, &item};
  DataItem out{};
  EXPECT_EQ(DerEncode(&out, octets, slots), kErrEncodingTooLong);
  EXPECT_EQ(out.data, nullptr);

  // A null value slot is refused as a bad value.
  void* const missing[] = {nullptr, nullptr};
  EXPECT_EQ(DerEncode(&out, octets, missing), kErrBadValue);

  Bytes small(3, 1);
  DataItem smallItem{small.data(), 3};
  void* const smallSlots[] = {nullptr, &smallItem};
  // An output item that already points at data is refused rather than overwritten.
  DataItem busy{small.data(), 3};
  EXPECT_EQ(DerEncode(&busy, octets, smallSlots), kErrBadValue);

  unsigned char buffer[5];
  uint32_t outLen = 0;
  // The buffer form reports the needed length, 5 (tag, length and 3 bytes), even while refusing a
  // capacity of 4.
  EXPECT_EQ(DerEncodeToBuffer(buffer, &outLen, 4, octets, smallSlots), kErrOutputLength);
  EXPECT_EQ(outLen, 5u);
  ASSERT_EQ(DerEncodeToBuffer(buffer, &outLen, 5, octets, smallSlots), kOk);
  EXPECT_EQ(ToHex(buffer, outLen), "0403010101");

  const DerTemplateEntry bits[] = {{0x03, DerBitStringDecode, DerBitStringEncode, 1}};
  // Each value is refused: the first has 8 unused bits, and the second is an empty bit string that
  // claims 1 unused bit.
  for (DerBits bad : {DerBits{small.data(), 3, 8}, DerBits{nullptr, 0, 1}}) {
    void* const bitSlots[] = {nullptr, &bad};
    EXPECT_EQ(DerEncode(&out, bits, bitSlots), kErrBadValue);
  }
}

TEST(DerCodec, BitStringsAndSmallIntegers) {
  const DerTemplateEntry bits[] = {{0x03, DerBitStringDecode, DerBitStringEncode, 1}};
  struct BitCase {
    const char* der;
    int status;
    uint32_t unused;
  };
  // 01fffe keeps one unused bit, and an empty string with count 0 is fine. An empty string
  // claiming 1 unused bit, a count of 8, and no count byte at all are each refused.
  for (const BitCase& c : {BitCase{"0303 01ff fe", kOk, 1}, BitCase{"0301 00", kOk, 0}, BitCase{"0301 01", kErrData, 0},
                           BitCase{"0302 08ff", kErrData, 0}, BitCase{"0300", kErrData, 0}}) {
    DerBits value{};
    void* const slots[] = {nullptr, &value};
    const Bytes der = FromHex(c.der);
    // A null outer-length pointer is accepted when the caller does not need it.
    EXPECT_EQ(DerDecode(nullptr, bits, slots, der.data(), static_cast<uint32_t>(der.size())), c.status) << c.der;
    if (c.status == kOk) {
      EXPECT_EQ(value.unusedBits, c.unused);
    }
  }

  struct ParamCase {
    const char* der;
    int status;
    uint32_t present;
    uint16_t version, count;
  };
  // The parameters are an optional INTEGER version, an 8-byte salt and a count that must fit in 16
  // unsigned bits. 07d0 is 2000, while 010000 is too large and ffff is negative.
  const ParamCase params[] = {
      {"300d 0408 0102030405060708 020107", kOk, 0, 0, 7},
      {"3011 020100 0408 0102030405060708 020207d0", kOk, 1, 0, 2000},
      {"300f 0408 0102030405060708 0203010000", kErrData, 0, 0, 0},  // count beyond 16 bits
      {"300e 0408 0102030405060708 0202ffff", kErrData, 0, 0, 0},    // negative count
  };
  for (const ParamCase& c : params) {
    // version.present records whether the optional INTEGER appeared.
    DerFlaggedValue version{};
    DataItem salt{};
    uint16_t count = 0;
    void* const slots[] = {nullptr, &version, &salt, &count};
    const Bytes der = FromHex(c.der);
    ASSERT_EQ(DerDecode(nullptr, kPasswordParametersTemplate, slots, der.data(), static_cast<uint32_t>(der.size())),
              c.status)
        << c.der;
    if (c.status != kOk) continue;
    EXPECT_EQ(version.present, c.present);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(Hex(salt), "0102030405060708");
  }
  // Encoding without the optional version; the count gains a sign byte where needed.
  Bytes saltBytes = FromHex("0102030405060708");
  DataItem salt{saltBytes.data(), 8};
  uint16_t count = 0x80;
  // A null version slot leaves the optional element out. Count 0x80 has its top bit set, so it is
  // encoded as 020200 80 to stay positive.
  void* const slots[] = {nullptr, nullptr, &salt, &count};
  int status = 0;
  EXPECT_EQ(EncodeToHex(kPasswordParametersTemplate, slots, &status), "300e04080102030405060708020200" "80");
  EXPECT_EQ(status, kOk);
}

TEST(DerCodec, PrivateKeyInfoVersionMustBeZero) {
  // The two encodings differ only in version, 0 and 1. The algorithm identifier holds just the
  // identifier with no parameters, which come back with length 0.
  const Bytes v0 = FromHex("3012 020100 300b 0609 2a864886f70d010101 0400");
  const Bytes v1 = FromHex("3012 020101 300b 0609 2a864886f70d010101 0400");
  DataItem oid{}, params{}, key{};
  EXPECT_EQ(DecodePrivateKeyInfo(&oid, &params, &key, v0.data(), static_cast<uint32_t>(v0.size())), kOk);
  EXPECT_EQ(Hex(oid), "2a864886f70d010101");
  EXPECT_EQ(params.len, 0u);
  EXPECT_EQ(DecodePrivateKeyInfo(&oid, &params, &key, v1.data(), static_cast<uint32_t>(v1.size())), kErrData);
}


// The i2d functions allocate the output when *out is null. A length of zero or less leaves the
// result empty.
Bytes OpenSSLDer(int (*encode)(const EVP_PKEY*, unsigned char**), const EVP_PKEY* key) {
  unsigned char* der = nullptr;
  const int len = encode(key, &der);
  Bytes out(der, der + (len > 0 ? len : 0));
  OPENSSL_free(der);
  return out;
}

// i2d_PUBKEY takes a non-const key, hence the cast.
int PublicDer(const EVP_PKEY* key, unsigned char** out) { return i2d_PUBKEY(const_cast<EVP_PKEY*>(key), out); }

int Pkcs8Der(const EVP_PKEY* key, unsigned char** out) {
  // Converts the key to a PKCS#8 structure, encodes it, frees the structure and returns the
  // encoded length.
  PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(key);
  const int len = i2d_PKCS8_PRIV_KEY_INFO(info, out);
  PKCS8_PRIV_KEY_INFO_free(info);
  return len;
}

// Keys made by OpenSSL: decoded to their pieces and encoded back to the same bytes.
TEST(DerCodec, OpenSSLKeysRoundTrip) {
  // A fresh 1024-bit key each run, so the round trip is not tied to hand-picked bytes.
  std::unique_ptr<EVP_PKEY, PkeyFree> pkey(EVP_RSA_gen(1024));
  ASSERT_TRUE(pkey);
  const Bytes spki = OpenSSLDer(PublicDer, pkey.get());
  DataItem oid{}, params{};
  DerBits bits{};
  ASSERT_EQ(DecodeSubjectKeyInfo(&oid, &params, &bits, spki.data(), static_cast<uint32_t>(spki.size())), kOk);
  EXPECT_EQ(Hex(oid), "2a864886f70d010101");
  EXPECT_EQ(Hex(params), "0500");
  // The key bits fill whole bytes and hold the public-key DER that is decoded next.
  EXPECT_EQ(bits.unusedBits, 0u);
  RSAPublic key;
  const Bytes keyBits(bits.data, bits.data + bits.len);
  ASSERT_EQ(DecodeRSAPublic(keyBits, &key), kOk);
  // 1024 bits is 128 bytes; the 00 sign byte in front of the encoded modulus is dropped by the
  // decoder.
  EXPECT_EQ(key.modulus.len, 128u);
  EXPECT_EQ(Hex(key.exponent), "010001");
  DataItem reencoded{};
  ASSERT_EQ(EncodeSubjectKeyInfo(&reencoded, oid, &params, bits), kOk);
  EXPECT_EQ(Hex(reencoded), ToHex(spki));
  ZeroAndFree(reencoded.data, reencoded.len);
  // Reset because the encoder refuses an output item that still points at data, as EncodeRefusals
  // shows.
  reencoded = DataItem{};

  const Bytes pkcs8 = OpenSSLDer(Pkcs8Der, pkey.get());
  DataItem privateKey{};
  ASSERT_EQ(DecodePrivateKeyInfo(&oid, &params, &privateKey, pkcs8.data(), static_cast<uint32_t>(pkcs8.size())), kOk);
  uint16_t version = 0;
  // A version and eight INTEGERs, modulus first, so parts[0] must equal the public modulus decoded
  // above.
  DataItem parts[8];
  void* const slots[] = {nullptr, &version, &parts[0], &parts[1], &parts[2], &parts[3],
                         &parts[4], &parts[5], &parts[6], &parts[7]};
  ASSERT_EQ(DerDecode(nullptr, kRSAPrivateKeyTemplate, slots, privateKey.data, privateKey.len), kOk);
  EXPECT_EQ(Hex(parts[0]), Hex(key.modulus));
  DataItem rsaPrivate{};
  ASSERT_EQ(DerEncode(&rsaPrivate, kRSAPrivateKeyTemplate, slots), kOk);
  // Re-encoding the parts must give the private-key bytes unchanged, and wrapping those must give
  // OpenSSL's PKCS#8 bytes.
  EXPECT_EQ(Hex(rsaPrivate), Hex(privateKey));
  ASSERT_EQ(EncodePrivateKeyInfo(&reencoded, oid, &params, rsaPrivate), kOk);
  EXPECT_EQ(Hex(reencoded), ToHex(pkcs8));
  ZeroAndFree(reencoded.data, reencoded.len);
  ZeroAndFree(rsaPrivate.data, rsaPrivate.len);
}

TEST(DerCodec, DigestInfoTakesTheAlgorithmIdentifierWhole) {
  // The algorithm slot takes the whole AlgorithmIdentifier SEQUENCE, tag and length included, and
  // the encoder writes it back unchanged.
  const Bytes der = FromHex("3020 300c 06082a864886f70d0205 0500 0410 00112233445566778899aabbccddeeff");
  DataItem algorithm{}, digest{};
  void* const slots[] = {nullptr, &algorithm, &digest};
  ASSERT_EQ(DerDecode(nullptr, kDigestInfoTemplate, slots, der.data(), static_cast<uint32_t>(der.size())), kOk);
  EXPECT_EQ(Hex(algorithm), "300c06082a864886f70d02050500");
  EXPECT_EQ(Hex(digest), "00112233445566778899aabbccddeeff");
  int status = 0;
  EXPECT_EQ(EncodeToHex(kDigestInfoTemplate, slots, &status), ToHex(der));
}

}  // namespace
