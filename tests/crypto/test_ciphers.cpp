// DES-CBC (with and without padding), RC4 and password-based encryption through the encrypt
// and decrypt families: FIPS 81 and RFC 6229 vectors, OpenSSL's legacy ciphers as a second
// opinion on random data fed in random pieces, and the padding and state refusals.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <random>

#include "crypto/cipher_algorithms.h"
#include "crypto/data_item.h"
#include "crypto/key_info_types.h"
#include "crypto/operation_families.h"
#include "crypto/toolkit_objects.h"
#include "crypto/toolkit_status.h"
#include "tests/crypto/crypto_test_support.h"

using namespace crypto;
using namespace crypto_test;

namespace {

// A cipher object with its key, freed at the end of the scope.
struct Cipher {
  // Both handles start null and are filled by the create calls in the constructor. The destructor
  // passes their addresses to the matching destroy calls.
  AlgorithmObject* object = nullptr;
  KeyObject* key = nullptr;
  // Sets the algorithm info from `info`, then the key in the form the key getter expects. In these
  // tests `info` is an IV for DES-CBC, PBE parameters for PBE, and null for RC4. Failures are
  // non-fatal expectations, so a test goes on with whatever handles were made.
  Cipher(AlgorithmInfoGetter type, const void* info, KeyInfoGetter keyType, const Bytes& keyBytes) {
    EXPECT_EQ(CreateAlgorithmObject(&object), kOk);
    EXPECT_EQ(SetAlgorithmInfo(object, type, info), kOk);
    EXPECT_EQ(CreateKeyObject(&key), kOk);
    // GetKeyInfoItem is handed a pointer to a DataItem that names the bytes and their length,
    // while the fixed-size DES getter is handed the raw bytes. The item is built either way but is
    // only passed in the first case.
    DataItem item{const_cast<unsigned char*>(keyBytes.data()), static_cast<uint32_t>(keyBytes.size())};
    const void* data = keyType == GetKeyInfoItem ? static_cast<const void*>(&item) : keyBytes.data();
    EXPECT_EQ(SetKeyInfo(key, keyType, data), kOk);
  }
  // Runs when the test scope ends, including when an ASSERT failure returns early from the test
  // body.
  ~Cipher() {
    DestroyAlgorithmObject(&object);
    DestroyKeyObject(&key);
  }
};

// Holds the status of the first call that failed, or of the final, together with every byte
// produced before it.
struct Outcome {
  int status = kOk;
  Bytes out;
};

// Init, updates over `in` in the given piece sizes (cycled; empty: one piece), final.
Outcome RunCipher(Cipher& c, bool encrypt, const Bytes& in, const std::vector<size_t>& pieces = {}) {
  // Each call starts with a fresh init, so one Cipher can carry many messages in turn, in either
  // direction.
  Outcome r;
  r.status = encrypt ? EncryptInit(c.object, c.key, MainChooser, nullptr) : DecryptInit(c.object, c.key, MainChooser, nullptr);
  if (r.status != kOk) return r;
  // The capacity is the input length plus 16. That is room for the whole input in one update plus
  // two spare DES blocks, so no case here should run short of output space.
  Bytes buffer(in.size() + 16);
  size_t at = 0, k = 0;
  // A do-while so that empty input still gets one zero-length update before the final, which the
  // padding tests need when they encrypt nothing.
  do {
    // Piece sizes are taken in turn through k and clipped to what is left. For example, 10 bytes
    // with pieces {3, 5} give updates of 3, 5 and then 2, the second 3 clipped to the 2 bytes
    // remaining. With no piece list the whole input goes in one update.
    const size_t n = pieces.empty() ? in.size() : std::min(pieces[k++ % pieces.size()], in.size() - at);
    uint32_t outLen = 0;
    r.status = encrypt ? EncryptUpdate(c.object, buffer.data(), &outLen, static_cast<uint32_t>(buffer.size()),
                                       in.data() + at, static_cast<uint32_t>(n), nullptr, nullptr)
                       : DecryptUpdate(c.object, buffer.data(), &outLen, static_cast<uint32_t>(buffer.size()),
                                       in.data() + at, static_cast<uint32_t>(n), nullptr, nullptr);
    if (r.status != kOk) return r;
    // Only the first outLen bytes of the buffer belong to this update. Bytes after them may be
    // left from earlier pieces.
    r.out.insert(r.out.end(), buffer.begin(), buffer.begin() + outLen);
    at += n;
  } while (at < in.size());
  uint32_t outLen = 0;
  // The final's bytes are appended only on success, so a refused final leaves just the update
  // output in `out` and the error in `status`.
  r.status = encrypt ? EncryptFinal(c.object, buffer.data(), &outLen, static_cast<uint32_t>(buffer.size()), nullptr, nullptr)
                     : DecryptFinal(c.object, buffer.data(), &outLen, static_cast<uint32_t>(buffer.size()), nullptr, nullptr);
  if (r.status == kOk) r.out.insert(r.out.end(), buffer.begin(), buffer.begin() + outLen);
  return r;
}

// OpenSSL with the legacy provider for DES and RC4.
Bytes OpenSSLCipher(const char* name, const Bytes& key, const Bytes& iv, bool padding, const Bytes& in) {
  // Loaded once and unloaded at exit, so that leak checking sees OpenSSL's memory returned.
  struct Providers {
    // Both providers are members of a function-local static, so they are loaded on first use and
    // unloaded when statics are destroyed at exit. The default provider is loaded as well because
    // explicitly loading any provider stops OpenSSL from loading the default one on its own.
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    OSSL_PROVIDER* standard = OSSL_PROVIDER_load(nullptr, "default");
    ~Providers() {
      if (legacy != nullptr) OSSL_PROVIDER_unload(legacy);
      if (standard != nullptr) OSSL_PROVIDER_unload(standard);
    }
  };
  static const Providers providers;
  // The cipher is fetched by name from the loaded providers. If the legacy provider is missing,
  // this shows up as a null cipher, a failed expectation and an empty result.
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
  EXPECT_NE(cipher, nullptr) << name;
  if (cipher == nullptr) return {};
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // The cipher is set in a first init and the key in a second, so that the key length can be
  // changed in between. RC4 keys of other than 16 bytes need this.
  EVP_EncryptInit_ex(ctx, cipher, nullptr, nullptr, nullptr);
  EVP_CIPHER_CTX_set_key_length(ctx, static_cast<int>(key.size()));
  // RC4 callers pass an empty IV, which becomes null here.
  EVP_EncryptInit_ex(ctx, nullptr, nullptr, key.data(), iv.empty() ? nullptr : iv.data());
  EVP_CIPHER_CTX_set_padding(ctx, padding ? 1 : 0);
  // The input plus 16 bytes is more than OpenSSL writes across update and final for an 8-byte
  // block cipher or a stream cipher.
  Bytes out(in.size() + 16);
  int n = 0, m = 0;
  EVP_EncryptUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
  EVP_EncryptFinal_ex(ctx, out.data() + n, &m);
  out.resize(static_cast<size_t>(n + m));
  EVP_CIPHER_CTX_free(ctx);
  EVP_CIPHER_free(cipher);
  return out;
}

// Each byte is the low eight bits of one generator output, so a fixed seed gives the same data on
// every run and a failing round can be replayed.
Bytes RandomBytes(std::mt19937& rng, size_t n) {
  Bytes b(n);
  for (auto& x : b) x = static_cast<unsigned char>(rng());
  return b;
}

// The key and IV of the FIPS 81 CBC example that the next test's vector comes from.
const Bytes kDesKey = FromHex("0123456789abcdef");
const Bytes kDesIV = FromHex("1234567890abcdef");

TEST(DESCBC, Fips81VectorInEveryPieceSize) {
  const Bytes plain = FromText("Now is the time for all ");
  const std::string cipher = "e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6";
  Cipher c(GetAlgInfoDESCBC, kDesIV.data(), GetKeyInfoDES8, kDesKey);
  // The plaintext is 24 bytes, three DES blocks. Piece sizes 1 to 24 therefore split inside and
  // across every block boundary, and the unpadded cipher returns exactly 24 bytes.
  for (size_t piece = 1; piece <= plain.size(); ++piece) {
    // The same object encrypts and then decrypts on each pass; RunCipher's fresh init switches its
    // direction each time.
    Outcome e = RunCipher(c, true, plain, {piece});
    ASSERT_EQ(e.status, kOk);
    EXPECT_EQ(ToHex(e.out), cipher) << piece;
    Outcome d = RunCipher(c, false, FromHex(cipher), {piece});
    ASSERT_EQ(d.status, kOk);
    EXPECT_EQ(d.out, plain) << piece;
  }
}

TEST(DESCBC, AgreesWithOpenSSLWithAndWithoutPadding) {
  std::mt19937 rng(5);
  for (int round = 0; round < 40; ++round) {
    const Bytes key = RandomBytes(rng, 8), iv = RandomBytes(rng, 8);
    // Rounds alternate: even rounds use padding, odd rounds use the raw cipher.
    const bool padded = round % 2 == 0;
    // Padded lengths run from 0 to 69 and may end in a partial block. Unpadded lengths are
    // multiples of 8 from 0 to 64, because the raw cipher only takes whole blocks.
    const size_t len = padded ? rng() % 70 : 8 * (rng() % 9);
    const Bytes plain = RandomBytes(rng, len);
    // Three piece sizes, used in turn, so that updates begin at varying offsets inside blocks.
    const std::vector<size_t> pieces = {1 + rng() % 9, 1 + rng() % 17, 1 + rng() % 3};
    // OpenSSL only encrypts here. Its ciphertext also feeds our decrypt below, so both directions
    // are checked against another implementation.
    const Bytes expected = OpenSSLCipher("DES-CBC", key, iv, padded, plain);
    Cipher c(padded ? GetAlgInfoDESCBCPad : GetAlgInfoDESCBC, iv.data(), GetKeyInfoDES8, key);
    Outcome e = RunCipher(c, true, plain, pieces);
    ASSERT_EQ(e.status, kOk);
    EXPECT_EQ(ToHex(e.out), ToHex(expected)) << round;
    Outcome d = RunCipher(c, false, expected, pieces);
    ASSERT_EQ(d.status, kOk) << round;
    EXPECT_EQ(ToHex(d.out), ToHex(plain)) << round;
  }
}

TEST(DESCBC, PaddingHoldsBackTheLastBlock) {
  Cipher c(GetAlgInfoDESCBCPad, kDesIV.data(), GetKeyInfoDES8, kDesKey);
  // Padded encryption of nothing gives one whole block of padding, eight bytes of value 8. The raw
  // OpenSSL encryption of Bytes(8, 8) reproduces exactly that block.
  Outcome empty = RunCipher(c, true, {});
  ASSERT_EQ(empty.status, kOk);
  EXPECT_EQ(ToHex(empty.out), ToHex(OpenSSLCipher("DES-CBC", kDesKey, kDesIV, false, Bytes(8, 8))));
  // A full 8-byte block still gets a whole padding block after it, which makes 16 bytes.
  Outcome eight = RunCipher(c, true, Bytes(8, 0x41));
  ASSERT_EQ(eight.status, kOk);
  ASSERT_EQ(eight.out.size(), 16u);

  // Both ciphertexts are decrypted on the same object, with a fresh DecryptInit each time.
  for (const Bytes& ciphertext : {empty.out, eight.out}) {
    ASSERT_EQ(DecryptInit(c.object, c.key, MainChooser, nullptr), kOk);
    unsigned char out[32];
    // Starts at 99 so the check below proves the update actually wrote the length.
    uint32_t outLen = 99;
    ASSERT_EQ(DecryptUpdate(c.object, out, &outLen, sizeof out, ciphertext.data(),
                            static_cast<uint32_t>(ciphertext.size()), nullptr, nullptr),
              kOk);
    // The padded decrypt holds back the last block because it may be padding. So 8 bytes in
    // release 0 bytes, and 16 bytes in release 8.
    EXPECT_EQ(outLen, ciphertext.size() - 8);
    ASSERT_EQ(DecryptFinal(c.object, out, &outLen, sizeof out, nullptr, nullptr), kOk);
    EXPECT_EQ(outLen, 0u);  // the held-back block was all padding
  }
}

TEST(DESCBC, BadPaddingAndPartialBlocks) {
  // Last blocks made with the unpadded cipher, then decrypted with padding expected.
  for (const char* lastBlock : {"4141414141414109", "4141414141414100", "4141414141030302", "4141414141414103"}) {
    // Fresh objects for each case, so no state from an earlier refusal carries over.
    Cipher raw(GetAlgInfoDESCBC, kDesIV.data(), GetKeyInfoDES8, kDesKey);
    // Encrypting the chosen block with the raw cipher makes that exact block appear as the last
    // decrypted block.
    const Bytes ciphertext = RunCipher(raw, true, FromHex(lastBlock)).out;
    Cipher padded(GetAlgInfoDESCBCPad, kDesIV.data(), GetKeyInfoDES8, kDesKey);
    EXPECT_EQ(RunCipher(padded, false, ciphertext).status, kErrData) << lastBlock;
  }
  Cipher raw(GetAlgInfoDESCBC, kDesIV.data(), GetKeyInfoDES8, kDesKey);
  ASSERT_EQ(EncryptInit(raw.object, raw.key, MainChooser, nullptr), kOk);
  unsigned char out[32];
  uint32_t outLen = 0;
  const Bytes twelve(12, 1);
  // Twelve bytes release one whole 8-byte block and keep 4 bytes pending.
  ASSERT_EQ(EncryptUpdate(raw.object, out, &outLen, sizeof out, twelve.data(), 12, nullptr, nullptr), kOk);
  EXPECT_EQ(outLen, 8u);
  // The raw cipher cannot finish the 4 pending bytes, so the final refuses with an input-length
  // error.
  EXPECT_EQ(EncryptFinal(raw.object, out, &outLen, sizeof out, nullptr, nullptr), kErrInputLength);
  // The final put the chaining value back at the IV: the next message encrypts as if fresh.
  Outcome again = RunCipher(raw, true, FromText("Now is the time for all "));
  EXPECT_EQ(ToHex(again.out), "e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6");

  Cipher padded(GetAlgInfoDESCBCPad, kDesIV.data(), GetKeyInfoDES8, kDesKey);
  // Padded ciphertext must be whole blocks and at least one block long, so both 12 bytes and empty
  // input are refused.
  EXPECT_EQ(RunCipher(padded, false, Bytes(12, 1)).status, kErrInputLength);
  EXPECT_EQ(RunCipher(padded, false, {}).status, kErrInputLength);
}

TEST(DESCBC, WrongKeyNeverWritesPastTheCapacity) {
  std::mt19937 rng(9);
  int refused = 0;
  for (int round = 0; round < 64; ++round) {
    // Five bytes pad to one 8-byte block, the only block the wrong key then decrypts.
    const Bytes plain = RandomBytes(rng, 5);
    Cipher right(GetAlgInfoDESCBCPad, kDesIV.data(), GetKeyInfoDES8, kDesKey);
    const Bytes ciphertext = RunCipher(right, true, plain).out;
    Cipher wrong(GetAlgInfoDESCBCPad, kDesIV.data(), GetKeyInfoDES8, RandomBytes(rng, 8));
    ASSERT_EQ(DecryptInit(wrong.object, wrong.key, MainChooser, nullptr), kOk);
    unsigned char out[16];
    // Bytes from index 5 on are sentinels. The loop at the end checks that none was overwritten,
    // even though the capacity passed is only 5.
    std::fill(out, out + 16, 0xee);
    uint32_t outLen = 0;
    // With padding on, the single block is held back. The update therefore fits in capacity 5, and
    // the padding check happens in the final.
    ASSERT_EQ(DecryptUpdate(wrong.object, out, &outLen, 5, ciphertext.data(), 8, nullptr, nullptr), kOk);
    const int status = DecryptFinal(wrong.object, out, &outLen, 5, nullptr, nullptr);
    // Most wrongly decrypted blocks fail the padding check. When one passes, the recovered length
    // is 8 minus the pad length. Above 5 it must be refused for lack of room; up to 5 it must
    // succeed.
    refused += status == kErrData;
    if (status != kErrData) {
      EXPECT_EQ(status, outLen > 5 ? kErrOutputLength : kOk);
    }
    for (int i = 5; i < 16; ++i) ASSERT_EQ(out[i], 0xee);
  }
  // Valid padding on a random block is rare, so a bound of 48 refusals out of 64 leaves wide slack
  // and still catches a check that lets garbage through.
  EXPECT_GT(refused, 48);
}

TEST(Ciphers, KeyAndStateRefusals) {
  // A key the DES entries cannot use: the search reports the key's error, not 545.
  Cipher shortKey(GetAlgInfoDESCBC, kDesIV.data(), GetKeyInfoItem, Bytes(5, 1));
  // A 5-byte item cannot serve as an 8-byte DES key.
  EXPECT_EQ(EncryptInit(shortKey.object, shortKey.key, MainChooser, nullptr), kErrKeyInfo);
  // A method list whose only element is null offers nothing to try, which gives kErrNoMethod
  // instead of the key error.
  const MethodEntry* const noCiphers[] = {nullptr};
  EXPECT_EQ(EncryptInit(shortKey.object, shortKey.key, noCiphers, nullptr), kErrNoMethod);

  Cipher des(GetAlgInfoDESCBC, kDesIV.data(), GetKeyInfoDES8, kDesKey);
  ASSERT_EQ(EncryptInit(des.object, des.key, MainChooser, nullptr), kOk);
  unsigned char out[16];
  uint32_t outLen = 0;
  // The object was initialised to encrypt, so a decrypt update on it is refused as not
  // initialised.
  EXPECT_EQ(DecryptUpdate(des.object, out, &outLen, sizeof out, out, 8, nullptr, nullptr), kErrNotInitialised);
  uint32_t blockSize = 0;
  ASSERT_EQ(GetBlockSize(des.object, &blockSize), kOk);
  EXPECT_EQ(blockSize, 8u);
  // Capacity 7 is one byte short of the 8-byte block that this 8-byte update releases.
  EXPECT_EQ(EncryptUpdate(des.object, out, &outLen, 7, out, 8, nullptr, nullptr), kErrOutputLength);

  // RC4 keys of 0 and 257 bytes are refused here, while the RC4 test below succeeds with keys of 1
  // and 256 bytes.
  for (size_t keyLen : {size_t{0}, size_t{257}}) {
    Cipher rc4(GetAlgInfoRC4, nullptr, GetKeyInfoItem, Bytes(keyLen, 7));
    EXPECT_EQ(EncryptInit(rc4.object, rc4.key, MainChooser, nullptr), kErrKeyLength) << keyLen;
  }
  Cipher rc4(GetAlgInfoRC4, nullptr, GetKeyInfoItem, Bytes(16, 7));
  ASSERT_EQ(EncryptInit(rc4.object, rc4.key, MainChooser, nullptr), kOk);
  // RC4 returns as many bytes as it takes in, so 4 bytes in with room for 3 fails.
  EXPECT_EQ(EncryptUpdate(rc4.object, out, &outLen, 3, out, 4, nullptr, nullptr), kErrOutputLength);
  // After a final and without a new init, the object refuses more data and a second final, yet a
  // zero-length update still succeeds.
  ASSERT_EQ(EncryptFinal(rc4.object, out, &outLen, sizeof out, nullptr, nullptr), kOk);
  EXPECT_EQ(EncryptUpdate(rc4.object, out, &outLen, sizeof out, out, 4, nullptr, nullptr), kErrCipherState);
  EXPECT_EQ(EncryptUpdate(rc4.object, out, &outLen, sizeof out, out, 0, nullptr, nullptr), kOk);
  EXPECT_EQ(EncryptFinal(rc4.object, out, &outLen, sizeof out, nullptr, nullptr), kErrCipherState);
}

TEST(RC4, Rfc6229KeyStreamAndOpenSSL) {
  // RFC 6229, 40-bit key 0102030405: key stream at offsets 0 and 16.
  Cipher c(GetAlgInfoRC4, nullptr, GetKeyInfoItem, FromHex("0102030405"));
  // Encrypting zeros returns the key stream itself, so the output is compared directly with the
  // RFC's key-stream bytes.
  const std::string expected = "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919";
  // Every run re-inits and restarts the key stream, so each piece size must give the same 32
  // bytes. Piece 0 maps to an empty list, which means one update of all 32 bytes.
  for (size_t piece : {0, 1, 5, 16, 31}) {
    Outcome r = RunCipher(c, true, Bytes(32, 0), piece == 0 ? std::vector<size_t>{} : std::vector<size_t>{piece});
    ASSERT_EQ(r.status, kOk);
    EXPECT_EQ(ToHex(r.out), expected) << piece;
  }
  std::mt19937 rng(2);
  // Key lengths run from the smallest to the largest accepted. Each is tested with 300 random
  // bytes fed in pieces of 7, 64 and 1 in turn.
  for (size_t keyLen : {1, 5, 16, 100, 256}) {
    const Bytes key = RandomBytes(rng, keyLen);
    const Bytes plain = RandomBytes(rng, 300);
    Cipher rc4(GetAlgInfoRC4, nullptr, GetKeyInfoItem, key);
    Outcome r = RunCipher(rc4, true, plain, {7, 64, 1});
    ASSERT_EQ(r.status, kOk);
    EXPECT_EQ(ToHex(r.out), ToHex(OpenSSLCipher("RC4", key, {}, false, plain))) << keyLen;
  }
}

// Reference derivation: D = MD5^count(password || salt), DES key D[0..8), IV D[8..16).
Bytes ReferencePBE(const Bytes& password, const Bytes& salt, uint32_t count, const Bytes& plain) {
  // d starts as the password followed by the salt. Each round replaces it with the 16-byte MD5 of
  // the previous d, so after at least one round it is 16 bytes: an 8-byte key and an 8-byte IV.
  Bytes d = password;
  d.insert(d.end(), salt.begin(), salt.end());
  for (uint32_t i = 0; i < count; ++i) {
    Bytes next(16);
    EVP_Digest(d.data(), d.size(), next.data(), nullptr, EVP_md5(), nullptr);
    d = next;
  }
  return OpenSSLCipher("DES-CBC", Bytes(d.begin(), d.begin() + 8), Bytes(d.begin() + 8, d.end()), true, plain);
}

TEST(PBE, DerivesKeyAndIVFromThePassword) {
  const Bytes password = FromText("correct horse");
  const Bytes salt = FromHex("a1b2c3d4e5f60718");
  const Bytes plain = FromText("password-based encryption of a short message");
  for (uint32_t count : {1u, 2u, 1000u}) {
    // The parameters carry a pointer to the 8 salt bytes and the iteration count.
    PBEParameters parameters{salt.data(), count};
    Cipher c(GetAlgInfoPBEMD5DESCBC, &parameters, GetKeyInfoItem, password);
    // Counts of 1, 2 and 1000 show that MD5 is iterated exactly count times. The 44-byte message
    // goes in through pieces of 3 and 11 in turn.
    Outcome e = RunCipher(c, true, plain, {3, 11});
    ASSERT_EQ(e.status, kOk);
    EXPECT_EQ(ToHex(e.out), ToHex(ReferencePBE(password, salt, count, plain))) << count;
    Outcome d = RunCipher(c, false, e.out, {5});
    ASSERT_EQ(d.status, kOk);
    EXPECT_EQ(d.out, plain);
  }
  // An iteration count of zero is accepted when the parameters are set and refused only at init.
  PBEParameters zero{salt.data(), 0};
  Cipher c(GetAlgInfoPBEMD5DESCBC, &zero, GetKeyInfoItem, password);
  EXPECT_EQ(EncryptInit(c.object, c.key, MainChooser, nullptr), kErrData);
}

TEST(PBE, AlgorithmIdentifierForm) {
  // The final INTEGER 05 is the iteration count. Spaces in these hex strings only separate
  // elements.
  const std::string good = "301a 06092a864886f70d010503 300d 0408a1b2c3d4e5f60718 020105";
  struct Case {
    std::string der;
    int status;
  };
  // The fourth case carries the count as INTEGER 0100, which is 256 and fits in 16 bits, so it is
  // accepted. The fifth case, 010000, does not fit.
  const Case cases[] = {
      {good, kOk},
      {"301d 06092a864886f70d010503 3010 020100 0408a1b2c3d4e5f60718 020105", kErrData},  // leading INTEGER
      {"3019 06092a864886f70d010503 300c 0407a1b2c3d4e5f607 020105", kErrData},           // 7-byte salt
      {"301b 06092a864886f70d010503 300e 0408a1b2c3d4e5f60718 02020100", kOk},
      {"301c 06092a864886f70d010503 300f 0408a1b2c3d4e5f60718 0203010000", kErrData},     // count over 16 bits
      {"301a 06092a864886f70d010504 300d 0408a1b2c3d4e5f60718 020105", kErrAlgorithmInfo},  // another algorithm
  };
  for (const Case& c : cases) {
    AlgorithmObject* object = nullptr;
    ASSERT_EQ(CreateAlgorithmObject(&object), kOk);
    const Bytes der = FromHex(c.der);
    DataItem item{const_cast<unsigned char*>(der.data()), static_cast<uint32_t>(der.size())};
    // A well-formed encoding of a different algorithm gives kErrAlgorithmInfo rather than a data
    // error.
    EXPECT_EQ(SetAlgorithmInfo(object, GetAlgInfoPBEMD5DESCBCBER, &item), c.status) << c.der;
    if (c.status == kOk) {
      void* value = nullptr;
      // The same object answers both getters. The encoded getter returns a DataItem identical to
      // the input, and the plain getter returns PBEParameters holding the parsed count.
      ASSERT_EQ(GetAlgorithmInfo(&value, object, GetAlgInfoPBEMD5DESCBCBER), kOk);
      const auto* encoded = static_cast<DataItem*>(value);
      EXPECT_EQ(ToHex(encoded->data, encoded->len), ToHex(der));
      ASSERT_EQ(GetAlgorithmInfo(&value, object, GetAlgInfoPBEMD5DESCBC), kOk);
      // The good case carries 05, which gives 5; the other accepted case carries 0100, which gives
      // 256.
      EXPECT_EQ(static_cast<PBEParameters*>(value)->iterationCount, c.der == good ? 5u : 256u);
    }
    DestroyAlgorithmObject(&object);
  }
}

}  // namespace
