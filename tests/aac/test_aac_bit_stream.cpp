// CBitStream: bit order, alignment, put-back, packet framing and how input faults surface.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/aac/aac_byte_source.h"
#include "engine/aac/bit_stream.h"

namespace {

using namespace engine::aac;

TEST(AacBitStream, ReadsMostSignificantBitFirstAndAlignsToBytes) {
  const std::vector<uint8_t> bytes = {0xA5, 0x3C, 0xFF};
  MemoryByteSource source(bytes);
  CBitStream bits(false, 0);
  bits.SetSource(&source);
  EXPECT_EQ(bits.GetBits(3), 0b101u);
  EXPECT_EQ(bits.GetBits(2), 0b00u);
  bits.ByteAlign();
  EXPECT_EQ(bits.GetBits(4), 0x3u);
  bits.UngetBits(4);
  EXPECT_EQ(bits.GetBits(12), 0x3CFu);
  bits.ByteAlign();
  EXPECT_THROW(bits.GetBits(8), CBitStream::EEndOfFile);
}

TEST(AacBitStream, PeekingPastTheEndOnlyFailsWhenTheBitsAreConsumed) {
  const std::vector<uint8_t> bytes = {0xF0};
  MemoryByteSource source(bytes);
  CBitStream bits(false, 0);
  bits.SetSource(&source);
  EXPECT_EQ(bits.PeekBits(16), 0xF000u);
  bits.SkipBits(8);
  EXPECT_THROW(bits.SkipBits(1), CBitStream::EEndOfFile);
}

struct PacketCase {
  const char* what;
  std::vector<uint8_t> prefix;
  int32_t base;
  int expectedLength;  // -1: the prefix is refused with filter error 12
};

class AacPacketFraming : public testing::TestWithParam<PacketCase> {};

// Each case is a prefix followed by a body long enough for it, then a marker packet; the
// packet's length shows as the number of body bytes read before the marker.
TEST_P(AacPacketFraming, PrefixGivesPacketLength) {
  const PacketCase& c = GetParam();
  std::vector<uint8_t> input = c.prefix;
  input.insert(input.end(), 300, 0x11);
  MemoryByteSource source(input);
  CBitStream bits(true, c.base);
  bits.SetSource(&source);
  if (c.expectedLength < 0) {
    try {
      bits.GetBits(8);
      FAIL() << "no error";
    } catch (const AacSourceError& e) {
      EXPECT_EQ(e.code, 12);
    }
    return;
  }
  if (c.expectedLength == 0) {
    // A zero-length packet is skipped; the next prefix is a body byte 0x11: a 4-byte length
    // of 0x11111111, beyond any packet the reader accepts.
    EXPECT_THROW(bits.GetBits(8), AacSourceError);
    return;
  }
  for (int i = 0; i < c.expectedLength; ++i) ASSERT_EQ(bits.GetBits(8), 0x11u) << i;
  // The packet is used up: the next byte is read as a new prefix (0x11...: four-byte form).
  EXPECT_THROW(bits.GetBits(8), AacSourceError);
}

INSTANTIATE_TEST_SUITE_P(
    Prefixes, AacPacketFraming,
    testing::Values(PacketCase{"short form, zero length after base 64", {0xC0}, 64, 0},
                    PacketCase{"short form +63 over base 0", {0xBF}, 0, 63},
                    PacketCase{"short form -1 over base 100", {0xFF}, 100, 99},
                    PacketCase{"long form 256", {0x00, 0x00, 0x01, 0x00}, 0, 256},
                    PacketCase{"negative length", {0xC0}, 0, -1},
                    PacketCase{"longer than any packet", {0x7F, 0xFF, 0xFF, 0xFF}, 0, -1},
                    // The base comes from the stream description, unchecked: the sum must be
                    // formed without overflow and refused, whatever the base.
                    PacketCase{"short form +63 over the largest base", {0xBF}, INT32_MAX, -1},
                    PacketCase{"short form -64 under the smallest base", {0xC0}, INT32_MIN, -1},
                    PacketCase{"short form +63 over a negative base", {0xBF}, -10, 53}));

TEST(AacBitStream, BlocksSpanPacketBoundariesInvisibly) {
  const std::vector<uint8_t> input = {0x81, 0xAB, 0x00, 0x00, 0x00, 0x02, 0xCD, 0xEF};
  MemoryByteSource source(input);
  CBitStream bits(true, 0);
  bits.SetSource(&source);
  EXPECT_EQ(bits.GetBits(4), 0xAu);
  EXPECT_EQ(bits.GetBits(16), 0xBCDEu);
  EXPECT_EQ(bits.GetBits(4), 0xFu);
  EXPECT_THROW(bits.GetBits(1), CBitStream::EEndOfFile);
}

TEST(AacBitStream, PacketShorterThanItsLengthEndsTheInput) {
  const std::vector<uint8_t> input = {0x00, 0x00, 0x00, 0x10, 0x01, 0x02};
  MemoryByteSource source(input);
  CBitStream bits(true, 0);
  bits.SetSource(&source);
  EXPECT_THROW(bits.GetBits(8), CBitStream::EEndOfFile);
}

class FailingSource : public IAacByteSource {
 public:
  int ReadBytes(uint8_t*, uint32_t, uint32_t& got) override {
    got = 0;
    return 5;
  }
};

TEST(AacBitStream, SourceFaultsBecomeFilterErrors) {
  CBitStream noSource(false, 0);
  try {
    noSource.GetBits(1);
    FAIL();
  } catch (const AacSourceError& e) {
    EXPECT_EQ(e.code, 12);
  }
  FailingSource failing;
  CBitStream bits(false, 0);
  bits.SetSource(&failing);
  try {
    bits.GetBits(1);
    FAIL();
  } catch (const AacSourceError& e) {
    EXPECT_EQ(e.code, 5);
  }
}

TEST(AacBitStream, PuttingBackMoreThanTheCacheHoldsIsRefused) {
  const std::vector<uint8_t> bytes(16, 0);
  MemoryByteSource source(bytes);
  CBitStream bits(false, 0);
  bits.SetSource(&source);
  bits.GetBits(16);
  EXPECT_THROW(bits.UngetBits(64), AacSourceError);
}

}  // namespace
