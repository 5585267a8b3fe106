/*
 * Tests CBlockQueue, a byte queue built from linked blocks that allows one open write reservation
 * and several read reservations held at once. The tests check its byte accounting, its order
 * across block boundaries and its notifications to producer and consumer. Put, Block and Read wrap
 * the reserve and commit calls. RecordingElement producer and consumer count bufferFull,
 * spaceAvailable, dataAvailable and drained. The last test runs random traffic against a deque
 * holding the expected bytes.
 */
#include "engine/block_queue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <random>
#include <string>

#include "tests/engine/recording_element.h"

namespace engine {
namespace {

using testing::RecordingElement;

// Returns false when the reservation is refused. Otherwise it commits the whole string.
bool Put(CBlockQueue& queue, const std::string& bytes) {
  uint8_t* span = queue.ReserveWrite(bytes.size());
  if (!span) return false;
  std::memcpy(span, bytes.data(), bytes.size());
  queue.CommitWrite(bytes.size());
  return true;
}

// The length is set after the copy, so the block holds exactly the string's bytes.
std::shared_ptr<CQueueBlock> Block(const std::string& bytes) {
  auto block = CQueueBlock::New(bytes.size());
  std::memcpy(block->GetData(), bytes.data(), bytes.size());
  block->SetLength(bytes.size());
  return block;
}

// A refused reservation gives the marker "<refused>", so each check compares a single string.
std::string Read(CBlockQueue& queue, size_t n) {
  uint8_t* span = queue.ReserveRead(n);
  if (!span) return "<refused>";
  std::string text(reinterpret_cast<char*>(span), n);
  queue.CommitRead(n);
  return text;
}

TEST(BlockQueue, AcceptsWritesWhileTheyFitSizePlusTwo) {
  RecordingElement producer, consumer;
  CBlockQueue queue(10, &producer, &consumer);
  // Free space is the size plus two: 10 gives 12.
  EXPECT_EQ(queue.GetFree(), 12u);
  EXPECT_TRUE(Put(queue, "12345"));
  EXPECT_TRUE(Put(queue, "1234567"));  // exactly size + 2
  EXPECT_EQ(producer.bufferFull, 1);   // told at the commit that filled it
  // A reservation refused because the queue is full tells the producer again, so bufferFull rises
  // from 1 to 2.
  EXPECT_EQ(queue.ReserveWrite(1), nullptr);
  EXPECT_EQ(producer.bufferFull, 2);
  EXPECT_EQ(queue.GetReadable(), 12u);
  EXPECT_EQ(queue.GetWritable(), 0u);
  EXPECT_EQ(consumer.dataAvailable, 2);
}

// A refusal because a write is already open is not a full queue, so bufferFull stays at 0.
TEST(BlockQueue, ASecondWriteReservationIsRefusedQuietly) {
  RecordingElement producer;
  CBlockQueue queue(100, &producer, nullptr);
  ASSERT_NE(queue.ReserveWrite(4), nullptr);
  EXPECT_EQ(queue.ReserveWrite(4), nullptr);
  EXPECT_EQ(producer.bufferFull, 0);
}

TEST(BlockQueue, AReadAcrossThreeBlocksComesInOrder) {
  CBlockQueue queue(100, nullptr, nullptr);
  Put(queue, "abc");
  queue.AppendBlock(Block("defg"));
  Put(queue, "hi");
  Put(queue, "jklm");
  // Only the first block's 3 bytes are contiguous, even though 13 bytes are readable.
  EXPECT_EQ(queue.GetContiguousReadable(), 3u);
  EXPECT_EQ(Read(queue, 2), "ab");
  EXPECT_EQ(Read(queue, 8), "cdefghij");  // tail of one, a whole one, head of a third
  EXPECT_EQ(Read(queue, 3), "klm");
  EXPECT_EQ(queue.GetReadable(), 0u);
  // With every byte read, free space is back to 100 + 2.
  EXPECT_EQ(queue.GetFree(), 102u);
  EXPECT_EQ(queue.GetLargestBlock(), 4u);
}

TEST(BlockQueue, SpansAcrossBlocksHeldTogetherKeepTheirOwnBytes) {
  // An output holds several spans at once (one per device buffer) and releases them in order.
  CBlockQueue queue(100, nullptr, nullptr);
  for (const char* piece : {"ab", "cdef", "gh", "ijkl", "mn"}) ASSERT_TRUE(Put(queue, piece));
  // Each pointer must keep its bytes while the later ones are reserved, even when a span joins two
  // blocks.
  uint8_t* first = queue.ReserveRead(4);   // "ab" + "cd"
  uint8_t* second = queue.ReserveRead(4);  // "ef" + "gh"
  uint8_t* third = queue.ReserveRead(4);   // "ijkl", inside one block
  ASSERT_TRUE(first && second && third);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(first), 4), "abcd");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(second), 4), "efgh");
  // A fourth that is cancelled again leaves the others as they were.
  uint8_t* cancelled = queue.ReserveRead(2);
  ASSERT_NE(cancelled, nullptr);
  // The cancel drops only the newest reservation. The three earlier ones are then committed in the
  // order they were taken, 4 bytes each.
  queue.CancelRead();
  queue.CommitRead(4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(second), 4), "efgh");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(third), 4), "ijkl");
  queue.CommitRead(4);
  queue.CommitRead(4);
  EXPECT_EQ(Read(queue, 2), "mn");
}

TEST(BlockQueue, ReadsNeedUnreservedBytes) {
  CBlockQueue queue(100, nullptr, nullptr);
  Put(queue, "abcdef");
  // 7 bytes are more than the 6 written, so the read is refused.
  EXPECT_EQ(Read(queue, 7), "<refused>");
  ASSERT_NE(queue.ReserveRead(4), nullptr);
  // Reserved bytes stop counting as readable: 6 - 4 = 2.
  EXPECT_EQ(queue.GetReadable(), 2u);
  queue.CancelRead();
  EXPECT_EQ(queue.GetReadable(), 6u);
  EXPECT_EQ(Read(queue, 6), "abcdef");
}

TEST(BlockQueue, CommitsReleaseWholeBlocksOrMoveWithinTheHead) {
  RecordingElement producer;
  CBlockQueue queue(100, &producer, nullptr);
  Put(queue, "abcd");
  Put(queue, "efgh");
  ASSERT_NE(queue.ReserveRead(6), nullptr);
  queue.CommitRead(2);  // partial: stays in the head block
  // Eight bytes were written and 2 committed, so 6 remain, leaving 102 - 6 free. The producer is
  // told once.
  EXPECT_EQ(queue.GetFree(), 102u - 6u);
  EXPECT_EQ(producer.spaceAvailable, 1);
  ASSERT_NE(queue.ReserveRead(1), nullptr);
  // The commit is clamped to the 5 bytes reserved (6 - 2 + 1), which leaves only "h".
  queue.CommitRead(100);  // at most what is reserved: the rest of the six and the one
  EXPECT_EQ(queue.GetFree(), 102u - 1u);
  EXPECT_EQ(Read(queue, 1), "h");
  queue.CommitRead(1);  // no read open
  EXPECT_EQ(queue.GetFree(), 102u);
}

TEST(BlockQueue, TakeBlockHandsOutWholeBlocks) {
  RecordingElement producer, consumer;
  CBlockQueue queue(100, &producer, &consumer);
  // An empty take returns null but still gives the producer a spaceAvailable.
  EXPECT_EQ(queue.TakeBlock(), nullptr);
  EXPECT_EQ(producer.spaceAvailable, 1);  // told even when nothing was taken
  EXPECT_EQ(consumer.drained, 0);

  queue.AppendBlock(Block("one"));
  queue.AppendBlock(Block("two!"));
  auto block = queue.TakeBlock();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block->GetData()), block->GetLength()), "one");
  EXPECT_FALSE(block->IsEndOfStream());
  // End of data with a block still queued does not drain. Taking the last block marks it as end of
  // stream and drains. A further empty take drains a second time.
  queue.SetEndOfData(true);
  EXPECT_EQ(consumer.drained, 0);
  block = queue.TakeBlock();
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(block->IsEndOfStream());
  EXPECT_EQ(consumer.drained, 1);
  EXPECT_EQ(queue.TakeBlock(), nullptr);
  EXPECT_EQ(consumer.drained, 2);

  // A TakeBlock from inside the producer's notification of another one takes nothing.
  queue.Reset();
  queue.AppendBlock(Block("a"));
  queue.AppendBlock(Block("b"));
  std::shared_ptr<CQueueBlock> nested = Block("x");
  // The nested take returns null, so exactly one of the two blocks leaves, and 1 byte ("b") stays
  // readable.
  producer.onSpaceAvailable = [&] { nested = queue.TakeBlock(); };
  EXPECT_NE(queue.TakeBlock(), nullptr);
  EXPECT_EQ(nested, nullptr);
  EXPECT_EQ(queue.GetReadable(), 1u);
}

TEST(BlockQueue, EndOfDataTellsDataAvailableOrDrained) {
  RecordingElement consumer;
  CBlockQueue queue(100, nullptr, &consumer);
  // With nothing queued, end of data drains immediately.
  queue.SetEndOfData(true);
  EXPECT_EQ(consumer.drained, 1);
  queue.Reset();
  Put(queue, "abc");
  ASSERT_NE(queue.ReserveRead(3), nullptr);
  queue.SetEndOfData(true);  // everything left is reserved: the commit drains it
  EXPECT_EQ(consumer.drained, 1);
  // The 1 here comes from the Put. End of data adds no dataAvailable while every byte is reserved.
  EXPECT_EQ(consumer.dataAvailable, 1);
  queue.CommitRead(3);
  EXPECT_EQ(consumer.drained, 2);
  queue.Reset();
  Put(queue, "abc");
  queue.SetEndOfData(true);
  // The count reaches 3: one from each Put and one from end of data with unreserved bytes left.
  EXPECT_EQ(consumer.dataAvailable, 3);
}

TEST(BlockQueue, EmptyBlocksDoNotHideTheData) {
  RecordingElement consumer;
  CBlockQueue queue(100, nullptr, &consumer);
  queue.AppendBlock(CQueueBlock::New(0));
  // Even a zero-length block tells the consumer there is data.
  EXPECT_EQ(consumer.dataAvailable, 1);
  queue.AppendBlock(Block("xy"));
  // The empty block is skipped, so the 2 bytes of "xy" count as contiguous.
  EXPECT_EQ(queue.GetContiguousReadable(), 2u);
  EXPECT_EQ(Read(queue, 2), "xy");
  ASSERT_NE(queue.ReserveWrite(5), nullptr);
  queue.CommitWrite(0);  // nothing written: nothing linked, nobody told
  EXPECT_EQ(consumer.dataAvailable, 2);
}

TEST(BlockQueue, ResetEndsAnOpenWrite) {
  CBlockQueue queue(100, nullptr, nullptr);
  uint8_t* span = queue.ReserveWrite(5);
  ASSERT_NE(span, nullptr);
  // Reset is called while the write is still open.
  queue.Reset();
  // The writer (a socket on its own thread) may still be filling the span: it stays its own.
  std::memset(span, 7, 5);
  EXPECT_EQ(queue.ReserveWrite(5), nullptr) << "one writer at a time, until the commit";
  // A commit after the reset adds nothing to the data. The next Put is accepted again.
  queue.CommitWrite(5);
  EXPECT_EQ(queue.GetReadable(), 0u);
  EXPECT_TRUE(Put(queue, "ok"));
}

// Random writes, appends, reads, cancels and takes against a model of the byte stream.
TEST(BlockQueue, RandomTrafficAgainstAModel) {
  // A fixed seed keeps the 20000 steps the same on every run.
  std::mt19937 random(5);
  CBlockQueue queue(300, nullptr, nullptr);
  std::deque<uint8_t> model;
  uint8_t next = 0;
  for (int step = 0; step < 20000; ++step) {
    size_t n = random() % 120;
    switch (random() % 4) {
      case 0: {
        uint8_t* span = queue.ReserveWrite(n);
        // Reads are always committed or cancelled within their step, so model.size() is the whole
        // stored amount. A write fits only when that amount plus n stays within 300 + 2.
        ASSERT_EQ(span != nullptr, model.size() + n <= 302);
        if (!span) break;
        // Only a random prefix of 0 to n bytes is committed, so partly filled reservations are
        // covered.
        size_t keep = random() % (n + 1);
        for (size_t i = 0; i < keep; ++i) model.push_back(span[i] = next++);
        queue.CommitWrite(keep);
        break;
      }
      case 1: {
        // Appends are kept within the same 302-byte limit.
        if (model.size() + n > 302) break;
        auto block = CQueueBlock::New(n);
        for (size_t i = 0; i < n; ++i) model.push_back(block->GetData()[i] = next++);
        block->SetLength(n);
        queue.AppendBlock(block);
        break;
      }
      default: {
        uint8_t* span = queue.ReserveRead(n);
        // A read needs n bytes stored and a non-empty queue. A zero-byte read on an empty queue is
        // refused.
        ASSERT_EQ(span != nullptr, n <= model.size() && !model.empty());
        if (!span) break;
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(span[i], model[i]);
        // One read in five is cancelled, and its bytes must still come first in the next read.
        if (random() % 5 == 0) {
          queue.CancelRead();
          break;
        }
        queue.CommitRead(n);
        model.erase(model.begin(), model.begin() + static_cast<ptrdiff_t>(n));
        break;
      }
    }
    // After every step, the readable count matches the model exactly.
    ASSERT_EQ(queue.GetReadable(), model.size());
  }
}

}  // namespace
}  // namespace engine
