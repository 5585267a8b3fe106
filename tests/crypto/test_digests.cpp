// MD2, MD5 and SHA-1 through the digest family, against the published test suites and against
// OpenSSL on random messages, fed whole and in pieces of every size.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>

#include "crypto/digest_algorithms.h"
#include "crypto/md5.h"
#include "crypto/operation_families.h"
#include "crypto/sha1_blocks.h"
#include "crypto/toolkit_objects.h"
#include "crypto/toolkit_status.h"
#include "tests/crypto/crypto_test_support.h"

using namespace crypto;
using namespace crypto_test;


namespace {

// One published case: the digest algorithm, the message text and the expected digest in lowercase
// hex.
struct Vector {
  AlgorithmInfoGetter type;
  std::string message;
  const char* digest;
};

const std::string kAlphabet = "abcdefghijklmnopqrstuvwxyz";
const std::string kAlnum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Eighty digits, the longest message in the MD2 and MD5 suites.
const std::string kDigits80 =
    "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
// 56 bytes, so with its padding and 8-byte length the message needs two 64-byte blocks.
const std::string kFips2 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";

// RFC 1319 A.5, RFC 1321 A.5, FIPS 180-1 appendices A and B.
const Vector kVectors[] = {
    {GetAlgInfoMD2, "", "8350e5a3e24c153df2275c9f80692773"},
    {GetAlgInfoMD2, "a", "32ec01ec4a6dac72c0ab96fb34c0b5d1"},
    {GetAlgInfoMD2, "abc", "da853b0d3f88d99b30283a69e6ded6bb"},
    {GetAlgInfoMD2, "message digest", "ab4f496bfb2a530b219ff33031fe06b0"},
    {GetAlgInfoMD2, kAlphabet, "4e8ddff3650292ab5a4108c3aa47940b"},
    {GetAlgInfoMD2, kAlnum, "da33def2a42df13975352846c30338cd"},
    {GetAlgInfoMD2, kDigits80, "d5976f79d83d3a0dc9806c3c66f3efd8"},
    {GetAlgInfoMD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
    {GetAlgInfoMD5, "a", "0cc175b9c0f1b6a831c399e269772661"},
    {GetAlgInfoMD5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {GetAlgInfoMD5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {GetAlgInfoMD5, kAlphabet, "c3fcd3d76192e4007dfb496cca67e13b"},
    {GetAlgInfoMD5, kAlnum, "d174ab98d277d9f5a5611c2c9f419d9f"},
    {GetAlgInfoMD5, kDigits80, "57edf4a22be3c955ac49da2e2107b67a"},
    {GetAlgInfoSHA1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {GetAlgInfoSHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {GetAlgInfoSHA1, kFips2, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
};

TEST(Digests, PublishedVectorsWholeAndInEveryPieceSize) {
  for (const Vector& v : kVectors) {
    const Bytes message = FromText(v.message);
    SCOPED_TRACE(v.message);
    EXPECT_EQ(ToHex(DigestInPieces(v.type, message, 0)), v.digest);
    // Every piece size from 1 to the message length. The empty message gets only the check above.
    for (size_t piece = 1; piece <= message.size(); ++piece) {
      ASSERT_EQ(ToHex(DigestInPieces(v.type, message, piece)), v.digest) << "piece " << piece;
    }
  }
}

TEST(Digests, MillionLetterA) {
  const Bytes message(1000000, 'a');
  EXPECT_EQ(ToHex(DigestInPieces(GetAlgInfoSHA1, message, 0)), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
  // 4093 is 63 blocks of 64 plus 61, so each piece ends at a different offset inside a block.
  EXPECT_EQ(ToHex(DigestInPieces(GetAlgInfoSHA1, message, 4093)), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
  EXPECT_EQ(ToHex(DigestInPieces(GetAlgInfoMD5, message, 0)), "7707d6ae4e027c70eea2a935c2296f21");
}

// Lengths around the padding boundaries (55, 56, 64 ...) and split at every offset, checked
// against OpenSSL.
TEST(Digests, AgreeWithOpenSSLAroundBlockBoundaries) {
  std::mt19937 rng(7);
  struct Pair {
    AlgorithmInfoGetter ours;
    const EVP_MD* theirs;
  };
  const Pair pairs[] = {{GetAlgInfoMD5, EVP_md5()}, {GetAlgInfoSHA1, EVP_sha1()}};
  // 55 is the longest message whose padding byte and 8-byte length fit in the same 64-byte block,
  // and 56 the first that spills into another. 119 and 120 are the same edge one block later.
  for (size_t len : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000}) {
    Bytes message(len);
    for (auto& b : message) b = static_cast<unsigned char>(rng());
    for (const Pair& p : pairs) {
      unsigned char expected[EVP_MAX_MD_SIZE];
      unsigned int expectedLen = 0;
      ASSERT_EQ(EVP_Digest(message.data(), message.size(), expected, &expectedLen, p.theirs, nullptr), 1);
      const std::string want = ToHex(expected, expectedLen);
      EXPECT_EQ(ToHex(DigestInPieces(p.ours, message, 0)), want) << len;
      // Two updates split at every offset.
      for (size_t split = 0; split <= len; split += (len > 200 ? 37 : 1)) {
        AlgorithmObject* object = nullptr;
        ASSERT_EQ(CreateAlgorithmObject(&object), kOk);
        ASSERT_EQ(SetAlgorithmInfo(object, p.ours, nullptr), kOk);
        ASSERT_EQ(DigestInit(object, nullptr, MainChooser, nullptr), kOk);
        ASSERT_EQ(DigestUpdate(object, message.data(), static_cast<uint32_t>(split), nullptr), kOk);
        ASSERT_EQ(DigestUpdate(object, message.data() + split, static_cast<uint32_t>(len - split), nullptr), kOk);
        // 20 bytes fits SHA-1's output as well as MD5's 16.
        unsigned char out[20];
        uint32_t outLen = 0;
        ASSERT_EQ(DigestFinal(object, out, &outLen, sizeof out, nullptr), kOk);
        EXPECT_EQ(ToHex(out, outLen), want) << len << " split " << split;
        DestroyAlgorithmObject(&object);
      }
    }
  }
}

TEST(Digests, ProcessorAndPortableSHA1RoundsAgree) {
  std::mt19937 rng(3);
  Bytes blocks(64 * 9);
  for (auto& b : blocks) b = static_cast<unsigned char>(rng());
  // Any starting state serves, since only the state after compressing nine blocks is compared, not
  // a finished digest.
  uint32_t a[5] = {1, 2, 3, 4, 5};
  uint32_t b[5] = {1, 2, 3, 4, 5};
  SHA1CompressBlocks(a, blocks.data(), 9);
  SHA1CompressBlocksPortable(b, blocks.data(), 9);
  EXPECT_EQ(std::vector<uint32_t>(a, a + 5), std::vector<uint32_t>(b, b + 5));
}

TEST(Digests, FinalWithoutRoomKeepsTheMessage) {
  AlgorithmObject* object = nullptr;
  ASSERT_EQ(CreateAlgorithmObject(&object), kOk);
  ASSERT_EQ(SetAlgorithmInfo(object, GetAlgInfoMD5, nullptr), kOk);
  ASSERT_EQ(DigestInit(object, nullptr, MainChooser, nullptr), kOk);
  ASSERT_EQ(DigestUpdate(object, reinterpret_cast<const unsigned char*>("abc"), 3, nullptr), kOk);
  unsigned char out[16];
  uint32_t outLen = 99;
  // 15 bytes is one short of MD5's 16. The refusal must leave the running state intact, so the
  // next final still yields the digest of abc.
  EXPECT_EQ(DigestFinal(object, out, &outLen, 15, nullptr), kErrOutputLength);
  ASSERT_EQ(DigestFinal(object, out, &outLen, 16, nullptr), kOk);
  EXPECT_EQ(ToHex(out, outLen), "900150983cd24fb0d6963f7d28e17f72");
  // Straight after a final the object digests a new message without a new init.
  ASSERT_EQ(DigestUpdate(object, reinterpret_cast<const unsigned char*>("a"), 1, nullptr), kOk);
  ASSERT_EQ(DigestFinal(object, out, &outLen, 16, nullptr), kOk);
  EXPECT_EQ(ToHex(out, outLen), "0cc175b9c0f1b6a831c399e269772661");
  DestroyAlgorithmObject(&object);
}

TEST(Digests, DirectMD5ContextMatchesTheObject) {
  MD5Context context;
  MD5Init(&context);
  // The two updates together form "message digest", so the result must match that suite entry.
  MD5Update(&context, reinterpret_cast<const unsigned char*>("message "), 8);
  MD5Update(&context, reinterpret_cast<const unsigned char*>("digest"), 6);
  unsigned char out[16];
  MD5Final(&context, out);
  EXPECT_EQ(ToHex(out, 16), "f96b697d7cb7938d525a2f31aaf161d0");
}

}  // namespace
