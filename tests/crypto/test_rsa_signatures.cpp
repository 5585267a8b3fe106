// RSA PKCS #1 v1.5 signatures: OpenSSL's signatures verify, our signatures equal OpenSSL's, and
// every altered signature, message, key or forged block fails with its status.
#include <gtest/gtest.h>

#include "crypto/operation_families.h"
#include "crypto/rsa_key_info.h"
#include "crypto/signature_handler.h"
#include "crypto/toolkit_objects.h"
#include "crypto/toolkit_status.h"
#include "tests/crypto/rsa_test_keys.h"

using namespace crypto;
using namespace crypto_test;

namespace {

const char* const kKeyNames[] = {"512", "1024", "1031", "1024e3", "2048"};

// Pairs the toolkit's algorithm getter with the OpenSSL digest that makes the reference signature,
// so each loop below signs with md and verifies with type for the same hash.
struct Digest {
  const char* name;
  AlgorithmInfoGetter type;
  const EVP_MD* (*md)();
  bool sha1;
};
const Digest kDigests[] = {{"MD5", GetAlgInfoMD5WithRSA, EVP_md5, false},
                           {"SHA-1", GetAlgInfoSHA1WithRSA, EVP_sha1, true}};

// Each bit loop flips every one of the 8 * size bits of this fixed message, one bit per
// verification.
const Bytes kMessage = FromText("Tavoro track digest table, chunk 0 to 41, signed by the label.");

// Verification through the toolkit objects with the key given as its two components.
int Verify(AlgorithmInfoGetter type, const Bytes& modulus, const Bytes& exponent, const Bytes& message,
           const Bytes& signature) {
  // Each step runs only while status is still kOk, so the first failing call decides the returned
  // status. The destroy calls at the end run on every path, and both pointers start at nullptr so
  // those calls get a known value even when creation failed.
  AlgorithmObject* object = nullptr;
  KeyObject* key = nullptr;
  // The copies give the key value buffers owned by this call, and they outlive every use of value
  // below.
  Bytes n = modulus, e = exponent;
  RSAPublicKeyValue value{Item(n), Item(e)};
  int status = CreateAlgorithmObject(&object);
  if (status == kOk) status = SetAlgorithmInfo(object, type, nullptr);
  if (status == kOk) status = CreateKeyObject(&key);
  if (status == kOk) status = SetKeyInfo(key, GetKeyInfoRSAPublic, &value);
  if (status == kOk) status = VerifyInit(object, key, MainChooser, nullptr);
  // VerifyFinal's status is what the tests inspect: kOk, or the kErr code named in each
  // expectation.
  if (status == kOk) status = VerifyUpdate(object, message.data(), static_cast<uint32_t>(message.size()), nullptr);
  if (status == kOk)
    status = VerifyFinal(object, signature.data(), static_cast<uint32_t>(signature.size()), nullptr, nullptr);
  DestroyAlgorithmObject(&object);
  DestroyKeyObject(&key);
  return status;
}

// This overload takes the public components straight from the fixture key. The two-component form
// is kept for the key-bit test, which passes altered copies.
int Verify(AlgorithmInfoGetter type, RsaTestKey& key, const Bytes& message, const Bytes& signature) {
  return Verify(type, key.Modulus(), key.Exponent(), message, signature);
}

// Signing through the toolkit objects with the eight private components.
int Sign(AlgorithmInfoGetter type, RsaTestKey& key, const Bytes& message, Bytes* signature) {
  // Builds the private record from every component of the fixture key and then signs with the same
  // object and chooser pattern that Verify uses.
  AlgorithmObject* object = nullptr;
  KeyObject* keyObject = nullptr;
  DataItem parts[kRSAComponentCount];
  for (int i = 0; i < kRSAComponentCount; ++i) parts[i] = Item(key.components[i]);
  // The buffer is one modulus length long. That is the capacity handed to SignFinal, and the first
  // test asserts it is also the length of the OpenSSL reference.
  signature->assign(key.ModulusLength(), 0);
  uint32_t len = 0;
  int status = CreateAlgorithmObject(&object);
  if (status == kOk) status = SetAlgorithmInfo(object, type, nullptr);
  if (status == kOk) status = CreateKeyObject(&keyObject);
  if (status == kOk) status = BuildRSAPrivateRecord(keyObject, parts);
  if (status == kOk) status = SignInit(object, keyObject, MainChooser, nullptr);
  if (status == kOk) status = SignUpdate(object, message.data(), static_cast<uint32_t>(message.size()), nullptr);
  if (status == kOk)
    status = SignFinal(object, signature->data(), &len, static_cast<uint32_t>(signature->size()), nullptr, nullptr);
  // Resizes to the length SignFinal reports. If an earlier step failed, len is still 0 and the
  // signature comes back empty.
  signature->resize(len);
  DestroyAlgorithmObject(&object);
  DestroyKeyObject(&keyObject);
  return status;
}

// Gives each parameter its own RsaTestKey. The ASSERT in SetUp stops the test when that key failed
// to load.
class RsaSignatureTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    key = std::make_unique<RsaTestKey>(GetParam());
    ASSERT_TRUE(key->ok()) << "fixture key " << GetParam();
  }
  std::unique_ptr<RsaTestKey> key;
};

// PKCS #1 v1.5 signing is deterministic, so for each digest the toolkit's own signature must match
// OpenSSL's byte for byte, besides verifying.
TEST_P(RsaSignatureTest, OpenSSLSignaturesVerifyAndOursAreIdentical) {
  for (const Digest& digest : kDigests) {
    Bytes reference = key->Sign(digest.md(), kMessage);
    // This is an ASSERT because verification and comparison are meaningless for a reference of the
    // wrong length.
    ASSERT_EQ(reference.size(), key->ModulusLength()) << digest.name;
    EXPECT_EQ(Verify(digest.type, *key, kMessage, reference), kOk) << digest.name;
    Bytes ours;
    ASSERT_EQ(Sign(digest.type, *key, kMessage, &ours), kOk) << digest.name;
    // The comparison is done on hex so that a mismatch prints readable bytes.
    EXPECT_EQ(ToHex(ours), ToHex(reference)) << digest.name;
  }
}

TEST_P(RsaSignatureTest, EveryFlippedSignatureBitFails) {
  for (const Digest& digest : kDigests) {
    const Bytes signature = key->Sign(digest.md(), kMessage);
    for (size_t bit = 0; bit < 8 * signature.size(); ++bit) {
      Bytes altered = signature;
      // Bit 0 is the most significant bit of byte 0. For example, bit 10 flips mask 0x20 in byte
      // 1.
      altered[bit / 8] ^= static_cast<unsigned char>(0x80 >> (bit % 8));
      const int status = Verify(digest.type, *key, kMessage, altered);
      // Mostly bad padding (or a value not below the modulus); 540 if the padding survives.
      ASSERT_TRUE(status == kErrData || status == kErrSignature)
          << digest.name << " bit " << bit << " status " << status;
    }
  }
}

// A flipped message bit only changes the digest, and the padding still decodes. That is why
// kErrSignature is the only accepted status here.
TEST_P(RsaSignatureTest, EveryFlippedMessageBitFails) {
  for (const Digest& digest : kDigests) {
    const Bytes signature = key->Sign(digest.md(), kMessage);
    for (size_t bit = 0; bit < 8 * kMessage.size(); ++bit) {
      Bytes altered = kMessage;
      altered[bit / 8] ^= static_cast<unsigned char>(0x80 >> (bit % 8));
      ASSERT_EQ(Verify(digest.type, *key, altered, signature), kErrSignature) << digest.name << " bit " << bit;
    }
  }
}

// Uses one SHA-1 signature and flips every bit of the modulus, then every bit of the public
// exponent, verifying each altered key once.
TEST_P(RsaSignatureTest, EveryFlippedKeyBitFails) {
  const Bytes signature = key->Sign(EVP_sha1(), kMessage);
  for (int part : {kRSAModulus, kRSAPublicExponent}) {
    // original is used only for its length, which sets how many bits are tried.
    const Bytes original = key->components[part];
    for (size_t bit = 0; bit < 8 * original.size(); ++bit) {
      // Fresh copies on every pass ensure that exactly one bit differs from the real key.
      Bytes modulus = key->Modulus(), exponent = key->Exponent();
      Bytes& target = part == kRSAModulus ? modulus : exponent;
      target[bit / 8] ^= static_cast<unsigned char>(0x80 >> (bit % 8));
      const int status = Verify(GetAlgInfoSHA1WithRSA, modulus, exponent, kMessage, signature);
      // 533 for an even modulus, 525 when the modulus loses its top byte (the signature is then
      // longer than the modulus), 524 or 540 for a wrong result.
      ASSERT_TRUE(status == kErrData || status == kErrSignature || status == kErrKeySize ||
                  status == kErrInputLength)
          << (part == kRSAModulus ? "modulus" : "exponent") << " bit " << bit << " status " << status;
    }
  }
}

// Every case is a block of exactly k bytes. It goes through RaiseToPrivate and is verified with
// SHA-1. Faults in the block framing are expected as kErrData and faults in the content as
// kErrSignature.
TEST_P(RsaSignatureTest, ForgedBlocksFail) {
  const size_t k = key->ModulusLength();
  unsigned char sha1[20], md5[16];
  // The digests are computed directly with OpenSSL, so the forged blocks carry the correct hash of
  // kMessage.
  EVP_Digest(kMessage.data(), kMessage.size(), sha1, nullptr, EVP_sha1(), nullptr);
  EVP_Digest(kMessage.data(), kMessage.size(), md5, nullptr, EVP_md5(), nullptr);
  // The flag selects the prefix, and the matching digest is appended after it: SHA-1 for info, MD5
  // for md5Info.
  Bytes info = DigestInfoPrefix(true);
  info.insert(info.end(), sha1, sha1 + 20);
  Bytes md5Info = DigestInfoPrefix(false);
  md5Info.insert(md5Info.end(), md5, md5 + 16);

  // The lambda takes message by value, so every call returns a new concatenation and leaves its
  // arguments untouched.
  auto withTail = [&](Bytes message, const Bytes& tail) {
    message.insert(message.end(), tail.begin(), tail.end());
    return message;
  };
  // The DigestInfo with its parameters dropped, with a long-form length, and with an indefinite
  // length: all carry the right digest but are not the DER we sign.
  Bytes noNull = FromHex("30 1f 30 07 06 05 2b 0e 03 02 1a 04 14");
  noNull.insert(noNull.end(), sha1, sha1 + 20);
  Bytes longLength = FromHex("30 81 21 30 09 06 05 2b 0e 03 02 1a 05 00 04 14");
  longLength.insert(longLength.end(), sha1, sha1 + 20);
  Bytes indefinite = withTail(FromHex("30 80 30 09 06 05 2b 0e 03 02 1a 05 00 04 14"), Bytes(sha1, sha1 + 20));
  // The two zero octets are the BER end-of-contents marker that an indefinite length needs.
  indefinite.push_back(0);
  indefinite.push_back(0);

  // Padding arithmetic: 00 01, n padding bytes, 00 and info take info.size() + n + 3 bytes. Seven
  // bytes give info + 10, so zeros fill the rest up to k; one byte gives info + 4; none gives info
  // + 3. The mutated cases change b[1] (block type), b[5] (a byte inside the padding) and b[k -
  // info.size() - 1] (the separator just before info).
  const struct {
    const char* what;
    Bytes block;
    int status;
  } cases[] = {
      {"well formed (control)", Type1Block(k, info), kOk},
      {"seven padding bytes", withTail(Type1Block(k, info, 7), Bytes(k - 10 - info.size(), 0x00)), kErrData},
      {"one padding byte", withTail(Type1Block(k, info, 1), Bytes(k - 4 - info.size(), 0x00)), kErrData},
      {"no padding bytes", withTail(withTail(FromHex("00 01 00"), info), Bytes(k - 3 - info.size(), 0x00)),
       kErrData},
      {"garbage after the digest", Type1Block(k, withTail(info, FromHex("de ad be ef"))), kErrSignature},
      {"zero bytes after the digest", Type1Block(k, withTail(info, Bytes(3, 0))), kErrSignature},
      {"MD5 DigestInfo under SHA-1", Type1Block(k, md5Info), kErrSignature},
      {"DigestInfo without NULL", Type1Block(k, noNull), kErrSignature},
      {"DigestInfo with long-form length", Type1Block(k, longLength), kErrSignature},
      {"DigestInfo with indefinite length", Type1Block(k, indefinite), kErrSignature},
      {"digest only", Type1Block(k, Bytes(sha1, sha1 + 20)), kErrSignature},
      {"block type 2", [&] { Bytes b = Type1Block(k, info); b[1] = 0x02; return b; }(), kErrData},
      {"block type 0", [&] { Bytes b = Type1Block(k, info); b[1] = 0x00; return b; }(), kErrData},
      {"padding byte FE", [&] { Bytes b = Type1Block(k, info); b[5] = 0xFE; return b; }(), kErrData},
      {"no zero separator", [&] { Bytes b = Type1Block(k, info); b[k - info.size() - 1] = 0xFF; return b; }(),
       kErrData},
  };
  for (const auto& c : cases) {
    // Confirms the tail arithmetic above, so each case reaches Verify at full length.
    ASSERT_EQ(c.block.size(), k) << c.what;
    EXPECT_EQ(Verify(GetAlgInfoSHA1WithRSA, *key, kMessage, key->RaiseToPrivate(c.block)), c.status) << c.what;
  }
}

// Dropping the leading byte or adding a 00 byte keeps or changes the numeric value but breaks the
// length, which gives kErrInputLength. The modulus itself and an all-FF block are not below n,
// which gives kErrData.
TEST_P(RsaSignatureTest, SignatureLengthAndRange) {
  Bytes signature = key->Sign(EVP_sha1(), kMessage);
  Bytes shorter(signature.begin() + 1, signature.end());
  Bytes longer = signature;
  longer.insert(longer.begin(), 0x00);
  EXPECT_EQ(Verify(GetAlgInfoSHA1WithRSA, *key, kMessage, shorter), kErrInputLength);
  EXPECT_EQ(Verify(GetAlgInfoSHA1WithRSA, *key, kMessage, longer), kErrInputLength);
  EXPECT_EQ(Verify(GetAlgInfoSHA1WithRSA, *key, kMessage, key->Modulus()), kErrData);  // value = n
  EXPECT_EQ(Verify(GetAlgInfoSHA1WithRSA, *key, kMessage, Bytes(signature.size(), 0xFF)), kErrData);
  // Signed with SHA-1, checked as MD5.
  EXPECT_EQ(Verify(GetAlgInfoMD5WithRSA, *key, kMessage, signature), kErrSignature);
}

// Runs every TEST_P above once for each name in kKeyNames.
INSTANTIATE_TEST_SUITE_P(Keys, RsaSignatureTest, ::testing::ValuesIn(kKeyNames));

}  // namespace
