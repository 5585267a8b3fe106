// Boundary behaviour of MPInt: conversions, bit access, status codes and their translation.
#include <gtest/gtest.h>

#include <vector>

#include "crypto/mp_int.h"
#include "tests/crypto_bignum/bignum_reference.h"

namespace {

using bignum_test::Int;
using namespace crypto;
using Octets = std::vector<uint8_t>;

// The buffer is pre-filled with 0xAA so that any byte left unwritten shows up. The result keeps
// length bytes on success and is empty on any error.
Octets Fixed(const Int& x, uint32_t wanted, uint32_t room, int* status) {
  Octets out(room, 0xAA);
  uint32_t length = 0;
  *status = MPIntToOctetsFixed(x.get(), wanted, room, &length, out.data());
  out.resize(*status == 0 ? length : 0);
  return out;
}

// Leading zero octets are dropped. An all-zero or empty input normalises to a single zero limb,
// which converts back as the single octet 00.
TEST(MPIntConversion, LeadingZeroOctetsAreDropped) {
  Int one(Octets{0x00, 0x00, 0x01});
  EXPECT_EQ(one.get()->used, 1);
  EXPECT_EQ(one.Octets(), Octets{0x01});
  Int zero(Octets{0x00, 0x00, 0x00, 0x00, 0x00});
  EXPECT_EQ(zero.get()->used, 1);
  EXPECT_EQ(zero.Octets(), Octets{0x00});
  Int empty(Octets{});
  EXPECT_EQ(empty.Octets(), Octets{0x00});
}

TEST(MPIntConversion, OctetsRoundTripAcrossLimbBoundaries) {
  // Lengths 1 to 13 cover one to four limbs, with used = (length + 3) / 4; for example, 5 octets
  // give 2 limbs. Bytes from 0x80 upward keep the top octet non-zero.
  for (size_t length = 1; length <= 13; ++length) {
    Octets in(length);
    for (size_t i = 0; i < length; ++i) in[i] = static_cast<uint8_t>(0x80 + i);
    Int x(in);
    EXPECT_EQ(x.get()->used, static_cast<int32_t>((length + 3) / 4)) << length;
    EXPECT_EQ(x.Octets(), in) << length;
  }
}

TEST(MPIntConversion, MinimalOutputChecksBufferAndNormalisation) {
  Int x(Octets{0x01, 0x02, 0x03, 0x04, 0x05});
  uint8_t buffer[5];
  uint32_t length = 99;
  // Four bytes of room are too few for five octets, and length keeps its old value 99.
  EXPECT_EQ(MPIntToOctets(x.get(), 4, &length, buffer), kMPIntBufferTooSmall);
  EXPECT_EQ(length, 99u);
  // limbs[1] holds the top octet 01 of the five. Zeroing it leaves a zero top limb while used is
  // still 2, and that is detected.
  x.get()->limbs[1] = 0;  // top limb zero with two limbs used
  EXPECT_EQ(MPIntToOctets(x.get(), 5, &length, buffer), kMPIntNotNormalised);
}

TEST(MPIntConversion, FixedLengthPadsOrRefuses) {
  Int one(Octets{0x01});
  int status = -1;
  EXPECT_EQ(Fixed(one, 4, 4, &status), (Octets{0, 0, 0, 1}));
  EXPECT_EQ(status, 0);
  // Both a wanted length of 0 and a buffer smaller than the wanted length are refused.
  Fixed(one, 0, 4, &status);
  EXPECT_EQ(status, kMPIntFixedLength);
  Fixed(one, 4, 3, &status);  // buffer below the wanted length
  EXPECT_EQ(status, kMPIntFixedLength);
  Int wide(Octets{0x01, 0x00, 0x00});
  Fixed(wide, 2, 8, &status);  // wanted below the value's length
  EXPECT_EQ(status, kMPIntFixedLength);
  Int zero(Octets{0x00});
  EXPECT_EQ(Fixed(zero, 3, 3, &status), (Octets{0, 0, 0}));
}

TEST(MPIntBits, BitLengthTestSetClear) {
  Int zero(Octets{0}), one(Octets{1}), big(Octets{1, 0, 0, 0, 0});
  // Zero reports a bit length of 1. big is 2^32, so its length is 33.
  EXPECT_EQ(MPIntBitLength(zero.get()), 1);
  EXPECT_EQ(MPIntBitLength(one.get()), 1);
  EXPECT_EQ(MPIntBitLength(big.get()), 33);

  int flag = -1;
  // Bit 32 is the only set bit. A position beyond the value reads as 0.
  MPIntTestBit(32, big.get(), &flag);
  EXPECT_EQ(flag, 1);
  MPIntTestBit(1000, big.get(), &flag);
  EXPECT_EQ(flag, 0);

  // Clearing the only bit of the top limb renormalises to zero.
  MPIntClearBit(32, big.get());
  EXPECT_EQ(big.get()->used, 1);
  EXPECT_EQ(big.Octets(), Octets{0});
  MPIntClearBit(5000, big.get());  // outside the value: no effect
  EXPECT_EQ(big.get()->used, 1);

  Int x;
  // Setting bit 100 needs four limbs, covering bits 96 to 127, and gives bit length 101. In 13
  // octets, bit 100 is 0x10 in octet 0 and bit 3 is 0x08 in octet 12.
  ASSERT_EQ(MPIntSetBit(100, x.get()), 0);  // from the empty state
  EXPECT_EQ(MPIntBitLength(x.get()), 101);
  EXPECT_EQ(x.get()->used, 4);
  ASSERT_EQ(MPIntSetBit(3, x.get()), 0);
  Octets expected(13, 0);
  expected[0] = 0x10;
  expected[12] = 0x08;
  EXPECT_EQ(x.Octets(), expected);
}

TEST(MPIntStatus, ErrorsOfTheOperations) {
  Int zero(Octets{0}), one(Octets{1}), two(Octets{2}), three(Octets{3}), four(Octets{4}),
      seven(Octets{7}), twelve(Octets{12}), out, out2;
  // Results that would be negative are refused, not wrapped around.
  EXPECT_EQ(MPIntSub(one.get(), two.get(), out.get()), kMPIntNegative);
  EXPECT_EQ(MPIntSubInPlace(two.get(), one.get()), kMPIntNegative);
  EXPECT_EQ(MPIntSubWord(2, one.get()), kMPIntNegative);
  // gcd(0, 0) is an error, while a gcd with a single zero operand returns the other operand, 12.
  EXPECT_EQ(MPIntGcd(zero.get(), zero.get(), out.get()), kMPIntGcdOfZeros);
  ASSERT_EQ(MPIntGcd(twelve.get(), zero.get(), out.get()), 0);
  EXPECT_EQ(out.Octets(), Octets{12});
  ASSERT_EQ(MPIntGcd(zero.get(), twelve.get(), out.get()), 0);
  EXPECT_EQ(out.Octets(), Octets{12});

  // 3 * 5 = 15, which is 1 mod 7. The input 7 is not reduced mod 7. 2 and 0 have no inverse mod 4
  // because they share a factor with 4.
  ASSERT_EQ(MPIntModInverse(three.get(), seven.get(), out.get()), 0);
  EXPECT_EQ(out.Octets(), Octets{5});
  EXPECT_EQ(MPIntModInverse(seven.get(), seven.get(), out.get()), kMPIntNotReduced);
  EXPECT_EQ(MPIntModInverse(two.get(), four.get(), out.get()), kMPIntNoInverse);
  EXPECT_EQ(MPIntModInverse(zero.get(), four.get(), out.get()), kMPIntNoInverse);
  EXPECT_EQ(MPIntModInverse(one.get(), zero.get(), out.get()), kMPIntModulusZero);

  EXPECT_EQ(MPIntDivMod(seven.get(), zero.get(), out.get(), out2.get()), kMPIntDivideByZero);
  EXPECT_EQ(MPIntMod(seven.get(), zero.get(), out.get()), kMPIntModulusZero);
  uint32_t word = 0;
  EXPECT_EQ(MPIntModWord(seven.get(), 0, &word), kMPIntModulusZero);
}

TEST(MPIntStatus, TranslationToLowCodes) {
  const struct {
    int status, low;
  } table[] = {{0, 0},   {256, 128}, {257, 5}, {260, 5},   {261, 5}, {262, 5}, {263, 7},
               {264, 5}, {265, 5},   {266, 5}, {267, 5},   {268, 10}, {42, 42}, {524, 524}};
  for (const auto& row : table) EXPECT_EQ(MPIntStatusToLowCode(row.status), row.low) << row.status;
}

TEST(MPIntArithmetic, OutputMayBeAnInput) {
  // a = 2^40 - 1 and b = 2^32 + 1, so a + b = 2^40 + 2^32, which is the octets 01 01 00 00 00 00.
  // Squaring gives 2^64 * 0x010201, which is 11 octets.
  Int a(Octets{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), b(Octets{0x01, 0x00, 0x00, 0x00, 0x01});
  ASSERT_EQ(MPIntAdd(a.get(), b.get(), a.get()), 0);
  EXPECT_EQ(a.Octets(), (Octets{0x01, 0x01, 0x00, 0x00, 0x00, 0x00}));
  ASSERT_EQ(MPIntMul(a.get(), a.get(), a.get()), 0);
  Int expected(Octets{0x01, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
  EXPECT_EQ(MPIntCompare(a.get(), expected.get()), 0);
  // The in-place reduction must equal the remainder from a separate DivMod on the same square.
  ASSERT_EQ(MPIntMod(a.get(), b.get(), a.get()), 0);
  Int q, r;
  ASSERT_EQ(MPIntDivMod(expected.get(), b.get(), q.get(), r.get()), 0);
  EXPECT_EQ(MPIntCompare(a.get(), r.get()), 0);
  ASSERT_EQ(MPIntSub(b.get(), b.get(), b.get()), 0);
  EXPECT_EQ(b.Octets(), Octets{0});
}

TEST(MPIntShifts, WholeLimbsAndBits) {
  Int x(Octets{0x80, 0x00, 0x00, 0x01});
  // 0x80000001 * 2^33 = 2^64 + 2^33, which is nine octets. Shifting right by 34 then drops the low
  // bit, leaving 2^30.
  ASSERT_EQ(MPIntShiftLeftBits(33, x.get()), 0);  // carries out of the top limb
  EXPECT_EQ(x.Octets(), (Octets{0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00}));
  ASSERT_EQ(MPIntShiftRightBits(34, x.get()), 0);
  EXPECT_EQ(x.Octets(), (Octets{0x40, 0x00, 0x00, 0x00}));
  // Shifting out more limbs than exist leaves zero in one limb, and a left shift of zero keeps
  // that single limb.
  ASSERT_EQ(MPIntShiftRightLimbs(5, x.get()), 0);
  EXPECT_EQ(x.Octets(), Octets{0});
  EXPECT_EQ(x.get()->used, 1);
  ASSERT_EQ(MPIntShiftLeftLimbs(3, x.get()), 0);  // zero stays one limb
  EXPECT_EQ(x.get()->used, 1);
}

TEST(MPIntStorage, GrowKeepsReserveDiscards) {
  Int x(Octets{0x12, 0x34});
  // Grow keeps the value and never shrinks capacity. Reserve discards the value (used 0). A
  // request above kMPIntMaxLimbs fails and leaves no storage.
  ASSERT_EQ(MPIntGrow(8, x.get()), 0);
  EXPECT_EQ(x.get()->capacity, 8);
  EXPECT_EQ(x.Octets(), (Octets{0x12, 0x34}));
  ASSERT_EQ(MPIntGrow(2, x.get()), 0);  // already large enough
  EXPECT_EQ(x.get()->capacity, 8);
  ASSERT_EQ(MPIntReserve(16, x.get()), 0);
  EXPECT_EQ(x.get()->used, 0);
  EXPECT_EQ(MPIntGrow(kMPIntMaxLimbs + 1, x.get()), kMPIntOutOfMemory);
  EXPECT_EQ(x.get()->capacity, 0);
  EXPECT_EQ(x.get()->limbs, nullptr);
  MPIntDestroy(x.get());
  EXPECT_EQ(x.get()->used, 0);
}

}  // namespace
