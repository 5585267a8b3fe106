// Sealtone certificate chains and DSA verification of raw signatures through OpenSSL.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>

#include "media/sealtone_cert_chain.h"
#include "media/sealtone_root_key.h"
#include "tests/sealtone/sealtone_fixtures.h"

namespace {

using media::CSealtoneCertChain;
using sealtonetest::Chain;

// The fixture chain holds two certificates; indexes 2 and -1 both fall outside it and give a null
// name and a value of 0. GetLastKey must return the very pointer of the last certificate's key,
// here index 1.
TEST(SealtoneChain, TheTestChainVerifiesAndAnswersAboutItsCertificates) {
  const std::vector<uint8_t> bytes = Chain();
  CSealtoneCertChain chain;
  ASSERT_EQ(chain.SetData(bytes.data(), bytes.size()), media::kSealtoneChainValid);
  ASSERT_EQ(chain.GetCertCount(), 2);
  EXPECT_STREQ(chain.GetCertName(0), "Tavoro TEST Sealtone Authority");
  EXPECT_STREQ(chain.GetCertName(1), "Tavoro TEST Sealtone Label");
  EXPECT_EQ(chain.GetCertName(2), nullptr);
  EXPECT_EQ(chain.GetCertName(-1), nullptr);
  EXPECT_EQ(chain.GetCertValue(0), 1001u);
  EXPECT_EQ(chain.GetCertValue(1), 1002u);
  EXPECT_EQ(chain.GetCertValue(2), 0u);
  EXPECT_EQ(chain.GetKeyLength(1), 404u);
  EXPECT_EQ(chain.GetLastKey(), chain.GetCertKey(1));
  EXPECT_EQ(chain.GetChainSize(), bytes.size());

  // The copy answers for the same two certificates and the same bytes without a SetData call of
  // its own.
  const CSealtoneCertChain copy(chain);
  EXPECT_EQ(copy.GetCertCount(), 2);
  EXPECT_EQ(copy.GetData(), bytes);
  EXPECT_NE(copy.GetCertKey(0), chain.GetCertKey(0));  // its own bytes

  // Zero bytes form a valid chain with no certificates, so there is no last key and its length
  // reads 0.
  CSealtoneCertChain empty;
  EXPECT_EQ(empty.SetData(nullptr, 0), media::kSealtoneChainValid);
  EXPECT_EQ(empty.GetCertCount(), 0);
  EXPECT_EQ(empty.GetLastKey(), nullptr);
  EXPECT_EQ(empty.GetLastKeyLength(), 0u);
}

TEST(SealtoneChain, EveryChangedByteOfTheSignedPartsOrLengthsBreaksTheChain) {
  const std::vector<uint8_t> bytes = Chain();
  CSealtoneCertChain chain;
  // Each byte in turn gets its low bit flipped. Every such change, whether in a signed part, a
  // length or the signature, must give kSealtoneChainInvalid.
  for (size_t at = 0; at < bytes.size(); ++at) {
    std::vector<uint8_t> changed = bytes;
    changed[at] ^= 0x01;
    EXPECT_EQ(chain.SetData(changed.data(), changed.size()), media::kSealtoneChainInvalid) << "byte " << at;
  }
  // Shortening the data by 1 to 59 bytes must be refused too, on the same reused chain object.
  for (size_t cut = 1; cut < 60; ++cut)
    EXPECT_EQ(chain.SetData(bytes.data(), bytes.size() - cut), media::kSealtoneChainInvalid) << "cut " << cut;
}

// A chain of certificates laid out by hand: fields of the given lengths, the signature bytes.
std::vector<uint8_t> HandCertificate(const size_t lengths[5], size_t signatureLength, size_t trailerLength) {
  // The head is 48 zero bytes holding the five field lengths as big-endian 16-bit words at offsets
  // 26, 38, 40, 42 and 46. The fields follow, filled with 'n', then the 16-bit signature and
  // trailer lengths, then both of those regions filled with 0x5A. For lengths {0, 12, 0, 404, 0},
  // a 40-byte signature and no trailer, that is 48 + 416 + 4 + 40 = 508 bytes.
  std::vector<uint8_t> c(48, 0);
  const size_t at[5] = {26, 38, 40, 42, 46};
  for (int f = 0; f < 5; ++f) sealtonetest::PutBe16(c, at[f], static_cast<uint16_t>(lengths[f]));
  size_t fields = 0;
  for (int f = 0; f < 5; ++f) fields += lengths[f];
  c.resize(48 + fields, 'n');
  c.push_back(static_cast<uint8_t>(signatureLength >> 8));
  c.push_back(static_cast<uint8_t>(signatureLength));
  c.push_back(static_cast<uint8_t>(trailerLength >> 8));
  c.push_back(static_cast<uint8_t>(trailerLength));
  c.resize(c.size() + signatureLength + trailerLength, 0x5A);
  return c;
}

TEST(SealtoneChain, CertificateSizesAndLimits) {
  const size_t lengths[5] = {0, 12, 0, 404, 0};
  const std::vector<uint8_t> one = HandCertificate(lengths, 40, 0);
  CSealtoneCertChain chain;
  // The layout is sound enough for one certificate to be counted, yet the chain as a whole is
  // still reported invalid.
  EXPECT_EQ(chain.SetData(one.data(), one.size()), media::kSealtoneChainInvalid);  // not signed by the root
  ASSERT_EQ(chain.GetCertCount(), 1);
  EXPECT_EQ(chain.GetCertSize(0), 508u);
  // There is no certificate 1, so its size reads 0.
  EXPECT_EQ(chain.GetCertSize(1), 0u);
  EXPECT_STREQ(chain.GetCertName(0), "nnnnnnnnnnnn");  // a name without a zero byte ends with its field

  // Eleven copies of that certificate: the chain stops counting at 10 and reports the whole chain
  // invalid.
  std::vector<uint8_t> eleven;
  for (int i = 0; i < 11; ++i) eleven.insert(eleven.end(), one.begin(), one.end());
  EXPECT_EQ(chain.SetData(eleven.data(), eleven.size()), media::kSealtoneChainInvalid);
  EXPECT_EQ(chain.GetCertCount(), 10);

  const size_t longFields[5] = {65535, 65535, 0, 0, 0};  // a signed range past 65535 bytes
  const std::vector<uint8_t> huge = HandCertificate(longFields, 40, 0);
  // Two 65535-byte fields make 131070 bytes of fields. Such a certificate is not even counted,
  // unlike the unsigned one above.
  EXPECT_EQ(chain.SetData(huge.data(), huge.size()), media::kSealtoneChainInvalid);
  EXPECT_EQ(chain.GetCertCount(), 0);
}

using PKeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Reads the root's private key from the test keys directory. A missing file fails the test through
// EXPECT but still returns an empty pointer, which callers check with ASSERT_TRUE.
PKeyPtr RootPrivateKey() {
  FILE* f = std::fopen((std::string(SEALTONE_KEYS_DIR) + "/test_sealtone_root_key.pem").c_str(), "rb");
  EXPECT_NE(f, nullptr);
  PKeyPtr key(f ? PEM_read_PrivateKey(f, nullptr, nullptr, nullptr) : nullptr, EVP_PKEY_free);
  if (f) std::fclose(f);
  return key;
}

// OpenSSL's DER signature over the message, as raw r and s of 20 bytes each.
std::vector<uint8_t> RawSignature(EVP_PKEY* key, const std::string& message) {
  // The first EVP_DigestSign call, made without a buffer, only reports a size for the DER output.
  // The second writes the signature and sets length to the bytes actually used, which d2i_DSA_SIG
  // then parses. BN_bn2binpad left-pads r and s with zeros so each fills exactly 20 bytes.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  size_t length = 0;
  EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key);
  EVP_DigestSign(ctx.get(), nullptr, &length, reinterpret_cast<const uint8_t*>(message.data()), message.size());
  std::vector<uint8_t> der(length);
  EVP_DigestSign(ctx.get(), der.data(), &length, reinterpret_cast<const uint8_t*>(message.data()), message.size());
  const unsigned char* p = der.data();
  DSA_SIG* sig = d2i_DSA_SIG(nullptr, &p, static_cast<long>(length));
  const BIGNUM *r = nullptr, *s = nullptr;
  DSA_SIG_get0(sig, &r, &s);
  std::vector<uint8_t> raw(40);
  BN_bn2binpad(r, raw.data(), 20);
  BN_bn2binpad(s, raw.data() + 20, 20);
  DSA_SIG_free(sig);
  return raw;
}

// DsaVerifyRawSignature answers 1 for a good signature, 0 for a failed check and -1 when the key
// cannot be used. DsaKeyFromBlob turns the whole root blob into a key, but 403 bytes of it give
// none.
TEST(SealtoneDsa, OnlyAnAnswerOfOnePasses) {
  const std::vector<uint8_t> root = media::SealtoneRootKey();
  ASSERT_EQ(root.size(), media::kSealtoneKeyBlobSize);
  const media::DsaKeyPtr key = CSealtoneCertChain::DsaKeyFromBlob(root.data(), root.size());
  ASSERT_TRUE(key);
  EXPECT_FALSE(CSealtoneCertChain::DsaKeyFromBlob(root.data(), 403));

  const PKeyPtr signer = RootPrivateKey();
  ASSERT_TRUE(signer);
  const std::string message = "the signed bytes";
  uint8_t digest[20];
  SHA1(reinterpret_cast<const uint8_t*>(message.data()), message.size(), digest);
  std::vector<uint8_t> signature = RawSignature(signer.get(), message);
  EXPECT_EQ(CSealtoneCertChain::DsaVerifyRawSignature(digest, 20, signature.data(), 40, key.get()), 1);
  signature.push_back(0x77);  // 41 bytes: r and s of 20 bytes each, the last byte ignored
  EXPECT_EQ(CSealtoneCertChain::DsaVerifyRawSignature(digest, 20, signature.data(), 41, key.get()), 1);

  // DSA accepts a signature only when r and s both lie strictly between 0 and q. A zero pair and
  // an r equal to q therefore answer 0, a failed check rather than an error.
  std::vector<uint8_t> zero(40, 0);  // r = s = 0
  EXPECT_EQ(CSealtoneCertChain::DsaVerifyRawSignature(digest, 20, zero.data(), 40, key.get()), 0);
  std::vector<uint8_t> rIsQ = signature;  // r equal to q
  std::copy(root.begin(), root.begin() + 20, rIsQ.begin());
  EXPECT_EQ(CSealtoneCertChain::DsaVerifyRawSignature(digest, 20, rIsQ.data(), 40, key.get()), 0);

  std::vector<uint8_t> evenP = root;  // a key OpenSSL cannot use
  evenP[20 + 127] &= 0xFE;
  const media::DsaKeyPtr bad = CSealtoneCertChain::DsaKeyFromBlob(evenP.data(), evenP.size());
  ASSERT_TRUE(bad);
  // The changed key still loads, as the ASSERT shows, but verifying with it answers -1 instead of
  // 0.
  EXPECT_EQ(CSealtoneCertChain::DsaVerifyRawSignature(digest, 20, signature.data(), 40, bad.get()), -1);
}

}  // namespace
