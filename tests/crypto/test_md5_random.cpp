// The MD5 random generator: its output blocks are checked against MD5 computed by OpenSSL over
// the states the generator must pass through.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "crypto/md5_random.h"
#include "crypto/operation_families.h"
#include "crypto/toolkit_objects.h"
#include "crypto/toolkit_status.h"
#include "tests/crypto/crypto_test_support.h"

using namespace crypto;
using namespace crypto_test;

namespace {

// Builds each expected output with OpenSSL's one-shot EVP_Digest, so the generator is compared
// with a separate MD5 and never with itself.
Bytes Md5(const Bytes& data) {
  Bytes out(16);
  EVP_Digest(data.data(), data.size(), out.data(), nullptr, EVP_md5(), nullptr);
  return out;
}

// Adds byte by byte from the last (least significant) byte towards the first, passing the carry
// left. A carry out of byte 0 is dropped, so the sum wraps modulo 2^(8·size); for example 00ff +
// 0001 gives 0100. The addend must be at least as long as the value.
Bytes AddBigEndian(Bytes value, const Bytes& addend) {
  unsigned carry = 0;
  for (size_t i = value.size(); i-- > 0;) {
    unsigned sum = value[i] + addend[i] + carry;
    value[i] = static_cast<unsigned char>(sum);
    carry = sum >> 8;
  }
  return value;
}

// Asks the generator for n bytes in one call; with n of 0 the result is an empty vector.
Bytes Generate(MD5RandomContext* context, uint32_t n) {
  Bytes out(n);
  MD5RandomGenerate(context, out.data(), n);
  return out;
}

// The big-endian number 1 in 16 bytes: the step between states after a single seeding.
const Bytes kOne = FromHex("00000000000000000000000000000001");

TEST(MD5Random, AfterOneSeedingBlocksAreDigestsOfACounter) {
  const Bytes seed = FromText("seed material");
  MD5RandomContext context;
  MD5RandomInit(&context);
  MD5RandomSeed(&context, seed.data(), static_cast<uint32_t>(seed.size()));
  // The expected state starts as the digest of the seed. Each 16-byte block is the digest of the
  // state, and the state then goes up by one.
  Bytes state = Md5(seed);
  for (int block = 0; block < 3; ++block) {
    EXPECT_EQ(ToHex(Generate(&context, 16)), ToHex(Md5(state))) << block;
    state = AddBigEndian(state, kOne);
  }
}

TEST(MD5Random, AfterTwoSeedingsTheStateStepsByTheOddIncrement) {
  MD5RandomContext context;
  MD5RandomInit(&context);
  const Bytes a = FromText("first"), b = FromText("second");
  MD5RandomSeed(&context, a.data(), static_cast<uint32_t>(a.size()));
  MD5RandomSeed(&context, b.data(), static_cast<uint32_t>(b.size()));
  // The step after a second seeding is the digest of empty input with its lowest bit forced on.
  // Setting bit 0 of byte 15 makes the big-endian number odd.
  Bytes increment = Md5({});
  increment[15] |= 1;
  Bytes both = a;
  both.insert(both.end(), b.begin(), b.end());
  // The expected state after two seedings is the digest of both seeds joined in order.
  Bytes state = Md5(both);
  for (int block = 0; block < 3; ++block) {
    EXPECT_EQ(ToHex(Generate(&context, 16)), ToHex(Md5(state))) << block;
    state = AddBigEndian(state, increment);
  }
  // A seeding after output mixes the current state in before the new material.
  const Bytes c = FromText("third");
  MD5RandomSeed(&context, c.data(), static_cast<uint32_t>(c.size()));
  // State here is the value after the third block's step, which the generator has not yet used.
  // The new seeding digests that state followed by "third", and the next block is the digest of
  // the result.
  Bytes mixed = state;
  mixed.insert(mixed.end(), c.begin(), c.end());
  EXPECT_EQ(ToHex(Generate(&context, 16)), ToHex(Md5(Md5(mixed))));
}

TEST(MD5Random, StreamDoesNotDependOnRequestSizes) {
  const Bytes seed = FromText("same seed");
  MD5RandomContext whole, split;
  MD5RandomInit(&whole);
  MD5RandomInit(&split);
  MD5RandomSeed(&whole, seed.data(), static_cast<uint32_t>(seed.size()));
  MD5RandomSeed(&split, seed.data(), static_cast<uint32_t>(seed.size()));
  const Bytes expected = Generate(&whole, 100);
  Bytes got;
  // The requests add up to 100 bytes: 5+11+0+1+16+17+50. Several of them end inside a 16-byte
  // block, so the unused rest of a block must carry over to the next request for the two streams
  // to match.
  for (uint32_t n : {5u, 11u, 0u, 1u, 16u, 17u, 50u}) {
    Bytes part = Generate(&split, n);
    got.insert(got.end(), part.begin(), part.end());
  }
  EXPECT_EQ(ToHex(got), ToHex(expected));
}

TEST(MD5Random, UnseededOutputIsTheDigestOfZero) {
  MD5RandomContext context;
  MD5RandomInit(&context);
  // With no seeding the state is sixteen zero bytes.
  EXPECT_EQ(ToHex(Generate(&context, 16)), ToHex(Md5(Bytes(16, 0))));
}

TEST(MD5Random, RandomFamilyThroughAnObject) {
  AlgorithmObject* object = nullptr;
  ASSERT_EQ(CreateAlgorithmObject(&object), kOk);
  unsigned char out[16];
  // Errors come in this order: no object gives kErrRandomObject, no algorithm info gives
  // kErrNoHandler, and info without RandomInit gives kErrRandomNotInitialised for both update and
  // generate.
  EXPECT_EQ(GenerateRandomBytes(nullptr, out, 16, nullptr), kErrRandomObject);
  EXPECT_EQ(RandomInit(object, MainChooser, nullptr), kErrNoHandler);
  ASSERT_EQ(SetAlgorithmInfo(object, GetAlgInfoMD5Random, nullptr), kOk);
  EXPECT_EQ(RandomUpdate(object, out, 1, nullptr), kErrRandomNotInitialised);
  EXPECT_EQ(GenerateRandomBytes(object, out, 16, nullptr), kErrRandomNotInitialised);
  ASSERT_EQ(RandomInit(object, MainChooser, nullptr), kOk);
  const Bytes seed = FromText("object seed");
  ASSERT_EQ(RandomUpdate(object, seed.data(), static_cast<uint32_t>(seed.size()), nullptr), kOk);
  // A zero-length request succeeds. The next check shows it used up no output, because the first
  // block is still the one expected after one seeding.
  EXPECT_EQ(GenerateRandomBytes(object, out, 0, nullptr), kOk);
  ASSERT_EQ(GenerateRandomBytes(object, out, 16, nullptr), kOk);
  EXPECT_EQ(ToHex(out, 16), ToHex(Md5(Md5(seed))));

  // A zero-filled object that was never made by CreateAlgorithmObject is refused, not read as a
  // generator.
  AlgorithmObject forged{};
  EXPECT_EQ(RandomUpdate(&forged, out, 1, nullptr), kErrRandomObject);
  DestroyAlgorithmObject(&object);
}

}  // namespace
