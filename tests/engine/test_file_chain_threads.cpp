// The file source and file sink with the other side of the buffer on its own thread, as the
// decode thread and the wave callback thread run them: the pump of each element then runs on
// that thread, racing the owner's Prepare.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/ring_buffer.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "support/file_bytes.h"
#include "tests/engine/file_fixtures.h"
#include "tests/engine/recording_element.h"

namespace engine {
namespace {

using testing::RecordingElement;
using testing::RecordingOwner;

// Longest wait for a wakeup before a thread sets stuck and leaves its loop, so a lost wakeup fails
// the test instead of hanging it.
constexpr int64_t kStuckMs = 10000;

TEST(FileChainThreads, SourceFeedsAConsumerThread) {
  testing::TempFolder folder("chain_threads_source");
  // A 7-byte ring is smaller than most requested spans, and the two larger rings are odd sizes, so
  // spans wrap at uneven points; the 7-byte round moves 20000 bytes and the others 3 MiB plus 17,
  // seeded by ring size so each round's data differs.
  for (size_t ringSize : {7u, 4099u, 65537u}) {
    SCOPED_TRACE(ringSize);
    auto data = testing::RandomBytes(ringSize > 7 ? 3 * 1024 * 1024 + 17 : 20000, static_cast<unsigned>(ringSize));
    testsupport::WriteFileBytes(folder.File("in"), data);
    RecordingOwner owner;
    RecordingElement consumer;
    platform::Event wake(false, false);
    // Both new data and the drain wake the reader, since either can end its wait.
    consumer.onDataAvailable = [&] { wake.Set(); };
    consumer.onDrained = [&] { wake.Set(); };
    testing::WholeFileSource source(&owner);
    CRingBuffer ring(ringSize, &source, &consumer);
    testing::Disconnect disconnect{&source};
    source.ConnectOutput(&ring);
    // The file must be open before Start pumps it into the ring.
    ASSERT_EQ(source.Open(folder.File("in"), 0), 0);

    std::vector<uint8_t> received;
    std::atomic<bool> stuck{false};
    platform::Thread reader;
    reader.Start([&] {
      const size_t sizes[] = {1, 333, 4097, 65536 + 5};
      for (size_t i = 0; !stuck; ++i) {
        // Capping at the contiguous readable count keeps a span from crossing the ring's wrap
        // point; with a 7-byte ring the 4097 and 65541 requests shrink to at most 7.
        size_t n = std::min(sizes[i % 4], ring.GetContiguousReadable());
        uint8_t* span = n ? ring.ReserveRead(n) : nullptr;
        if (!span) {
          // Leave only when end of data is set and the ring is empty; otherwise wait for more data
          // or the drain.
          if (ring.IsEndOfData() && ring.GetReadable() == 0) break;
          if (wake.Wait(kStuckMs) != platform::WaitResult::Signaled) stuck = true;
          continue;
        }
        received.insert(received.end(), span, span + n);
        ring.CommitRead(n);  // runs the source's pump on this thread
      }
    });
    // Start runs while the reader is already consuming, so the pump runs on both threads.
    ASSERT_EQ(source.Start(), 0);
    // The infinite join relies on the reader ending either at end of data or through the stuck
    // flag.
    reader.Join(platform::kInfinite);
    EXPECT_FALSE(stuck);
    EXPECT_TRUE(received == data);
    // The consumer must see the drain exactly once, not once per thread.
    EXPECT_EQ(consumer.drained, 1);
  }
}

TEST(FileChainThreads, SinkDrainsAProducerThread) {
  testing::TempFolder folder("chain_threads_sink");
  for (size_t ringSize : {7u, 4099u, 65537u}) {
    SCOPED_TRACE(ringSize);
    // The seed is one more than the source test's, so this data differs from it.
    auto data = testing::RandomBytes(ringSize > 7 ? 3 * 1024 * 1024 + 17 : 20000, static_cast<unsigned>(ringSize) + 1);
    RecordingOwner owner;
    RecordingElement producer;
    platform::Event wake(false, false);
    // Only space events wake the writer; end of data is set by the writer itself.
    producer.onSpaceAvailable = [&] { wake.Set(); };
    testing::PlainFileSink sink(&owner);
    CRingBuffer ring(ringSize, &producer, &sink);
    testing::Disconnect disconnect{&sink};
    sink.ConnectInput(&ring);
    ASSERT_EQ(sink.Open(folder.File("out")), 0);

    std::atomic<bool> stuck{false};
    platform::Thread writer;
    writer.Start([&] {
      const size_t sizes[] = {5, 1023, 7000, 65536 + 3};
      size_t sent = 0;
      for (size_t i = 0; sent < data.size() && !stuck; ++i) {
        // The span is the smallest of the cycled size, the bytes still unsent and the contiguous
        // writable space, so it never passes the data's end or the ring's wrap.
        size_t n = std::min({sizes[i % 4], data.size() - sent, ring.GetContiguousWritable()});
        uint8_t* span = n ? ring.ReserveWrite(n) : nullptr;
        if (!span) {
          if (wake.Wait(kStuckMs) != platform::WaitResult::Signaled) stuck = true;
          continue;
        }
        std::memcpy(span, data.data() + sent, n);
        ring.CommitWrite(n);  // runs the sink's drain on this thread once it is prepared
        sent += n;
      }
      // End of data is set only after the last commit, so the sink sees every byte before it
      // drains.
      ring.SetEndOfData(true);
    });
    ASSERT_EQ(sink.Prepare(), 0);  // races the writer's first commits
    writer.Join(platform::kInfinite);
    EXPECT_FALSE(stuck);
    // The position counts every byte the sink wrote, 3 MiB plus 17 in the larger rounds.
    EXPECT_EQ(sink.GetPosition(), data.size());
    // Closed before the file is read back so its contents are complete.
    sink.Close();
    EXPECT_TRUE(testing::ReadFile(folder.File("out")) == data);
    // The owner must see exactly one drain.
    EXPECT_EQ(owner.Count("drained"), 1);
  }
}

}  // namespace
}  // namespace engine
