/*
 * Tests CByteCursor, a position over a caller's buffer that reads and writes big-endian numbers
 * and raw bytes. An access that does not fit the bytes left returns 0 or false, touches no memory
 * and keeps the position. It also sets an overrun flag that stays until Attach, while later
 * accesses that fit still work. A cursor over const bytes refuses writes.
 */
#include "foundation/byte_cursor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using foundation::CByteCursor;

TEST(ByteCursor, ReadsBigEndianNumbers) {
  // GetShort reads 18 × 256 + 52 = 4660, and GetLong reads the next four bytes big-endian.
  // GetRawLong copies four bytes in memory order, hence the memcpy comparison.
  const uint8_t bytes[] = {18, 52, 1, 2, 3, 4, 1, 2, 3, 4, 0xFF, 0xAB, 0xCD};
  CByteCursor cursor(bytes, sizeof bytes);
  EXPECT_EQ(cursor.GetShort(), 4660);
  EXPECT_EQ(cursor.GetLong(), (1u << 24) + (2u << 16) + (3u << 8) + 4u);
  uint32_t raw = cursor.GetRawLong();
  uint32_t expected;
  std::memcpy(&expected, bytes + 6, 4);
  EXPECT_EQ(raw, expected);
  EXPECT_EQ(cursor.GetByte(), 0xFF);
  // GetSize is the count consumed: 2 + 4 + 4 + 1 = 11.
  EXPECT_EQ(cursor.GetSize(), 11u);
  EXPECT_EQ(cursor.GetCurrent(), bytes + 11);
  uint8_t out[2];
  EXPECT_TRUE(cursor.GetBytes(out, 2));
  EXPECT_EQ(out[0], 0xAB);
  EXPECT_EQ(out[1], 0xCD);
  EXPECT_FALSE(cursor.HasOverrun());
  EXPECT_EQ(cursor.GetRemaining(), 0u);
}

TEST(ByteCursor, WritesWhatItReadsBack) {
  uint8_t buffer[10] = {};
  // Writing advances the position like reading, and numbers land big-endian.
  CByteCursor writer(buffer, sizeof buffer);
  EXPECT_TRUE(writer.PutByte(0x7E));
  EXPECT_TRUE(writer.PutLong(0x01020304));
  EXPECT_TRUE(writer.PutBytes("abcde", 5));
  EXPECT_EQ(writer.GetSize(), 10u);
  const uint8_t expected[] = {0x7E, 1, 2, 3, 4, 'a', 'b', 'c', 'd', 'e'};
  EXPECT_EQ(0, std::memcmp(buffer, expected, sizeof buffer));
  EXPECT_FALSE(writer.HasOverrun());
}

// Every access that does not fit the bytes left fails without touching memory past the end:
// reads give 0, writes store nothing, the position stays and the overrun flag is set.
TEST(ByteCursor, AccessPastTheEndIsRefused) {
  struct Case {
    std::string name;
    size_t size;
    std::function<void(CByteCursor&)> access;
    bool writes;
  };
  uint8_t sink[8];
  const std::vector<Case> cases = {
      {"GetByte on empty", 0, [](CByteCursor& c) { EXPECT_EQ(c.GetByte(), 0); }, false},
      {"GetShort on 1", 1, [](CByteCursor& c) { EXPECT_EQ(c.GetShort(), 0); }, false},
      {"GetLong on 3", 3, [](CByteCursor& c) { EXPECT_EQ(c.GetLong(), 0u); }, false},
      {"GetRawLong on 3", 3, [](CByteCursor& c) { EXPECT_EQ(c.GetRawLong(), 0u); }, false},
      {"GetBytes 8 of 7", 7, [&](CByteCursor& c) { EXPECT_FALSE(c.GetBytes(sink, 8)); }, false},
      {"Skip 5 of 4", 4, [](CByteCursor& c) { EXPECT_FALSE(c.Skip(5)); }, false},
      {"Skip huge", 4, [](CByteCursor& c) { EXPECT_FALSE(c.Skip(SIZE_MAX)); }, false},
      {"PutByte on empty", 0, [](CByteCursor& c) { EXPECT_FALSE(c.PutByte(1)); }, true},
      {"PutLong on 3", 3, [](CByteCursor& c) { EXPECT_FALSE(c.PutLong(1)); }, true},
      {"PutBytes 8 of 7", 7, [](CByteCursor& c) { EXPECT_FALSE(c.PutBytes("12345678", 8)); }, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The cursor sees `size` bytes of a larger guarded buffer; the guard must stay intact.
    std::vector<uint8_t> memory(test.size + 8, 0xA5);
    CByteCursor cursor(memory.data(), test.size);
    test.access(cursor);
    EXPECT_TRUE(cursor.HasOverrun());
    // A refused access leaves the position at 0.
    EXPECT_EQ(cursor.GetSize(), 0u);
    for (size_t i = 0; i < memory.size(); ++i) ASSERT_EQ(memory[i], 0xA5) << "byte " << i;
  }
}

TEST(ByteCursor, OverrunIsStickyAndLaterFittingReadsStillWork) {
  const uint8_t bytes[] = {0x12, 0x34};
  CByteCursor cursor(bytes, sizeof bytes);
  // With only 2 bytes, the long is refused without moving, so GetShort still reads both.
  EXPECT_EQ(cursor.GetLong(), 0u);
  EXPECT_TRUE(cursor.HasOverrun());
  EXPECT_EQ(cursor.GetShort(), 0x1234);
  EXPECT_TRUE(cursor.HasOverrun());
  // Attach clears the flag.
  cursor.Attach(bytes, sizeof bytes);
  EXPECT_FALSE(cursor.HasOverrun());
}

TEST(ByteCursor, ReadOnlyCursorRefusesWrites) {
  const uint8_t bytes[4] = {};
  CByteCursor cursor(bytes, sizeof bytes);
  EXPECT_FALSE(cursor.PutByte(1));
  EXPECT_TRUE(cursor.HasOverrun());
  // A cursor over const bytes gives no writable pointer.
  EXPECT_EQ(cursor.GetCurrentWritable(), nullptr);
}

TEST(ByteCursor, GetCurrentStaysInsideTheBuffer) {
  uint8_t bytes[4] = {};
  CByteCursor cursor(bytes, sizeof bytes);
  cursor.Skip(1);
  // GetCurrent(n) points n bytes past the position, or gives null beyond the end.
  EXPECT_EQ(cursor.GetCurrent(3), bytes + 4);  // the end itself is a valid position
  EXPECT_EQ(cursor.GetCurrent(4), nullptr);
  EXPECT_EQ(cursor.GetCurrentWritable(2), bytes + 3);
  // A cursor with no buffer gives null, reads 0 and sets the flag.
  CByteCursor detached;
  EXPECT_EQ(detached.GetCurrent(), nullptr);
  EXPECT_EQ(detached.GetByte(), 0);
  EXPECT_TRUE(detached.HasOverrun());
}
