// Filters and their pin tables, the stream adapter's re-chunking and numbering, and chain filters.
#include <gtest/gtest.h>

#include <vector>

#include "engine/chain_filter.h"
#include "engine/stream_adapter.h"
#include "tests/support/scripted_source.h"

namespace engine {
namespace {

// A stream adapter over its input 0 whose chunks have a fixed expected size.
class TestAdapter : public CStreamAdapter {
 public:
  // The zero-fill choice goes to the base; the chunk size is fixed here.
  TestAdapter(bool zeroFill, uint32_t chunkSize) : CStreamAdapter(zeroFill), m_chunkSize(chunkSize) {}
  uint32_t ChunkSize() override { return m_chunkSize; }
  // Ignores the requested pin and always pulls from input 0.
  QVfiltErr PullChunk(uint32_t, CMediaBuffer** buffer) override { return PullFromPin(0, buffer); }

 private:
  uint32_t m_chunkSize;
};

// Bytes from, from + 1, and so on, wrapping past 255.
std::vector<uint8_t> Ramp(uint8_t from, size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(from + i);
  return v;
}

TEST(FilterPins, ConnectGrowsTheTableAndPullFromPinChecksIt) {
  ScriptedSource src(std::vector<std::vector<uint8_t>>{{1}});
  TestAdapter f(false, 1);
  EXPECT_EQ(f.GetPinCount(), 0u);
  // Connecting pin 3 grows the table to four entries, pins 0 to 2 left empty.
  ASSERT_EQ(f.Connect(3, &src, 5), QVFILT_OK);
  EXPECT_EQ(f.GetPinCount(), 4u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(f.GetInputFilter(i), nullptr);
  EXPECT_EQ(f.GetInputFilter(3), &src);
  EXPECT_EQ(f.GetInputPin(3), 5u);
  CMediaBuffer* b = nullptr;
  // Pin 4 is past the table's end.
  EXPECT_EQ(f.PullFromPin(4, &b), QVFILT_WRONG_STATE);
  EXPECT_EQ(f.PullFromPin(0, &b), QVFILT_WRONG_STATE);  // an empty entry is refused, not followed
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(f.PullFromPin(3, &b), QVFILT_OK);
  CMediaBuffer::Release(b);
  // Reconnecting a lower pin keeps the table's size.
  ASSERT_EQ(f.Connect(1, &src, 0), QVFILT_OK);
  EXPECT_EQ(f.GetPinCount(), 4u);
  EXPECT_EQ(f.GetInputFilter(3), &src);
}

TEST(FilterPins, PullOutputKeepsTheAttributesOfTheLastBuffer) {
  ScriptedSource::Packet p;
  p.bytes = {1, 2};
  p.sequence = 41;
  p.timed = true;
  p.start = CRationalTime(48000, 960);
  ScriptedSource src(std::vector<ScriptedSource::Packet>{p});
  // Pulling keeps a copy of the last buffer's attributes.
  CMediaBuffer* b = nullptr;
  ASSERT_EQ(src.PullOutput(0, &b), QVFILT_OK);
  ASSERT_NE(src.GetKeptAttributes(), nullptr);
  EXPECT_EQ(src.GetKeptAttributes()->GetSequenceNumber(), 41u);
  EXPECT_TRUE(src.GetKeptAttributes()->IsStartTimeValid());
  EXPECT_EQ(src.GetKeptAttributes()->GetStartTime().count, 960);
  EXPECT_EQ(src.GetKeptAttributes()->GetLength(), 0u);  // attributes only
  CMediaBuffer::Release(b);
}

TEST(FilterStreamAdapter, FillsFromChunksAndKeepsTheRest) {
  ScriptedSource::Packet a, b;
  a.bytes = Ramp(0, 64);
  a.sequence = 0;
  a.timed = true;
  a.start = CRationalTime(1000, 0);
  b.bytes = Ramp(64, 64);
  b.sequence = 1;
  b.timed = true;
  b.start = CRationalTime(1000, 64);
  b.end = true;
  // Two 64-byte chunks timed at 0 and 64 on a rate of 1000, the second marked end.
  ScriptedSource src(std::vector<ScriptedSource::Packet>{a, b});
  TestAdapter adapter(false, 64);
  adapter.Connect(0, &src, 0);

  CMediaBuffer* out = CMediaBuffer::New(100);
  CMediaBuffer* passed = out;
  // A caller-supplied buffer is filled in place and returned as the same pointer: 64 bytes of the
  // first chunk and 36 of the second give bytes 0 to 99.
  ASSERT_EQ(adapter.PullOutput(0, &passed), QVFILT_OK);
  ASSERT_EQ(passed, out);
  EXPECT_EQ(std::vector<uint8_t>(out->GetData(), out->GetData() + out->GetLength()), Ramp(0, 100));
  // Not the end yet, since 28 bytes of the last chunk are still held.
  EXPECT_FALSE(out->IsEndOfStream());
  // Numbered after the first chunk it holds.
  EXPECT_EQ(out->GetSequenceNumber(), 0u);
  CMediaBuffer::Release(out);

  // The 28 kept bytes come out whole on a pull without a buffer, their start time not valid.
  CMediaBuffer* rest = nullptr;
  // With no buffer passed, the adapter supplies one holding the kept bytes.
  ASSERT_EQ(adapter.PullOutput(0, &rest), QVFILT_OK);
  EXPECT_EQ(std::vector<uint8_t>(rest->GetData(), rest->GetData() + rest->GetLength()), Ramp(100, 28));
  EXPECT_FALSE(rest->IsStartTimeValid());
  EXPECT_TRUE(rest->IsEndOfStream());
  // The kept bytes carry the second chunk's number and its end flag.
  EXPECT_EQ(rest->GetSequenceNumber(), 1u);
  CMediaBuffer::Release(rest);
}

TEST(FilterStreamAdapter, LostChunksLeaveAGapInTheNumbering) {
  std::vector<ScriptedSource::Packet> packets(3);
  // Number 2 is missing; the adapter passes the numbers through without filling the gap.
  const uint32_t numbers[] = {0, 1, 3};
  for (int i = 0; i < 3; ++i) {
    packets[i].bytes = {static_cast<uint8_t>(i)};
    packets[i].sequence = numbers[i];
  }
  packets[2].end = true;
  ScriptedSource src(packets);
  TestAdapter adapter(false, 1);
  adapter.Connect(0, &src, 0);
  std::vector<uint32_t> seen;
  for (int i = 0; i < 3; ++i) {
    CMediaBuffer* b = nullptr;
    ASSERT_EQ(adapter.PullOutput(0, &b), QVFILT_OK);
    seen.push_back(b->GetSequenceNumber());
    CMediaBuffer::Release(b);
  }
  EXPECT_EQ(seen, (std::vector<uint32_t>{0, 1, 3}));
}

TEST(FilterStreamAdapter, ZeroFillPadsTheLastBuffer) {
  for (bool zeroFill : {false, true}) {
    // Chunks of 3 and 2 bytes end the stream before the 8-byte buffer is full.
    ScriptedSource src(std::vector<std::vector<uint8_t>>{{1, 2, 3}, {4, 5}});
    TestAdapter adapter(zeroFill, 3);
    adapter.Connect(0, &src, 0);
    CMediaBuffer* out = CMediaBuffer::New(8);
    // Stale 0xEE bytes show that padding writes zeros rather than leaving old contents.
    std::memset(out->GetData(), 0xEE, 8);
    CMediaBuffer* passed = out;
    ASSERT_EQ(adapter.PullOutput(0, &passed), QVFILT_OK);
    EXPECT_TRUE(out->IsEndOfStream());
    const std::vector<uint8_t> got(out->GetData(), out->GetData() + out->GetLength());
    // With zero fill the length becomes the full capacity of 8, otherwise the 5 bytes read.
    if (zeroFill) EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 3, 4, 5, 0, 0, 0}));
    else EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    CMediaBuffer::Release(out);
  }
}

// A chain of one inner adapter: its entry reads the chain's input 0.
class OneStageChain : public CChainFilter {
 public:
  // One inner slot holding a 2-byte-chunk adapter that is both the entry and the exit.
  OneStageChain() : CChainFilter(1) {
    auto* inner = new TestAdapter(false, 2);
    SetInner(0, inner);
    SetEntry(inner);
    SetExit(inner);
  }
};

TEST(FilterChain, EntryIsRewiredOnlyWithOneInputPin) {
  ScriptedSource first(std::vector<std::vector<uint8_t>>{{1, 1}});
  ScriptedSource second(std::vector<std::vector<uint8_t>>{{2, 2}});
  OneStageChain chain;
  ASSERT_EQ(chain.CheckInner(), QVFILT_OK);
  chain.Connect(0, &first, 0);
  CMediaBuffer* b = nullptr;
  // The pull runs through the inner adapter, which reads first's {1, 1}.
  ASSERT_EQ(chain.PullOutput(0, &b), QVFILT_OK);
  EXPECT_EQ(b->GetData()[0], 1);
  CMediaBuffer::Release(b);
  // With one pin connected, the chain wired its entry's input 0 to first.
  EXPECT_EQ(chain.GetInner(0)->GetInputFilter(0), &first);

  // With a second pin connected the chain leaves its entry as it was.
  chain.Connect(1, &second, 0);
  // The test itself rewires the inner adapter, and the pull follows it to second.
  chain.GetInner(0)->Connect(0, &second, 0);
  b = nullptr;
  ASSERT_EQ(chain.PullOutput(0, &b), QVFILT_OK);
  EXPECT_EQ(b->GetData()[0], 2);
  CMediaBuffer::Release(b);
  EXPECT_EQ(chain.GetInner(0)->GetInputFilter(0), &second);
}

TEST(FilterChain, StartAndStopReachEveryInnerFilterAndReportTheFirstError) {
  // Counts each Start call and returns a fixed result.
  struct Counting : public TestAdapter {
    Counting(int* starts, QVfiltErr result) : TestAdapter(false, 1), m_starts(starts), m_result(result) {}
    QVfiltErr Start() override {
      ++*m_starts;
      return m_result;
    }
    int* m_starts;
    QVfiltErr m_result;
  };
  struct Three : public CChainFilter {
    // Three inner filters with no entry or exit set, returning OK, a format error and a memory
    // error.
    Three(int* starts) : CChainFilter(3) {
      SetInner(0, new Counting(starts, QVFILT_OK));
      SetInner(1, new Counting(starts, QVFILT_BAD_FORMAT));
      SetInner(2, new Counting(starts, QVFILT_NO_MEMORY));
    }
  };
  int starts = 0;
  Three chain(&starts);
  // The first error is returned, yet all three filters were started.
  EXPECT_EQ(chain.Start(), QVFILT_BAD_FORMAT);
  EXPECT_EQ(starts, 3);
  EXPECT_EQ(chain.Stop(), QVFILT_OK);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_FALSE(chain.GetInner(i)->IsRunning());
  CMediaBuffer* b = nullptr;
  EXPECT_EQ(chain.Pull(0, &b), QVFILT_WRONG_STATE);  // no exit filter
  // Deleting the inner filters clears their slots to null.
  chain.DeleteInner();
  EXPECT_EQ(chain.GetInner(0), nullptr);
  // A null query is not supported.
  EXPECT_EQ(chain.Query(nullptr), QVFILT_NOT_SUPPORTED);
}

}  // namespace
}  // namespace engine
