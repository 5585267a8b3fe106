// A producer and a consumer on two threads, each waking the other only through the buffer's
// notifications.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <vector>

#include "engine/ring_buffer.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "support/file_bytes.h"
#include "tests/engine/file_fixtures.h"
#include "tests/engine/recording_element.h"

namespace engine {
namespace {

using testing::RecordingElement;

// Producer and consumer listeners that wake their threads.
struct Sides {
  Sides() {
    producer.onSpaceAvailable = [this] { spaceEvent.Set(); };
    consumer.onDataAvailable = [this] { dataEvent.Set(); };
    consumer.onDrained = [this] { dataEvent.Set(); };
  }
  RecordingElement producer, consumer;
  platform::Event spaceEvent{false, false};
  platform::Event dataEvent{false, false};
};

constexpr int64_t kStuckMs = 10000;

// Moves `total` bytes from produce() to consume() on two threads with reservations of the
// given sizes (cycled), each side limited to what is contiguous. False when a side got stuck.
template <class Produce, class Consume>
bool Transfer(size_t ringSize, size_t total, const std::vector<size_t>& writeSizes,
              const std::vector<size_t>& readSizes, Produce produce, Consume consume) {
  Sides sides;
  CRingBuffer ring(ringSize, &sides.producer, &sides.consumer);
  std::atomic<bool> stuck{false};
  platform::Thread producerThread;
  producerThread.Start([&] {
    size_t sent = 0;
    for (size_t i = 0; sent < total && !stuck; ++i) {
      size_t n = std::min({writeSizes[i % writeSizes.size()], total - sent, ring.GetContiguousWritable()});
      uint8_t* span = n ? ring.ReserveWrite(n) : nullptr;
      if (!span) {
        if (sides.spaceEvent.Wait(kStuckMs) != platform::WaitResult::Signaled) stuck = true;
        continue;
      }
      produce(span, n, sent);
      ring.CommitWrite(n);
      sent += n;
    }
    ring.SetEndOfData(true);
  });
  size_t received = 0;
  for (size_t i = 0; !stuck;) {
    size_t n = std::min(readSizes[i % readSizes.size()], ring.GetContiguousReadable());
    uint8_t* span = n ? ring.ReserveRead(n) : nullptr;
    if (!span) {
      if (ring.IsEndOfData() && ring.GetReadable() == 0) break;
      if (sides.dataEvent.Wait(kStuckMs) != platform::WaitResult::Signaled) stuck = true;
      continue;
    }
    if (!consume(span, n, received)) {
      stuck = true;
      break;
    }
    received += n;
    ring.CommitRead(n);
    ++i;
  }
  producerThread.Join(platform::kInfinite);
  return !stuck && received == total;
}

TEST(RingBufferThreads, FileToFileWithOddSizes) {
  testing::TempFolder folder("ring_threads");
  for (size_t ring : {3u, 1001u, 65537u}) {
    // Several MB only where the ring is not tiny: a 3-byte ring hands over a byte or two a time.
    size_t large = ring > 3 ? 2 * 1024 * 1024 + 77 : 3001;
    for (size_t size : {size_t{0}, size_t{1}, ring - 1, ring, ring + 1, large}) {
      SCOPED_TRACE(::testing::Message() << "ring " << ring << " file " << size);
      auto data = testing::RandomBytes(size, static_cast<unsigned>(size + ring));
      testsupport::WriteFileBytes(folder.File("in"), data);
      FILE* in = std::fopen(folder.File("in").c_str(), "rb");
      FILE* out = std::fopen(folder.File("out").c_str(), "wb");
      ASSERT_TRUE(in && out);
      bool ok = Transfer(
          ring, size, {7, 333, 4097, 1}, {5, 1023, 64 * 1024 + 3},
          [&](uint8_t* span, size_t n, size_t) { ASSERT_EQ(std::fread(span, 1, n, in), n); },
          [&](const uint8_t* span, size_t n, size_t) { return std::fwrite(span, 1, n, out) == n; });
      std::fclose(in);
      std::fclose(out);
      EXPECT_TRUE(ok);
      EXPECT_TRUE(testing::ReadFile(folder.File("out")) == data);
    }
  }
}

// A long run of pseudo-random reservation sizes: every byte arrives once, in order.
TEST(RingBufferThreads, StressWithoutLoss) {
  std::mt19937 random(42);
  std::vector<size_t> writeSizes(101), readSizes(97);
  for (auto& n : writeSizes) n = 1 + random() % 6000;
  for (auto& n : readSizes) n = 1 + random() % 5000;
  const size_t total = 24 * 1024 * 1024;
  auto byteAt = [](size_t i) { return static_cast<uint8_t>((i * 2654435761u) >> 13); };
  bool ok = Transfer(
      4099, total, writeSizes, readSizes,
      [&](uint8_t* span, size_t n, size_t at) {
        for (size_t i = 0; i < n; ++i) span[i] = byteAt(at + i);
      },
      [&](const uint8_t* span, size_t n, size_t at) {
        for (size_t i = 0; i < n; ++i) {
          if (span[i] != byteAt(at + i)) return false;
        }
        return true;
      });
  EXPECT_TRUE(ok);
}

}  // namespace
}  // namespace engine
