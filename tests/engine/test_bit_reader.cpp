#include <gtest/gtest.h>

#include "engine/bit_reader.h"

using engine::BitReader;

TEST(BitReader, ReadsMostSignificantBitFirstAcrossBytes) {
  const uint8_t bytes[] = {0xA5, 0x3C, 0xFF, 0x01, 0x80};
  BitReader reader(bytes, sizeof bytes);
  EXPECT_EQ(reader.Read(1), 1u);
  EXPECT_EQ(reader.Read(3), 0x2u);
  EXPECT_EQ(reader.Read(8), 0x53u);
  EXPECT_EQ(reader.Read(28), 0xCFF0180u);
  EXPECT_FALSE(reader.Overrun());
  EXPECT_EQ(reader.BitsLeft(), 0u);
}

TEST(BitReader, ThirtyTwoBitsAtEveryOffset) {
  const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
  uint64_t all = 0x123456789ABCull;
  for (unsigned offset = 0; offset <= 16; ++offset) {
    BitReader reader(bytes, sizeof bytes);
    reader.Skip(offset);
    uint32_t expected = static_cast<uint32_t>(all >> (48 - 32 - offset));
    EXPECT_EQ(reader.Read(32), expected) << "offset " << offset;
  }
}

TEST(BitReader, PastTheEndReadsZerosAndSetsOverrun) {
  const uint8_t bytes[] = {0xFF};
  BitReader reader(bytes, sizeof bytes);
  EXPECT_EQ(reader.Read(12), 0xFF0u);
  EXPECT_TRUE(reader.Overrun());
  EXPECT_EQ(reader.Read(8), 0u);
  EXPECT_TRUE(reader.Overrun());
}

TEST(BitReader, EmptyInputOverrunsOnFirstRead) {
  BitReader reader(nullptr, 0);
  EXPECT_EQ(reader.Read(5), 0u);
  EXPECT_TRUE(reader.Overrun());
}

TEST(BitReader, AlignAndRewind) {
  const uint8_t bytes[] = {0x0F, 0xF0};
  BitReader reader(bytes, sizeof bytes);
  reader.Read(3);
  reader.ByteAlign();
  EXPECT_EQ(reader.Position(), 8u);
  EXPECT_EQ(reader.Read(4), 0xFu);
  reader.Rewind(100);
  EXPECT_EQ(reader.Position(), 0u);
}

// Sixty-four bits at every offset of a 12-byte run: whole ones away from the end, zero-filled
// ones near and past it; a look never moves the position.
TEST(BitReader, SixtyFourBitsAtEveryOffsetUpToAndPastTheEnd) {
  const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x0F, 0xED, 0xCB, 0xA9};
  for (unsigned offset = 0; offset <= 8 * sizeof bytes + 8; ++offset) {
    uint64_t expected = 0;
    for (unsigned bit = 0; bit < 64; ++bit) {
      const unsigned at = offset + bit;
      const unsigned value = at < 8 * sizeof bytes ? (bytes[at / 8] >> (7 - at % 8)) & 1 : 0;
      expected = (expected << 1) | value;
    }
    BitReader reader(bytes, sizeof bytes);
    reader.Skip(offset);
    EXPECT_EQ(reader.Peek64(), expected) << "offset " << offset;
    EXPECT_EQ(reader.Position(), offset);
  }
}

// Fields of every width at every offset of a 16-byte run, read one bit at a time for the
// expectation: those away from the end come from one eight-byte load, those near and past it
// byte by byte with zeros beyond.
TEST(BitReader, FieldsOfEveryWidthAtEveryOffset) {
  const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0,
                           0x0F, 0xED, 0xCB, 0xA9, 0x87, 0x65, 0x43, 0x21};
  auto bitAt = [&](size_t at) { return at < 8 * sizeof bytes ? (bytes[at / 8] >> (7 - at % 8)) & 1u : 0u; };
  for (unsigned offset = 0; offset <= 8 * sizeof bytes + 8; ++offset) {
    for (unsigned width = 1; width <= 32; ++width) {
      uint32_t expected = 0;
      for (unsigned bit = 0; bit < width; ++bit) expected = (expected << 1) | bitAt(offset + bit);
      BitReader reader(bytes, sizeof bytes);
      reader.Skip(offset);
      ASSERT_EQ(reader.Peek(width), expected) << "offset " << offset << ", width " << width;
      ASSERT_EQ(reader.Read(width), expected) << "offset " << offset << ", width " << width;
      ASSERT_EQ(reader.Position(), offset + width);
    }
  }
}
