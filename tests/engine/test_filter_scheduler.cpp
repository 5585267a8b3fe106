// The packet scheduler between a packet source and a decoder: pass-through, frames from packets
// and their remainders, gaps covered with silence or a repeated frame, and the end of the stream.
#include <gtest/gtest.h>

#include <vector>

#include "engine/decoder_chain_filter.h"
#include "engine/packet_scheduler.h"
#include "tests/support/scripted_source.h"

namespace engine {
namespace {

// A decoder whose frames are 4 input bytes written twice (8 bytes), 10 ms long at rate 1000,
// withholding 2 bytes after each Start.
class TwiceDecoder : public CDecoderFilter {
 public:
  int starts = 0;
  uint32_t readSize = 4;

  QVfiltErr Start() override {
    ++starts;
    return QVFILT_OK;
  }
  void FrameDuration(CRationalTime* out) override { *out = CRationalTime(1000, 10); }
  uint32_t FrameBytes() override { return 8; }
  uint32_t SilenceBytes() override { return 2; }
  uint32_t OutputSize() override { return 8; }
  QVfiltErr Decode(uint8_t* memory, uint32_t* length) override {
    uint8_t in[16] = {};
    uint32_t got = 0;
    const QVfiltErr error = ReadInput(readSize, in, &got);
    if (error != QVFILT_OK) return error;
    for (uint32_t i = 0; i < 8; ++i) memory[i] = in[i % 4];
    *length = got == 0 ? 0 : 8;
    return QVFILT_OK;
  }
};

struct Frame {
  std::vector<uint8_t> bytes;
  uint32_t sequence;
  bool timed;
  int32_t start;
  bool repeated;
  bool end;
};

ScriptedSource::Packet At(uint32_t sequence, int32_t ms, std::vector<uint8_t> bytes, bool end = false) {
  ScriptedSource::Packet p;
  p.bytes = std::move(bytes);
  p.sequence = sequence;
  p.timed = true;
  p.start = CRationalTime(1000, ms);
  p.end = end;
  return p;
}

std::vector<uint8_t> FrameOf(uint8_t v) { return {v, v, v, v}; }
std::vector<uint8_t> Decoded(uint8_t v) { return std::vector<uint8_t>(8, v); }

// A scheduler wired to a source and the decoder as a decoder chain wires them.
struct Rig {
  ScriptedSource source;
  TwiceDecoder decoder;
  CPacketScheduler scheduler;

  Rig(std::vector<ScriptedSource::Packet> packets, bool passThrough, bool repeatSingleGap = true)
      : source(std::move(packets)) {
    scheduler.Connect(0, &source, 0);
    scheduler.Connect(1, &decoder, 0);
    decoder.Connect(0, &scheduler, 1);
    scheduler.SetDecoder(&decoder);
    CSchedulerParams params;
    params.m_passThrough = passThrough;
    params.m_repeatSingleGap = repeatSingleGap;
    EXPECT_EQ(scheduler.SetParams(params), QVFILT_OK);
  }

  // Frames until one with the end flag (or an error, returned in *error).
  std::vector<Frame> Run(QVfiltErr* error = nullptr) {
    std::vector<Frame> frames;
    for (int i = 0; i < 100; ++i) {
      CMediaBuffer* b = nullptr;
      const QVfiltErr e = scheduler.PullOutput(0, &b);
      if (error != nullptr) *error = e;
      if (e != QVFILT_OK) {
        CMediaBuffer::Release(b);
        break;
      }
      frames.push_back({std::vector<uint8_t>(b->GetData(), b->GetData() + b->GetLength()), b->GetSequenceNumber(),
                        b->IsStartTimeValid(), b->GetStartTime().count,
                        (b->GetFlags() & CMediaBuffer::FLAG_REPEATED) != 0, b->IsEndOfStream()});
      CMediaBuffer::Release(b);
      if (frames.back().end) break;
    }
    return frames;
  }
};

TEST(FilterScheduler, ConsecutivePacketsNeedNoSilence) {
  Rig rig({At(0, 0, FrameOf(1)), At(1, 10, FrameOf(2)), At(2, 20, FrameOf(3), true)}, false);
  const std::vector<Frame> f = rig.Run();
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(f[0].bytes, Decoded(1));
  EXPECT_TRUE(f[0].timed);
  EXPECT_EQ(f[0].start, 0);
  EXPECT_EQ(f[1].bytes, Decoded(2));
  EXPECT_FALSE(f[1].timed);
  EXPECT_EQ(f[2].bytes, Decoded(3));
  EXPECT_FALSE(f[2].timed);
  EXPECT_TRUE(f[3].end);
  EXPECT_TRUE(f[3].bytes.empty());
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(f[i].sequence, i);
  EXPECT_EQ(rig.decoder.starts, 0);
}

// Packet 5 follows packet 3 after a jump in time; what covers the missing time.
TEST(FilterScheduler, GapsAreCoveredBySilenceOrARepeat) {
  struct Case {
    const char* name;
    int32_t fiveAt;        // ms; packet 3 starts at 30 and lasts 10
    bool repeatSingleGap;
    std::vector<std::vector<uint8_t>> expected;  // frames between packet 3's and packet 5's
    int restarts;
    bool repeated;
  };
  const std::vector<uint8_t> firstSilence(10, 0), silence(8, 0);
  const Case cases[] = {
      {"two frames lost", 60, true, {firstSilence, silence}, 1, false},
      {"one frame lost, repeat", 50, true, {Decoded(3)}, 0, true},
      {"one frame lost, no repeat", 50, false, {firstSilence}, 1, false},
      {"1.5 frames count 2", 55, true, {firstSilence, silence}, 1, false},
      {"1.4 frames count 1", 54, false, {firstSilence}, 1, false},
      {"0.4 frames count none", 44, true, {}, 0, false},
      {"time going back counts none", 10, true, {}, 0, false},
  };
  for (const Case& c : cases) {
    Rig rig({At(3, 30, FrameOf(3)), At(5, c.fiveAt, FrameOf(5), true)}, false, c.repeatSingleGap);
    const std::vector<Frame> f = rig.Run();
    ASSERT_EQ(f.size(), c.expected.size() + 3) << c.name;
    EXPECT_EQ(f[0].bytes, Decoded(3)) << c.name;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(f[1 + i].bytes, c.expected[i]) << c.name << " frame " << i;
      EXPECT_EQ(f[1 + i].repeated, c.repeated) << c.name;
    }
    EXPECT_EQ(f[1 + c.expected.size()].bytes, Decoded(5)) << c.name;
    EXPECT_FALSE(f[1 + c.expected.size()].repeated) << c.name;
    EXPECT_EQ(rig.decoder.starts, c.restarts) << c.name;
    for (uint32_t i = 0; i < f.size(); ++i) EXPECT_EQ(f[i].sequence, i) << c.name;
  }
}

TEST(FilterScheduler, MissingFramesRoundsHalvesUp) {
  const CRationalTime frame(44100, 1024);
  struct Case { int32_t d; uint32_t g; };
  const Case cases[] = {
      {1536, 2},   // 1.5 frames
      {1525, 1},   // 1.49 frames
      {1024, 1}, {511, 0}, {512, 1}, {501, 0},  // 0.49 frames
      {0, 0}, {-5000, 0}, {10 * 1024, 10},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CPacketScheduler::MissingFrames(CRationalTime(44100, c.d), frame, 1000), c.g) << c.d;
  // Different rates are compared exactly; the count is capped.
  EXPECT_EQ(CPacketScheduler::MissingFrames(CRationalTime(1000, 1000), CRationalTime(44100, 441), 1000), 100u);
  EXPECT_EQ(CPacketScheduler::MissingFrames(CRationalTime(1000, 2000000000), frame, 430), 430u);
  EXPECT_EQ(CPacketScheduler::MissingFrames(CRationalTime(1000, 5), CRationalTime(0, 0), 10), 0u);
}

TEST(FilterScheduler, APacketOfThreeFramesYieldsThreeAndTheGapSubtractsThem) {
  std::vector<uint8_t> three = FrameOf(1);
  for (uint8_t v : {2, 3}) for (int i = 0; i < 4; ++i) three.push_back(v);
  // Packet 0 holds 30 ms; packet 2 at 30 ms means nothing is missing, at 40 ms one frame is.
  for (int32_t at : {30, 40}) {
    Rig rig({At(0, 0, three), At(2, at, FrameOf(9), true)}, false, false);
    const std::vector<Frame> f = rig.Run();
    const size_t silent = at == 30 ? 0 : 1;
    ASSERT_EQ(f.size(), 5 + silent) << at;
    EXPECT_EQ(f[0].bytes, Decoded(1));
    EXPECT_EQ(f[1].bytes, Decoded(2));
    EXPECT_EQ(f[2].bytes, Decoded(3));
    EXPECT_EQ(f[3 + silent].bytes, Decoded(9));
  }
}

TEST(FilterScheduler, PassThroughIgnoresTimestamps) {
  Rig rig({At(0, 0, FrameOf(1)), At(7, 500, FrameOf(2)), At(8, 20, FrameOf(3), true)}, true);
  const std::vector<Frame> f = rig.Run();
  ASSERT_EQ(f.size(), 3u);
  for (const Frame& frame : f) EXPECT_FALSE(frame.timed);
  EXPECT_EQ(f[1].bytes, Decoded(2));
  EXPECT_TRUE(f[2].end);  // the decoder's frame carries the end of its input
  EXPECT_EQ(rig.decoder.starts, 0);
  CMediaBuffer* b = nullptr;
  EXPECT_EQ(rig.scheduler.Pull(2, &b), QVFILT_WRONG_STATE);
}

TEST(FilterScheduler, WrongCallsAreRefused) {
  {
    // The decoder asks for more bytes than the packet has left.
    Rig rig({At(0, 0, FrameOf(1), true)}, false);
    rig.decoder.readSize = 5;
    QVfiltErr error = QVFILT_OK;
    rig.Run(&error);
    EXPECT_EQ(error, QVFILT_WRONG_STATE);
  }
  {
    // A jump after a packet without a start time cannot be measured.
    ScriptedSource::Packet untimed;
    untimed.bytes = FrameOf(1);
    Rig rig({untimed, At(4, 50, FrameOf(2), true)}, false);
    QVfiltErr error = QVFILT_OK;
    const std::vector<Frame> f = rig.Run(&error);
    EXPECT_EQ(error, QVFILT_WRONG_STATE);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_FALSE(f[0].timed);
  }
  {
    // Output 1 needs a buffer.
    Rig rig({At(0, 0, FrameOf(1), true)}, false);
    CMediaBuffer* none = nullptr;
    EXPECT_EQ(rig.scheduler.Pull(1, &none), QVFILT_WRONG_STATE);
  }
}

TEST(FilterScheduler, StartDropsQueuedReferences) {
  Rig rig({At(0, 0, FrameOf(1)), At(1, 10, FrameOf(2)), At(2, 20, FrameOf(3)), At(3, 30, FrameOf(4), true)}, false);
  CMediaBuffer* b = nullptr;
  ASSERT_EQ(rig.scheduler.PullOutput(0, &b), QVFILT_OK);
  CMediaBuffer::Release(b);
  ASSERT_EQ(rig.scheduler.Start(), QVFILT_OK);
  // After Start the next packet is a first frame again: numbered 0 and timed.
  const std::vector<Frame> f = rig.Run();
  ASSERT_GE(f.size(), 1u);
  EXPECT_EQ(f[0].bytes, Decoded(2));
  EXPECT_TRUE(f[0].timed);
  EXPECT_EQ(f[0].start, 10);
  EXPECT_EQ(f[0].sequence, 0u);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

class TwiceChain : public CDecoderChainFilter {
 public:
  QVfiltErr Open(bool passThrough) {
    return OpenDecoderChain(passThrough, true, [](QVfiltErr*) -> CDecoderFilter* { return new TwiceDecoder; });
  }
};

TEST(FilterDecoderChain, FramesComeOutWholeOrFillACallersBuffer) {
  for (bool passThrough : {true, false}) {
    ScriptedSource src({At(0, 0, FrameOf(1)), At(1, 10, FrameOf(2)), At(2, 20, FrameOf(3), true)});
    TwiceChain chain;
    ASSERT_EQ(chain.Open(passThrough), QVFILT_OK);
    ASSERT_EQ(chain.Connect(0, &src, 0), QVFILT_OK);
    // The first frame whole, then a 12-byte buffer filled from the next two frames.
    CMediaBuffer* first = nullptr;
    ASSERT_EQ(chain.PullOutput(0, &first), QVFILT_OK);
    EXPECT_EQ(std::vector<uint8_t>(first->GetData(), first->GetData() + first->GetLength()), Decoded(1));
    CMediaBuffer::Release(first);
    CMediaBuffer* out = CMediaBuffer::New(12);
    CMediaBuffer* passed = out;
    ASSERT_EQ(chain.PullOutput(0, &passed), QVFILT_OK);
    EXPECT_EQ(std::vector<uint8_t>(out->GetData(), out->GetData() + out->GetLength()),
              (std::vector<uint8_t>{2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3}));
    CMediaBuffer::Release(out);
    // The rest of frame 3, then the end (zero-filled in a passed buffer).
    out = CMediaBuffer::New(8);
    passed = out;
    bool ended = false;
    std::vector<uint8_t> tail;
    for (int i = 0; i < 3 && !ended; ++i) {
      out->SetLength(0);
      out->SetFlags(0);
      ASSERT_EQ(chain.PullOutput(0, &passed), QVFILT_OK) << passThrough;
      tail.insert(tail.end(), out->GetData(), out->GetData() + out->GetLength());
      ended = out->IsEndOfStream();
    }
    EXPECT_TRUE(ended) << passThrough;
    EXPECT_EQ(tail, (std::vector<uint8_t>{3, 3, 3, 3, 0, 0, 0, 0})) << passThrough;
    CMediaBuffer::Release(out);
    EXPECT_EQ(chain.Start(), QVFILT_OK);
  }
}

}  // namespace
}  // namespace engine
