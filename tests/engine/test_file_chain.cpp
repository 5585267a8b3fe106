// A file source feeding a file sink through a ring buffer, as the conversion chains do.
#include <gtest/gtest.h>

#include <memory>

#include "engine/engine_errors.h"
#include "engine/file_sink.h"
#include "engine/file_source.h"
#include "engine/ring_buffer.h"
#include "support/file_bytes.h"
#include "tests/engine/file_fixtures.h"
#include "tests/engine/recording_element.h"

namespace engine {
namespace {

using testing::PlainFileSink;
using testing::RecordingOwner;
using testing::TempFolder;
using testing::WholeFileSource;

struct Chain {
  // Members are initialized in declaration order (owner, ring, source, sink), whatever the order
  // in this list. The ring is therefore handed the addresses of elements that are not yet
  // constructed.
  explicit Chain(size_t ringSize)
      : ring(ringSize, &source, &sink), source(&owner), sink(&owner) {
    source.ConnectOutput(&ring);
    sink.ConnectInput(&ring);
  }
  RecordingOwner owner;
  CRingBuffer ring;  // outlives the elements, which detach from it
  WholeFileSource source;
  PlainFileSink sink;
};

// Streams the file through the chain and returns what arrived.
std::vector<uint8_t> Stream(Chain& chain, const std::string& in, const std::string& out) {
  // The sink is opened and prepared before the source starts. The full copy and the single drained
  // report are expected by the time Start returns. Close writes out what the sink still holds, so
  // the file is read only after it.
  EXPECT_EQ(chain.source.Open(in, 0), kEngineOk);
  EXPECT_EQ(chain.sink.Open(out), kEngineOk);
  EXPECT_EQ(chain.sink.Prepare(), kEngineOk);
  EXPECT_EQ(chain.source.Start(), kEngineOk);
  chain.sink.Close();
  return testing::ReadFile(out);
}

TEST(FileChain, CopiesEveryByteForEveryRingAndFileSize) {
  TempFolder folder("file_chain");
  // The ring sizes mix tiny, prime and just-past-power-of-two values. The file sizes probe empty,
  // one byte, and one below, at and above the ring size, plus several rings. For ring 1, ring - 1
  // repeats the empty case.
  for (size_t ring : {1u, 2u, 3u, 17u, 1001u, 8191u, 40961u, 65537u}) {
    std::vector<size_t> sizes = {0, 1, ring - 1, ring, ring + 1, 3 * ring + 5};
    // The 3 MiB + 333 file is used only for the larger rings.
    if (ring >= 1001) sizes.push_back(3 * 1024 * 1024 + 333);
    for (size_t size : sizes) {
      SCOPED_TRACE(::testing::Message() << "ring " << ring << " file " << size);
      // Each case gets its own reproducible seed, for example ring 17 with a file of 18 bytes
      // gives 17 * 31 + 18 = 545.
      auto data = testing::RandomBytes(size, static_cast<unsigned>(ring * 31 + size));
      testsupport::WriteFileBytes(folder.File("in"), data);
      Chain chain(ring);
      auto copy = Stream(chain, folder.File("in"), folder.File("out"));
      ASSERT_EQ(copy.size(), data.size());
      ASSERT_TRUE(copy == data);
      EXPECT_EQ(chain.owner.Count("drained"), 1);
      EXPECT_EQ(chain.owner.Count("runstate"), 2);
      EXPECT_EQ(chain.source.GetPosition(), size);
      // Every byte passes through OnChunk exactly once, so the summed chunk lengths equal the file
      // size.
      EXPECT_EQ(chain.source.chunkBytes, size);
      EXPECT_EQ(chain.sink.closings, 1);
    }
  }
}

TEST(FileChain, EmptyDataDrainsAtOnce) {
  TempFolder folder("file_chain_empty");
  testsupport::WriteFileBytes(folder.File("in"), {});
  Chain chain(100);
  ASSERT_EQ(chain.sink.Open(folder.File("out")), kEngineOk);
  ASSERT_EQ(chain.sink.Prepare(), kEngineOk);
  // The source is opened after the sink is ready, and its Prepare alone finishes the empty data.
  ASSERT_EQ(chain.source.Open(folder.File("in"), 0), kEngineOk);
  ASSERT_EQ(chain.source.Prepare(), kEngineOk);
  EXPECT_TRUE(chain.ring.IsEndOfData());
  ASSERT_EQ(chain.owner.Count("drained"), 1);
  for (const auto& event : chain.owner.events) {
    if (event.first == "drained") {
      // Only the sink reports drained.
      EXPECT_EQ(event.second, &chain.sink);
    }
  }
}

TEST(FileChain, StartAndEndPositionsSelectTheRange) {
  TempFolder folder("file_chain_range");
  auto data = testing::RandomBytes(50000, 7);
  testsupport::WriteFileBytes(folder.File("in"), data);
  struct Case {
    uint32_t start, end;
    size_t from, to;
  };
  // An end of 0 means up to the end of the data. An end past the data stops at 50000. A start past
  // the data, or a start after the end, copies nothing.
  const Case cases[] = {
      {0, 0, 0, 50000},     {100, 0, 100, 50000},  {100, 20000, 100, 20000},
      {0, 1, 0, 1},         {60000, 0, 0, 0},      {100, 90000, 100, 50000},  // past the data: nothing more
      {30000, 20000, 0, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::Message() << test.start << ".." << test.end);
    Chain chain(4099);
    ASSERT_EQ(chain.source.Open(folder.File("in"), 0), kEngineOk);
    chain.source.SetStartPosition(test.start);
    chain.source.SetEndPosition(test.end);
    ASSERT_EQ(chain.sink.Open(folder.File("out")), kEngineOk);
    ASSERT_EQ(chain.sink.Prepare(), kEngineOk);
    // Here the source's Prepare alone carries the selected range into the sink, as the position
    // check straight after shows.
    ASSERT_EQ(chain.source.Prepare(), kEngineOk);
    // The sink's position counts the bytes of the range, for example 20000 - 100 = 19900 for
    // 100..20000.
    EXPECT_EQ(chain.sink.GetPosition(), test.to - test.from);
    chain.sink.Close();
    std::vector<uint8_t> expected(data.begin() + test.from, data.begin() + test.to);
    EXPECT_TRUE(testing::ReadFile(folder.File("out")) == expected);
    EXPECT_EQ(chain.owner.Count("drained"), 1);
  }
}

TEST(FileChain, DataOffsetsOnBothSides) {
  TempFolder folder("file_chain_offsets");
  auto data = testing::RandomBytes(20000, 9);
  testsupport::WriteFileBytes(folder.File("in"), data);
  RecordingOwner owner;
  // The source skips a 44-byte header, and the sink writes a 12-byte header of 'H' before the
  // data.
  WholeFileSource source(&owner, 44);
  PlainFileSink sink(&owner, 12);
  CRingBuffer ring(5000, &source, &sink);
  // Declared after the ring, so it clears both elements' connections before the ring is destroyed.
  testing::Disconnect disconnect{&source, &sink};
  source.ConnectOutput(&ring);
  sink.ConnectInput(&ring);
  ASSERT_EQ(source.Open(folder.File("in"), 0), kEngineOk);
  EXPECT_EQ(source.GetDataLength(), 20000 - 44);
  ASSERT_EQ(sink.Open(folder.File("out")), kEngineOk);
  ASSERT_EQ(sink.Prepare(), kEngineOk);
  ASSERT_EQ(source.Prepare(), kEngineOk);
  // The sink's position counts only data bytes, 19956, not its own header.
  EXPECT_EQ(sink.GetPosition(), 20000u - 44u);
  sink.Close();
  auto out = testing::ReadFile(folder.File("out"));
  // The file holds the 12 header bytes plus 19956 data bytes, 19968 in all.
  ASSERT_EQ(out.size(), 12u + 20000u - 44u);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 12), std::string(12, 'H'));
  EXPECT_TRUE(std::equal(out.begin() + 12, out.end(), data.begin() + 44));
}

// A file shorter than its header claims ends the data where the file ends, with an error report.
TEST(FileChain, ATruncatedFileEndsTheDataAndReportsIt) {
  TempFolder folder("file_chain_short");
  auto data = testing::RandomBytes(10000, 3);
  testsupport::WriteFileBytes(folder.File("in"), data);
  Chain chain(4099);
  // The data length becomes 10000 + 5000 = 15000 for a 10000-byte file.
  chain.source.ClaimExtraLength(5000);
  auto copy = Stream(chain, folder.File("in"), folder.File("out"));
  EXPECT_TRUE(copy == data);
  // The source stops at the real end of the file, with exactly one error report of code -6 and one
  // drained.
  EXPECT_EQ(chain.owner.Count("error -6"), 1);
  EXPECT_EQ(chain.owner.Count("drained"), 1);
}

TEST(FileSource, Errors) {
  TempFolder folder("file_source_errors");
  RecordingOwner owner;
  WholeFileSource source(&owner);
  // Preparing before any Open gives kErrMissing, and so does preparing after a failed Open.
  EXPECT_EQ(source.Prepare(), kErrMissing);
  EXPECT_EQ(source.Open(folder.File("missing"), 0), kErrFileOpenFailed);
  EXPECT_EQ(source.Prepare(), kErrMissing);
  testsupport::WriteFileBytes(folder.File("in"), {1, 2, 3});
  ASSERT_EQ(source.Open(folder.File("in"), 0), kEngineOk);
  // An open source with no ring connected gives kErrNoRingBuffer.
  EXPECT_EQ(source.Prepare(), kErrNoRingBuffer);

  CFileSource plain(&owner);
  EXPECT_EQ(plain.Open(folder.File("in"), 0), kErrNotSupported);  // no header reader
  CRingBuffer ring(100, &plain, nullptr);
  testing::Disconnect disconnect{&plain};
  plain.ConnectOutput(&ring);
  // CFileSource by itself reads no header, so its Open fails. With a ring connected, Prepare then
  // finds no song file.
  EXPECT_EQ(plain.Prepare(), kErrNoSongFile);
  EXPECT_EQ(plain.GetSealtoneRecord(), nullptr);
  EXPECT_EQ(plain.HasSealtoneMarks(), 0);
  // None of these failures is reported to the owner.
  EXPECT_TRUE(owner.events.empty());
}

TEST(FileSource, PauseStartAndRestart) {
  TempFolder folder("file_source_states");
  auto data = testing::RandomBytes(30000, 5);
  testsupport::WriteFileBytes(folder.File("in"), data);
  RecordingOwner owner;
  testing::RecordingElement consumer;
  WholeFileSource source(&owner);
  CRingBuffer ring(1000, &source, &consumer);
  testing::Disconnect disconnect{&source};
  source.ConnectOutput(&ring);
  ASSERT_EQ(source.Open(folder.File("in"), 0), kEngineOk);
  // With a 1000-byte ring, Start fills the ring and the source stays running.
  ASSERT_EQ(source.Start(), kEngineOk);
  EXPECT_TRUE(source.IsRunning());
  // Pause is refused while the source runs, and the source keeps running.
  EXPECT_EQ(source.Pause(), kErrSourceRunning);
  EXPECT_TRUE(source.IsRunning());
  EXPECT_EQ(ring.GetReadable(), 1000u);

  // Restarting a running source at a new position starts it there again.
  ring.Reset();
  EXPECT_EQ(source.SetStartPosition(20000), kEngineOk);
  EXPECT_TRUE(source.IsRunning());
  // The restart refills the emptied ring from 20000, so the position is 20000 + 1000 = 21000. The
  // first byte read is data[20000].
  EXPECT_EQ(source.GetPosition(), 21000u);
  uint8_t* span = ring.ReserveRead(1);
  ASSERT_NE(span, nullptr);
  EXPECT_EQ(*span, data[20000]);
  EXPECT_EQ(owner.Count("runstate"), 2);

  // A prepared source is prepared again; a stopped one only moves.
  source.Stop();
  ring.Reset();
  ASSERT_EQ(source.Prepare(), kEngineOk);
  EXPECT_EQ(source.Pause(), kEngineOk);
  EXPECT_FALSE(source.IsPrepared());
  EXPECT_EQ(source.SetStartPosition(5), kEngineOk);
  EXPECT_FALSE(source.IsPrepared());
  EXPECT_EQ(source.GetPosition(), 5u);

  // Close sets both the position and the start position back to 0.
  EXPECT_EQ(source.Close(), kEngineOk);
  EXPECT_EQ(source.GetPosition(), 0u);
  EXPECT_EQ(source.GetStartPosition(), 0u) << "the next file opened would start at this one's seek";
  EXPECT_EQ(source.Prepare(), kErrMissing);
}

TEST(FileSink, Errors) {
  TempFolder folder("file_sink_errors");
  RecordingOwner owner;
  PlainFileSink sink(&owner);
  EXPECT_EQ(sink.Prepare(), kErrMissing);
  // A path in a folder that does not exist fails to open.
  EXPECT_EQ(sink.Open(folder.File("no/such/folder/out")), kErrFileOpenFailed);
  ASSERT_EQ(sink.Open(folder.File("out")), kEngineOk);
  EXPECT_EQ(sink.Prepare(), kErrNoRingBuffer);
  EXPECT_TRUE(owner.events.empty());

  // CFileSink by itself writes no header, so Open reports kErrNotSupported.
  CFileSink plain(&owner);
  EXPECT_EQ(plain.Open(folder.File("plain")), kErrNotSupported);  // no header writer
}

TEST(FileSink, WaitsForEnoughDataOrTheEnd) {
  TempFolder folder("file_sink_threshold");
  RecordingOwner owner;
  PlainFileSink sink(&owner);
  CRingBuffer ring(65536, nullptr, &sink);
  testing::Disconnect disconnect{&sink};
  sink.ConnectInput(&ring);
  ASSERT_EQ(sink.Open(folder.File("out")), kEngineOk);
  ASSERT_EQ(sink.Prepare(), kEngineOk);
  ASSERT_NE(ring.ReserveWrite(8191), nullptr);
  ring.CommitWrite(8191);
  // 8191 committed bytes are held back until end of data, which then writes them and drains the
  // sink.
  EXPECT_EQ(sink.GetPosition(), 0u);
  ring.SetEndOfData(true);
  EXPECT_EQ(sink.GetPosition(), 8191u);
  EXPECT_EQ(owner.Count("drained"), 1);

  // Closed and opened again, the sink must be prepared before it writes.
  ASSERT_EQ(sink.Open(folder.File("second")), kEngineOk);
  ring.Reset();
  ASSERT_NE(ring.ReserveWrite(9000), nullptr);
  ring.CommitWrite(9000);
  // Data committed before Prepare stays unwritten, and Prepare writes all 9000 bytes.
  EXPECT_EQ(sink.GetPosition(), 0u);
  ASSERT_EQ(sink.Prepare(), kEngineOk);
  EXPECT_EQ(sink.GetPosition(), 9000u);
}

// A full disk is reported once and the data still flows. Spans that overflow the sink's write
// buffer fail in the drain; smaller ones reach the file only when it closes, which then reports
// the failure.
TEST(FileSink, AFullDiskIsReportedOnceAndTheDataStillFlows) {
  // Each case gives the ring size, the span size, the number of spans and how many errors are
  // expected before Close.
  const struct {
    size_t ring, span;
    int spans;
    int reportedBeforeClose;
  } kCases[] = {{20000, 15000, 5, 1}, {40000, 9000, 1, 0}, {40000, 20000, 1, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.spans << " x " << c.span);
    RecordingOwner owner;
    testing::RecordingElement producer;
    PlainFileSink sink(&owner);
    CRingBuffer ring(c.ring, &producer, &sink);
    testing::Disconnect disconnect{&sink};
    sink.ConnectInput(&ring);
    // Opening /dev/full succeeds, but every write to it fails with no space left.
    ASSERT_EQ(sink.Open("/dev/full"), kEngineOk);
    ASSERT_EQ(sink.Prepare(), kEngineOk);
    for (int i = 0; i < c.spans; ++i) {
      ASSERT_NE(ring.ReserveWrite(c.span), nullptr);
      ring.CommitWrite(c.span);
    }
    ring.SetEndOfData(true);
    EXPECT_EQ(ring.GetReadable(), 0u);
    // Every span is still consumed despite the failed writes: the ring ends empty and the producer
    // is told once per span.
    EXPECT_EQ(producer.spaceAvailable, c.spans);
    EXPECT_EQ(owner.Count("error -6"), c.reportedBeforeClose);
    sink.Close();
    // Whatever was reported earlier, the total after Close is exactly one error of code -6.
    EXPECT_EQ(owner.Count("error -6"), 1);
  }
}

}  // namespace
}  // namespace engine
