// PKCS #1 v1.5 encryption and the raw RSA methods: round trips with OpenSSL, the length limits,
// the key size limits, the random object checks, and blinding.
#include <gtest/gtest.h>

#include <random>

#include "crypto/md5_random.h"
#include "crypto/operation_families.h"
#include "crypto/pkcs1_handler.h"
#include "crypto/rsa_key_info.h"
#include "crypto/rsa_raw.h"
#include "crypto/toolkit_objects.h"
#include "crypto/toolkit_status.h"
#include "tests/crypto/rsa_test_keys.h"

using namespace crypto;
using namespace crypto_test;

namespace {

// An algorithm object of a PKCS #1 kind with its key; destroyed with the fixture.
struct Pkcs1 {
  // Takes the public key as modulus and exponent copied into n and e. The items handed to
  // SetKeyInfo point at those members. The setup calls' statuses are not checked, so a bad kind or
  // key only shows up in the test's later calls.
  Pkcs1(AlgorithmInfoGetter kind, const Bytes& modulus, const Bytes& exponent) : n(modulus), e(exponent) {
    CreateAlgorithmObject(&object);
    SetAlgorithmInfo(object, kind, nullptr);
    CreateKeyObject(&key);
    RSAPublicKeyValue value{Item(n), Item(e)};
    SetKeyInfo(key, GetKeyInfoRSAPublic, &value);
  }
  // Builds the key from all eight components through BuildRSAPrivateRecord. In this form n and e
  // stay empty.
  Pkcs1(AlgorithmInfoGetter kind, RsaTestKey& rsa) {
    CreateAlgorithmObject(&object);
    SetAlgorithmInfo(object, kind, nullptr);
    CreateKeyObject(&key);
    DataItem parts[kRSAComponentCount];
    for (int i = 0; i < kRSAComponentCount; ++i) parts[i] = Item(rsa.components[i]);
    BuildRSAPrivateRecord(key, parts);
  }
  ~Pkcs1() {
    DestroyAlgorithmObject(&object);
    DestroyKeyObject(&key);
  }
  Bytes n, e;
  AlgorithmObject* object = nullptr;
  KeyObject* key = nullptr;
};

// A seeded MD5 random object.
struct RandomObject {
  // With init false the object has the MD5 random type but has never had RandomInit, which is how
  // the tests get kErrRandomNotInitialised. sizeof seed counts the string's terminating NUL as
  // seed material.
  explicit RandomObject(bool init = true) {
    CreateAlgorithmObject(&object);
    SetAlgorithmInfo(object, GetAlgInfoMD5Random, nullptr);
    if (init) {
      RandomInit(object, MainChooser, nullptr);
      const unsigned char seed[] = "pkcs1 test seed";
      RandomUpdate(object, seed, sizeof seed, nullptr);
    }
  }
  ~RandomObject() { DestroyAlgorithmObject(&object); }
  AlgorithmObject* object = nullptr;
};

// Runs init, one update and final into a 512-byte buffer and returns the first failing status.
// total always adds the update's len, which stays 0 if init failed. The final writes right after
// the update's output, and the vector is cut to what was written. The same random object goes to
// update and final.
int Encrypt(Pkcs1& p, const Bytes& message, AlgorithmObject* random, Bytes* out) {
  out->assign(512, 0);
  uint32_t len = 0, total = 0;
  int status = EncryptInit(p.object, p.key, MainChooser, nullptr);
  if (status == kOk)
    status = EncryptUpdate(p.object, out->data(), &len, 512, message.data(), static_cast<uint32_t>(message.size()),
                           random, nullptr);
  total += len;
  if (status == kOk) status = EncryptFinal(p.object, out->data() + total, &len, 512 - total, random, nullptr);
  if (status == kOk) total += len;
  out->resize(total);
  return status;
}

// Works like Encrypt, but with no random object, since decryption takes none.
int Decrypt(Pkcs1& p, const Bytes& cipher, Bytes* out) {
  out->assign(512, 0);
  uint32_t len = 0, total = 0;
  int status = DecryptInit(p.object, p.key, MainChooser, nullptr);
  if (status == kOk)
    status = DecryptUpdate(p.object, out->data(), &len, 512, cipher.data(), static_cast<uint32_t>(cipher.size()),
                           nullptr, nullptr);
  total += len;
  if (status == kOk) status = DecryptFinal(p.object, out->data() + total, &len, 512 - total, nullptr, nullptr);
  if (status == kOk) total += len;
  out->resize(total);
  return status;
}

TEST(RsaPkcs1, EncryptionRoundTripsWithOpenSSLAtTheLengthLimit) {
  for (const char* name : {"512", "1031", "2048"}) {
    RsaTestKey rsa(name);
    ASSERT_TRUE(rsa.ok()) << name;
    const size_t k = rsa.ModulusLength();
    // PKCS #1 v1.5 padding takes 11 bytes: 00 02, at least eight nonzero bytes, then 00. So k-11
    // is the longest message. With the 1031-bit key k is 129, a length that is not a multiple of
    // eight bytes.
    for (size_t length : {size_t{0}, size_t{1}, k - 11}) {
      Bytes message(length);
      for (size_t i = 0; i < length; ++i) message[i] = static_cast<unsigned char>(i * 7 + 1);
      RandomObject random;
      Pkcs1 pub(GetAlgInfoRSAPublicPKCS1, rsa.Modulus(), rsa.Exponent());
      Bytes cipher;
      ASSERT_EQ(Encrypt(pub, message, random.object, &cipher), kOk) << name << " length " << length;
      // The ciphertext is always exactly k bytes, whatever the message length, the empty one
      // included.
      ASSERT_EQ(cipher.size(), k);
      EXPECT_EQ(rsa.Decrypt(cipher), message) << name << " length " << length;

      // OpenSSL's encryption through our private key (the private operation without blinding).
      Pkcs1 priv(GetAlgInfoRSAPrivatePKCS1, rsa);
      Bytes plain;
      ASSERT_EQ(Decrypt(priv, rsa.Encrypt(message), &plain), kOk) << name;
      EXPECT_EQ(plain, message) << name << " length " << length;
    }
  }
}

TEST(RsaPkcs1, LengthAndRandomObjectErrors) {
  RsaTestKey rsa("1024");
  ASSERT_TRUE(rsa.ok());
  const size_t k = rsa.ModulusLength();
  Pkcs1 pub(GetAlgInfoRSAPublicPKCS1, rsa.Modulus(), rsa.Exponent());
  RandomObject random, uninitialised(false);
  Bytes out;
  // k-10 is one byte over the limit. Without a random object, or with one never initialised,
  // encryption fails before any output.
  EXPECT_EQ(Encrypt(pub, Bytes(k - 10, 1), random.object, &out), kErrInputLength);
  EXPECT_EQ(Encrypt(pub, Bytes(5, 1), nullptr, &out), kErrRandomObject);
  EXPECT_EQ(Encrypt(pub, Bytes(5, 1), uninitialised.object, &out), kErrRandomNotInitialised);
  // The collection survives a failed final: with a random object the same message goes out.
  unsigned char buffer[256];
  uint32_t len = 0;
  // Final is called again without a new init. The five bytes collected by the earlier update are
  // still held, and now they are padded and encrypted.
  EXPECT_EQ(EncryptFinal(pub.object, buffer, &len, sizeof buffer, random.object, nullptr), kOk);
  EXPECT_EQ(rsa.Decrypt(Bytes(buffer, buffer + len)), Bytes(5, 1));
  // The PKCS #1 handler has no block size of its own.
  uint32_t size = 0;
  EXPECT_EQ(GetBlockSize(pub.object, &size), kErrNotAvailable);

  Pkcs1 priv(GetAlgInfoRSAPrivatePKCS1, rsa);
  // Ciphertext must be exactly k bytes. A value equal to the modulus has the right length but is
  // not below n, so it is refused as bad data.
  EXPECT_EQ(Decrypt(priv, Bytes(k - 1, 1), &out), kErrInputLength);
  EXPECT_EQ(Decrypt(priv, Bytes(k + 1, 1), &out), kErrInputLength);
  EXPECT_EQ(Decrypt(priv, rsa.Modulus(), &out), kErrData);  // not below the modulus
}

TEST(RsaPkcs1, ModulusSizeLimits) {
  const Bytes three{3};
  // Makes a number of exactly bits bits, (bits+7)/8 bytes long, with its lowest bit set. For 2049
  // the top byte is 0xFF >> 7 = 01, so bit 2048 is the highest set. For 2048 the shift is 0 and
  // the top byte is FF.
  auto oddModulus = [](size_t bits) {
    Bytes n((bits + 7) / 8, 0xA5);
    n[0] = static_cast<unsigned char>(0xFF >> ((8 - bits % 8) % 8));
    n.back() |= 1;
    return n;
  };
  RandomObject random;
  Bytes out;
  {
    Pkcs1 p(GetAlgInfoRSAPublicPKCS1, oddModulus(2049), three);
    EXPECT_EQ(EncryptInit(p.object, p.key, MainChooser, nullptr), kErrKeySize);
  }
  {
    Pkcs1 p(GetAlgInfoRSAPublicPKCS1, oddModulus(2048), three);
    EXPECT_EQ(EncryptInit(p.object, p.key, MainChooser, nullptr), kOk);
  }
  {
    // Eleven bytes leave no room for a message after the 11 bytes of padding, so init already
    // refuses the key.
    Pkcs1 p(GetAlgInfoRSAPublicPKCS1, oddModulus(88), three);  // 11 bytes
    EXPECT_EQ(EncryptInit(p.object, p.key, MainChooser, nullptr), kErrNotAvailable);
  }
  {
    // k = 12 leaves k-11 = 1 byte, so one byte fits and two do not.
    Pkcs1 p(GetAlgInfoRSAPublicPKCS1, oddModulus(96), three);  // 12 bytes: room for one byte
    EXPECT_EQ(Encrypt(p, Bytes(1, 0x42), random.object, &out), kOk);
    EXPECT_EQ(Encrypt(p, Bytes(2, 0x42), random.object, &out), kErrInputLength);
  }
  {
    Bytes even = oddModulus(1024);
    even.back() &= 0xFE;
    Pkcs1 p(GetAlgInfoRSAPublicPKCS1, even, three);
    // An even modulus is refused with kErrKeySize somewhere in Encrypt's init, update and final.
    EXPECT_EQ(Encrypt(p, Bytes(4, 1), random.object, &out), kErrKeySize);
  }
  {
    Pkcs1 p(GetAlgInfoRSAPublicPKCS1, Bytes(16, 0), three);  // no modulus at all
    EXPECT_EQ(EncryptInit(p.object, p.key, MainChooser, nullptr), kErrKeySize);
  }
}

// A component not below the modulus is a malformed key, refused at init with 524: a public
// exponent of megabytes from a certificate would otherwise make each check run for minutes.
TEST(RsaPkcs1, KeyComponentsNotBelowTheModulusAreRefused) {
  RsaTestKey rsa("1024");
  ASSERT_TRUE(rsa.ok());
  Bytes oneByteLonger = rsa.Modulus();
  oneByteLonger.insert(oneByteLonger.begin(), 0x01);
  const Bytes huge(1 << 20, 0xFF);
  // The exponents tried are equal to the modulus, one byte longer and 1 MiB of FF bytes. None of
  // them is below n, and both directions refuse each one at init.
  for (const Bytes* exponent : std::initializer_list<const Bytes*>{&rsa.Modulus(), &oneByteLonger, &huge}) {
    Pkcs1 p(GetAlgInfoRSAPublicPKCS1, rsa.Modulus(), *exponent);
    EXPECT_EQ(EncryptInit(p.object, p.key, MainChooser, nullptr), kErrData) << exponent->size();
    EXPECT_EQ(DecryptInit(p.object, p.key, MainChooser, nullptr), kErrData) << exponent->size();
  }
  for (int component : {kRSAPublicExponent, kRSAPrivateExponent, kRSAPrime1, kRSAPrime2, kRSAExponent1,
                        kRSAExponent2, kRSACoefficient}) {
    // A fresh key each time, so only the component under test is out of range.
    RsaTestKey broken("1024");
    broken.components[component] = huge;
    Pkcs1 p(GetAlgInfoRSAPrivatePKCS1, broken);
    EXPECT_EQ(EncryptInit(p.object, p.key, MainChooser, nullptr), kErrData) << component;
    EXPECT_EQ(DecryptInit(p.object, p.key, MainChooser, nullptr), kErrData) << component;
  }
  // The same key with its own exponent still works.
  Pkcs1 good(GetAlgInfoRSAPublicPKCS1, rsa.Modulus(), rsa.Exponent());
  EXPECT_EQ(EncryptInit(good.object, good.key, MainChooser, nullptr), kOk);
}

// The raw private method driven directly, with and without blinding, against m^d mod n.
TEST(RsaRaw, PrivateOperationWithAndWithoutBlindingMatchesReference) {
  for (const char* name : {"512", "1031", "2048"}) {
    RsaTestKey rsa(name);
    ASSERT_TRUE(rsa.ok());
    const uint32_t k = static_cast<uint32_t>(rsa.ModulusLength());
    RSAPrivateRecord record;
    for (int i = 0; i < kRSAComponentCount; ++i) record.component[i] = Item(rsa.components[i]);
    // The generator is seeded with k, so each key size gets the same messages on every run. Byte 0
    // is set to zero so m < 256^(k-1) ≤ n.
    std::mt19937 rng(k);
    for (int round = 0; round < 4; ++round) {
      Bytes m(k);
      for (auto& byte : m) byte = static_cast<unsigned char>(rng());
      m[0] = 0;
      const Bytes expected = rsa.RaiseToPrivate(m);
      // Both entries must give m^d mod n. The decrypt entry runs without blinding and the encrypt
      // entry with it, as the failure label shows.
      for (const MethodEntry* entry : {&kRSAPrivateRawDecryptEntry, &kRSAPrivateRawEncryptEntry}) {
        const auto* method = static_cast<const CipherMethod*>(entry->method);
        uint32_t size = 0;
        // The method reports its context size for this record, and the test supplies and zeroes
        // that memory itself. setRelease fills the holder's release, which is called on the
        // context before the outputs are compared.
        ASSERT_EQ(method->contextSize(&size, &record, nullptr), kLowOk);
        Bytes context(size, 0);
        MethodContext holder{context.data(), size, nullptr};
        method->setRelease(&holder);
        ASSERT_EQ(method->init(context.data(), &record, nullptr, 0, nullptr), kLowOk);
        EXPECT_EQ(method->blockSize(context.data()), k);
        Bytes out(k);
        uint32_t len = 0;
        // Fed in two pieces: the first stays buffered.
        ASSERT_EQ(method->update(context.data(), out.data(), &len, k, m.data(), 5, nullptr), kLowOk);
        EXPECT_EQ(len, 0u);
        // A final with only five of k bytes buffered is refused. The buffered bytes survive this,
        // because the next update still completes the block.
        EXPECT_EQ(method->final(context.data(), nullptr, &len, 0, nullptr), kLowInputLength);
        ASSERT_EQ(method->update(context.data(), out.data(), &len, k, m.data() + 5, k - 5, nullptr), kLowOk);
        EXPECT_EQ(len, k);
        // Once the whole block has been transformed, a final with no output room has nothing left
        // to write and succeeds.
        EXPECT_EQ(method->final(context.data(), nullptr, &len, 0, nullptr), kLowOk);
        holder.release(context.data());
        EXPECT_EQ(ToHex(out), ToHex(expected)) << name << (entry == &kRSAPrivateRawEncryptEntry ? " blinded" : "");
      }
    }
  }
}

// A getter that hands back the raw public type, so the Pkcs1 fixture can hold it like any other
// kind.
int GetRawPublic(const AlgorithmInfoType** type) {
  *type = &AlgInfoRSAPublicRaw;
  return 0;
}

// The raw public type through an algorithm object: blocks of k bytes, transformed as they fill,
// a partial block left for the final to refuse, and blocks that fitted written before 536.
TEST(RsaRaw, PublicTypeWorksBlockwise) {
  RsaTestKey rsa("512");
  ASSERT_TRUE(rsa.ok());
  const uint32_t k = static_cast<uint32_t>(rsa.ModulusLength());
  Pkcs1 raw(GetRawPublic, rsa.Modulus(), rsa.Exponent());
  ASSERT_EQ(EncryptInit(raw.object, raw.key, MainChooser, nullptr), kOk);
  Bytes input(2 * k + 7);
  // The byte at every multiple of k is zero, so each k-byte block starts with 00 and is below the
  // modulus. The other bytes are i truncated to 8 bits.
  for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<unsigned char>(i % k == 0 ? 0 : i);
  Bytes out(3 * k);
  uint32_t len = 0;
  ASSERT_EQ(EncryptUpdate(raw.object, out.data(), &len, 3 * k, input.data(), 2 * k + 7, nullptr, nullptr), kOk);
  // Two whole blocks are transformed and written at once, and the last 7 bytes stay buffered.
  ASSERT_EQ(len, 2 * k);
  // The final refuses the partial block and reports nothing written, while keeping the 7 bytes.
  EXPECT_EQ(EncryptFinal(raw.object, out.data(), &len, 3 * k, nullptr, nullptr), kErrInputLength);
  EXPECT_EQ(len, 0u);
  // Completing the block brings the buffered bytes out; decrypting with the public key (the
  // same operation) is the identity on signatures.
  Bytes tail(k - 7, 0x11);
  ASSERT_EQ(EncryptUpdate(raw.object, out.data() + 2 * k, &len, k, tail.data(), k - 7, nullptr, nullptr), kOk);
  EXPECT_EQ(len, k);
  EXPECT_EQ(EncryptFinal(raw.object, nullptr, &len, 0, nullptr, nullptr), kOk);
  Bytes first(input.begin(), input.begin() + k);
  // The signature is first^d mod n. Raising it to e with the public key gives first back, so
  // DecryptUpdate must return first unchanged. DecryptInit restarts the same object in the other
  // direction.
  Bytes signature = rsa.RaiseToPrivate(first);
  ASSERT_EQ(DecryptInit(raw.object, raw.key, MainChooser, nullptr), kOk);
  ASSERT_EQ(DecryptUpdate(raw.object, out.data(), &len, k, signature.data(), k, nullptr, nullptr), kOk);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + k), first);
  // Room for one block of two: the first is written, then 536.
  Bytes two(2 * k, 0x01);
  // With k+3 bytes of room one block fits and the second does not. len still reports the k bytes
  // written before the error.
  EXPECT_EQ(DecryptUpdate(raw.object, out.data(), &len, k + 3, two.data(), 2 * k, nullptr, nullptr), kErrOutputLength);
  EXPECT_EQ(len, k);
}

TEST(RsaRaw, CancelledBySurrender) {
  RsaTestKey rsa("1024");
  ASSERT_TRUE(rsa.ok());
  Pkcs1 priv(GetAlgInfoRSAPrivatePKCS1, rsa);
  int calls = 0;
  // The callback returns 0 on its first call and 1 from the second on. The private operation must
  // therefore check it at least twice for the cancel to happen.
  SurrenderContext stop{[](void* data) { return ++*static_cast<int*>(data) > 1 ? 1 : 0; }, &calls};
  ASSERT_EQ(DecryptInit(priv.object, priv.key, MainChooser, nullptr), kOk);
  const Bytes cipher = rsa.Encrypt(Bytes(3, 9));
  uint32_t len = 0;
  // With no output room the update still succeeds. The whole ciphertext is buffered, and the
  // private operation runs in the final.
  ASSERT_EQ(DecryptUpdate(priv.object, nullptr, &len, 0, cipher.data(), static_cast<uint32_t>(cipher.size()),
                          nullptr, nullptr),
            kOk);
  unsigned char out[256];
  EXPECT_EQ(DecryptFinal(priv.object, out, &len, sizeof out, nullptr, &stop), kErrCancelled);
}

}  // namespace
