/*
 * Checks CRingBuffer, a byte ring with one open write reservation and one or more open read spans.
 * Reserve calls hand out spans and Commit calls release them, capped at what was reserved. The
 * producer is told bufferFull and spaceAvailable, and the consumer dataAvailable and drained. A
 * callback that writes or reads again is handled after it returns rather than inside it. A read
 * crossing the wrap end comes from a side copy, and a random test checks order and span integrity
 * against a byte model.
 */
#include "engine/ring_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include "tests/engine/recording_element.h"

namespace engine {
namespace {

using testing::RecordingElement;

// Writes n bytes of value and commits them; false when the reservation was refused.
bool Put(CRingBuffer& buffer, size_t n, uint8_t value) {
  uint8_t* span = buffer.ReserveWrite(n);
  // A refused reservation leaves nothing to commit, so Put returns before touching the buffer.
  if (!span) return false;
  std::memset(span, value, n);
  buffer.CommitWrite(n);
  return true;
}

TEST(RingBuffer, HoldsAtMostItsCapacity) {
  for (size_t capacity : {1u, 2u, 7u, 100u, 4097u}) {
    SCOPED_TRACE(capacity);
    RecordingElement producer, consumer;
    CRingBuffer buffer(capacity, &producer, &consumer);
    EXPECT_EQ(buffer.GetCapacity(), capacity);
    EXPECT_EQ(buffer.GetFree(), capacity);
    EXPECT_EQ(buffer.GetWritable(), capacity);
    // Asking for one byte more than the capacity is refused and counted once as bufferFull. The
    // later refusal into a full buffer counts once more.
    EXPECT_EQ(buffer.ReserveWrite(capacity + 1), nullptr);
    EXPECT_EQ(producer.bufferFull, 1);
    ASSERT_TRUE(Put(buffer, capacity, 1));
    EXPECT_EQ(buffer.GetReadable(), capacity);
    EXPECT_EQ(buffer.GetFree(), 0u);
    EXPECT_EQ(buffer.GetWritable(), 0u);
    EXPECT_EQ(buffer.ReserveWrite(1), nullptr);
    EXPECT_EQ(producer.bufferFull, 2);
    // Filling the buffer in one commit notifies the consumer exactly once.
    EXPECT_EQ(consumer.dataAvailable, 1);
  }
}

TEST(RingBuffer, ASecondWriteReservationIsRefusedQuietly) {
  RecordingElement producer;
  CRingBuffer buffer(100, &producer, nullptr);
  ASSERT_NE(buffer.ReserveWrite(10), nullptr);
  // Only one write reservation may be open at a time. The second is refused without counting as
  // full, and a new one is allowed after CommitWrite.
  EXPECT_EQ(buffer.ReserveWrite(10), nullptr);
  EXPECT_EQ(producer.bufferFull, 0);
  buffer.CommitWrite(10);
  EXPECT_NE(buffer.ReserveWrite(10), nullptr);
}

TEST(RingBuffer, CommitsWithoutAReservationDoNothing) {
  RecordingElement producer, consumer;
  CRingBuffer buffer(100, &producer, &consumer);
  buffer.CommitWrite(10);
  buffer.CommitRead(10);
  EXPECT_EQ(buffer.GetReadable(), 0u);
  EXPECT_EQ(buffer.GetFree(), 100u);
  // With no reservation open, neither commit moves bytes or calls any listener.
  EXPECT_EQ(producer.spaceAvailable + consumer.dataAvailable + consumer.drained, 0);
}

TEST(RingBuffer, CommitsNeverReleaseMoreThanWasReserved) {
  RecordingElement producer, consumer;
  CRingBuffer buffer(100, &producer, &consumer);
  ASSERT_NE(buffer.ReserveWrite(10), nullptr);
  buffer.CommitWrite(50);  // only the 10 reserved bytes become readable
  EXPECT_EQ(buffer.GetReadable(), 10u);
  // After the capped commit there are 10 readable bytes, and this adds 20 for 30. Releasing only
  // the 5 reserved bytes leaves 25 readable and 75 free.
  ASSERT_TRUE(Put(buffer, 20, 2));
  ASSERT_NE(buffer.ReserveRead(5), nullptr);
  buffer.CommitRead(1000);  // only the 5 reserved bytes are released
  EXPECT_EQ(buffer.GetReadable(), 25u);
  EXPECT_EQ(buffer.GetFree(), 100u - 25u);
}

TEST(RingBuffer, EndOfDataTellsDrainedOrDataAvailable) {
  RecordingElement consumer;
  testing::RecordingOwner owner;
  RecordingElement ownedConsumer(&owner);
  CRingBuffer empty(100, nullptr, &ownedConsumer);
  // On an empty buffer, end of data drains at once, and the consumer passes the drain on to its
  // owner.
  empty.SetEndOfData(true);
  EXPECT_EQ(ownedConsumer.drained, 1);
  EXPECT_EQ(owner.Count("drained"), 1);
  EXPECT_TRUE(empty.IsEndOfData());

  CRingBuffer full(100, nullptr, &consumer);
  ASSERT_TRUE(Put(full, 3, 1));
  full.SetEndOfData(true);
  // With 3 unread bytes, end of data sends a second dataAvailable instead of a drain.
  EXPECT_EQ(consumer.dataAvailable, 2);
  EXPECT_EQ(consumer.drained, 0);
  ASSERT_NE(full.ReserveRead(3), nullptr);
  full.CommitRead(3);
  // The drain comes only when the last bytes are released.
  EXPECT_EQ(consumer.drained, 1);

  full.SetEndOfData(false);
  EXPECT_FALSE(full.IsEndOfData());
}

// The consumer has released everything up to the wrap end and the writer has wrapped but not
// written yet: the buffer is empty, so end of data must drain it.
TEST(RingBuffer, EndOfDataDrainsWhenEverythingUpToTheWrapEndIsReleased) {
  RecordingElement consumer;
  // With capacity 10, 8 bytes are written and 6 released, leaving 2 unread at the top. A 4-byte
  // reservation does not fit in the 2 free bytes above them, so it starts at 0. It commits
  // nothing, and releasing the last 2 bytes empties the buffer.
  CRingBuffer buffer(10, nullptr, &consumer);
  ASSERT_TRUE(Put(buffer, 8, 1));
  ASSERT_NE(buffer.ReserveRead(6), nullptr);
  buffer.CommitRead(6);
  ASSERT_NE(buffer.ReserveWrite(4), nullptr);  // wraps: the top holds two unread bytes
  buffer.CommitWrite(0);
  ASSERT_NE(buffer.ReserveRead(2), nullptr);
  buffer.CommitRead(2);
  EXPECT_EQ(buffer.GetReadable(), 0u);
  buffer.SetEndOfData(true);
  EXPECT_EQ(consumer.drained, 1);
  // Free space is back to the full 10, so the unused top past the wrap was counted back as well.
  EXPECT_EQ(buffer.GetFree(), 10u);
}

TEST(RingBuffer, AWriteDuringDeliveryIsFoldedNotRecursive) {
  RecordingElement consumer;
  CRingBuffer buffer(100, nullptr, &consumer);
  int depth = 0, deepest = 0, extraWrites = 2;
  // The consumer writes again from inside its own callback, twice. Those commits are delivered
  // after the callback returns, so depth stays 1, yet all three writes reach the consumer.
  consumer.onDataAvailable = [&] {
    ++depth;
    deepest = std::max(deepest, depth);
    if (extraWrites-- > 0) Put(buffer, 1, 9);
    --depth;
  };
  ASSERT_TRUE(Put(buffer, 1, 9));
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(consumer.dataAvailable, 3);
  EXPECT_EQ(buffer.GetReadable(), 3u);
}

TEST(RingBuffer, AReadDuringDeliveryIsFoldedNotRecursive) {
  RecordingElement producer;
  CRingBuffer buffer(100, &producer, nullptr);
  ASSERT_TRUE(Put(buffer, 10, 1));
  int depth = 0, deepest = 0;
  // Each release inside the callback is deferred the same way. The test's one release and nine
  // nested ones give ten calls without recursion.
  producer.onSpaceAvailable = [&] {
    ++depth;
    deepest = std::max(deepest, depth);
    if (buffer.ReserveRead(1)) buffer.CommitRead(1);
    --depth;
  };
  ASSERT_NE(buffer.ReserveRead(1), nullptr);
  buffer.CommitRead(1);
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(producer.spaceAvailable, 10);
  EXPECT_EQ(buffer.GetReadable(), 0u);
}

TEST(RingBuffer, AWrappingReadComesInOrderFromTheSideBuffer) {
  CRingBuffer buffer(10, nullptr, nullptr);
  // The buffer holds 8 'a's; releasing 6 leaves "aa" at offsets 6–7, and "BCDE" then wraps to
  // offset 0.
  ASSERT_TRUE(Put(buffer, 8, 'a'));
  ASSERT_NE(buffer.ReserveRead(6), nullptr);
  buffer.CommitRead(6);
  uint8_t* head = buffer.ReserveWrite(4);  // wraps to the start of the area
  ASSERT_NE(head, nullptr);
  std::memcpy(head, "BCDE", 4);
  buffer.CommitWrite(4);
  EXPECT_EQ(buffer.GetReadable(), 6u);
  // Only 2 bytes lie before the wrap end, so a 4-byte read must be assembled elsewhere.
  EXPECT_EQ(buffer.GetContiguousReadable(), 2u);
  uint8_t* span = buffer.ReserveRead(4);
  ASSERT_NE(span, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(span), 4), "aaBC");
  EXPECT_NE(span, head - 2);  // a copy, not the area
  buffer.CommitRead(4);
  span = buffer.ReserveRead(2);
  ASSERT_NE(span, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(span), 2), "DE");
  // The remaining "DE" lies contiguously, so it is returned in place at offset 2 of the area.
  EXPECT_EQ(span, head + 2);
}

TEST(RingBuffer, CancelReadGivesTheSpanBack) {
  CRingBuffer buffer(20, nullptr, nullptr);
  ASSERT_TRUE(Put(buffer, 10, 1));
  ASSERT_NE(buffer.ReserveRead(4), nullptr);
  EXPECT_EQ(buffer.GetReadable(), 6u);
  // Cancelling returns the 4 bytes to readable and closes the read. The later commit releases
  // nothing, and free stays 10.
  buffer.CancelRead();
  EXPECT_EQ(buffer.GetReadable(), 10u);
  buffer.CommitRead(4);  // no read is open any more
  EXPECT_EQ(buffer.GetFree(), 10u);
}

TEST(RingBuffer, ResetEmptiesTheBuffer) {
  RecordingElement consumer;
  CRingBuffer buffer(20, nullptr, &consumer);
  ASSERT_TRUE(Put(buffer, 10, 1));
  ASSERT_NE(buffer.ReserveRead(4), nullptr);
  ASSERT_NE(buffer.ReserveWrite(3), nullptr);
  buffer.SetEndOfData(true);
  // Reset drops the data, the end-of-data flag and both open reservations. After it, the whole
  // capacity can be written in one go.
  buffer.Reset();
  EXPECT_EQ(buffer.GetReadable(), 0u);
  EXPECT_EQ(buffer.GetFree(), 20u);
  EXPECT_FALSE(buffer.IsEndOfData());
  buffer.CommitWrite(3);  // the reservation ended with the reset
  EXPECT_EQ(buffer.GetReadable(), 0u);
  EXPECT_TRUE(Put(buffer, 20, 1));
}

TEST(RingBuffer, AFailedAllocationRefusesEverything) {
  RecordingElement producer;
  // A SIZE_MAX capacity cannot be allocated, so the buffer behaves as if it had capacity 0. Even a
  // zero-byte read is refused.
  CRingBuffer buffer(SIZE_MAX, &producer, nullptr);
  EXPECT_EQ(buffer.GetCapacity(), 0u);
  EXPECT_EQ(buffer.ReserveWrite(1), nullptr);
  EXPECT_EQ(producer.bufferFull, 1);
  EXPECT_EQ(buffer.ReserveRead(0), nullptr);
  EXPECT_EQ(buffer.GetFree(), 0u);
  EXPECT_EQ(buffer.GetWritable(), 0u);
  EXPECT_EQ(buffer.GetContiguousWritable(), 0u);
  EXPECT_EQ(buffer.GetReadable(), 0u);
}

TEST(RingBuffer, DetachedListenersAreNotCalled) {
  RecordingElement producer, consumer;
  CRingBuffer buffer(20, &producer, &consumer);
  // After DetachListeners, writes, releases and end of data reach neither listener.
  buffer.DetachListeners();
  ASSERT_TRUE(Put(buffer, 10, 1));
  ASSERT_NE(buffer.ReserveRead(10), nullptr);
  buffer.CommitRead(10);
  buffer.SetEndOfData(true);
  EXPECT_EQ(producer.spaceAvailable + consumer.dataAvailable + consumer.drained, 0);
}

// A consumer that keeps several read spans open, as the renderer does with the device's
// buffers, against a model of the byte stream: every byte arrives once and in order, and no
// byte of an open in-place span is overwritten before it is released.
TEST(RingBuffer, RandomTrafficAgainstAModel) {
  for (size_t capacity : {1u, 2u, 3u, 17u, 255u, 1001u, 4099u}) {
    SCOPED_TRACE(capacity);
    std::mt19937 random(static_cast<unsigned>(capacity));
    CRingBuffer buffer(capacity, nullptr, nullptr);
    uint8_t nextWritten = 0, nextRead = 0;
    std::deque<std::vector<uint8_t>> openSpans;  // what each open in-place span held
    std::deque<uint8_t*> openPointers;
    size_t written = 0, released = 0;
    for (int step = 0; step < 20000; ++step) {
      // Request sizes run from 0 up to two thirds of the capacity, with a limit of at least 1.
      // Each step writes, opens a read span (up to four open), or releases the oldest span.
      size_t limit = std::max<size_t>(1, capacity * 2 / 3);
      size_t n = std::uniform_int_distribution<size_t>(0, limit)(random);
      switch (random() % 3) {
        case 0: {
          // Idle means no open read spans and every written byte released, so the buffer is empty.
          bool idle = openSpans.empty() && written == released;
          uint8_t* span = buffer.ReserveWrite(n);
          // An empty buffer takes any reservation up to its capacity.
          ASSERT_TRUE(span || !idle || n > capacity);
          if (!span) break;
          // Committing a random prefix of 0 to n bytes exercises partial commits. Bytes are
          // numbered modulo 256 so reads can check the order.
          size_t keep = n ? random() % (n + 1) : 0;
          for (size_t i = 0; i < keep; ++i) span[i] = nextWritten++;
          buffer.CommitWrite(keep);
          written += keep;
          break;
        }
        case 1: {
          if (openSpans.size() >= 4) break;
          size_t readable = buffer.GetReadable();
          // Half the time the read stays within the contiguous part and gets an in-place span.
          // Otherwise it may cross the wrap end.
          if (random() % 2) n = std::min(n, buffer.GetContiguousReadable());
          uint8_t* span = buffer.ReserveRead(n);
          // A read must succeed exactly when n bytes are readable.
          ASSERT_EQ(span != nullptr, n <= readable);
          if (!span) break;
          for (size_t i = 0; i < n; ++i) ASSERT_EQ(span[i], static_cast<uint8_t>(nextRead + i));
          nextRead = static_cast<uint8_t>(nextRead + n);
          openSpans.emplace_back(span, span + n);
          openPointers.push_back(span);
          break;
        }
        default: {
          if (openSpans.empty()) break;
          // The oldest span must still hold its bytes when it is released.
          const std::vector<uint8_t>& oldest = openSpans.front();
          if (!oldest.empty()) {
            ASSERT_EQ(0, std::memcmp(openPointers.front(), oldest.data(), oldest.size()));
          }
          // Spans are released oldest first, each by its own size, so releases follow the order in
          // which reads were reserved.
          buffer.CommitRead(oldest.size());
          released += oldest.size();
          openSpans.pop_front();
          openPointers.pop_front();
          break;
        }
      }
      // Bytes written but not yet released never exceed the capacity. Free plus readable never
      // exceeds it either, since bytes in open read spans count in neither.
      ASSERT_LE(written - released, capacity);
      ASSERT_LE(buffer.GetFree() + buffer.GetReadable(), capacity);
    }
    // Writing more than the capacity proves the area was reused across the wrap end.
    EXPECT_GT(written, capacity);
  }
}

}  // namespace
}  // namespace engine
