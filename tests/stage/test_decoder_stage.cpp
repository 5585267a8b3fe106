// CDecoderStage on its decode thread: byte-exact linear PCM at CD rate with start and end times
// across many partial ring reservations, run-state and start reports, block-queue input, setup
// errors, and Stop from each place where the decode thread can sleep or from inside its report.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/block_queue.h"
#include "engine/media_format.h"
#include "engine/ring_buffer.h"
#include "engine/stage/decoder_stage.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "tests/engine/recording_element.h"
#include "tests/support/file_bytes.h"

namespace engine {
namespace {

using testing::RecordingElement;
using testing::RecordingOwner;

class StageOwner : public RecordingOwner {
 public:
  void OnElementStarted(CMediaElement*) override { ++started; }
  // The decode loop tells the run state after it has marked the output ended.
  void WaitForRunState() {
    while (Count("runstate") == 0) std::this_thread::yield();
  }
  std::atomic<int> started{0};
};

CMediaFormat Pcm(uint32_t rate, uint32_t channels, uint32_t bytesPerSample, uint32_t codec = kCodecLinearPcm) {
  CMediaFormat format;
  format.SetEffectiveRate(rate);
  format.SetEncodedSampleRate(rate);
  format.SetChannels(channels);
  format.SetBytesPerSample(bytesPerSample);
  format.SetCodecType(codec);
  return format;
}

// 16-bit stereo samples that differ from frame to frame, so that any shift shows.
std::vector<uint8_t> Ramp16(size_t frames) {
  std::vector<uint8_t> bytes(frames * 4);
  for (size_t i = 0; i < frames * 2; ++i) {
    const int16_t v = static_cast<int16_t>((i * 37) % 60000 - 30000);
    std::memcpy(&bytes[2 * i], &v, 2);
  }
  return bytes;
}

void Fill(CRingBuffer& ring, const std::vector<uint8_t>& bytes) {
  uint8_t* span = ring.ReserveWrite(bytes.size());
  ASSERT_NE(span, nullptr);
  std::memcpy(span, bytes.data(), bytes.size());
  ring.CommitWrite(bytes.size());
}

// The consumer of the output ring: takes everything on every notification (decode thread).
class Collector : public RecordingElement {
 public:
  Collector() {
    onDataAvailable = [this] { Take(); };
    onDrained = [this] { ended.Set(); };
  }
  void Take() {
    CRingBuffer* ring = GetInput();
    for (size_t n; (n = ring->GetContiguousReadable()) > 0;) {
      const uint8_t* span = ring->ReserveRead(n);
      if (span == nullptr) return;
      {
        std::lock_guard<std::mutex> lock(mutex);
        bytes.insert(bytes.end(), span, span + n);
      }
      ring->CommitRead(n);
    }
  }
  std::vector<uint8_t> Bytes() {
    std::lock_guard<std::mutex> lock(mutex);
    return bytes;
  }
  platform::Event ended{true, false};

 private:
  std::mutex mutex;
  std::vector<uint8_t> bytes;
};

// A stage between an input ring and an output ring read by a collector.
struct Rig {
  explicit Rig(size_t outputBytes, size_t inputBytes = 1 << 20)
      : input(inputBytes, nullptr, &stage), output(outputBytes, &stage, &collector) {
    stage.ConnectInput(&input);
    stage.ConnectOutput(&output);
    collector.ConnectInput(&output);
  }
  ~Rig() {
    stage.Close();
    stage.ClearInput();
    stage.ClearOutput();
    collector.ClearInput();
  }
  StageOwner owner;
  CDecoderStage stage{&owner};
  Collector collector;
  CRingBuffer input;
  CRingBuffer output;
};

TEST(DecoderStage, MsToBytesCountsWholeFramesOfTheOutput) {
  struct Case {
    CMediaFormat format;
    uint32_t ms;
    int bytes;
  };
  const Case cases[] = {
      {Pcm(44100, 2, 2), 1, 176},
      {Pcm(44100, 2, 2), 30000, 5292000},
      {Pcm(44100, 2, 2), 0xFFFFFFFFu, INT32_MAX},
      // Linear PCM is always decoded to CD audio, whatever the file holds.
      {Pcm(8000, 1, 1), 1000, 176400},
      {Pcm(22050, 1, 2, kCodecAac), 1000, 44100},
      {Pcm(48000, 2, 2, kCodecAac), 3, 576},
  };
  for (const Case& c : cases) {
    CDecoderStage stage(nullptr);
    stage.Configure(nullptr, 0, c.format);
    EXPECT_EQ(stage.MsToBytes(c.ms), c.bytes) << c.ms;
  }
}

TEST(DecoderStage, LinearPcmAtCdRatePassesUnchanged) {
  const std::vector<uint8_t> pcm = Ramp16(22050);
  Rig rig(1 << 20);
  Fill(rig.input, pcm);
  rig.input.SetEndOfData(true);
  rig.stage.Configure(nullptr, 0, Pcm(44100, 2, 2));
  rig.stage.SetStartThreshold(1000);
  ASSERT_EQ(rig.stage.Start(), 0);
  ASSERT_EQ(rig.collector.ended.Wait(10000), platform::WaitResult::Signaled);
  rig.owner.WaitForRunState();
  EXPECT_EQ(rig.collector.Bytes(), pcm);
  EXPECT_EQ(rig.owner.started.load(), 1);
  EXPECT_EQ(rig.owner.Count("runstate"), 1);
  EXPECT_EQ(rig.stage.Start(), 0) << "a stage that decoded to the end stays running";
}

// The start time skips across many small reservations of a 4 KiB ring, the end time stops in
// the middle of a buffer, and the ring holds exactly the range.
TEST(DecoderStage, StartAndEndTimesCutTheOutputExactly) {
  const std::vector<uint8_t> pcm = Ramp16(44100);
  Rig rig(4096);
  Fill(rig.input, pcm);
  rig.input.SetEndOfData(true);
  rig.stage.Configure(nullptr, 0, Pcm(44100, 2, 2));
  rig.stage.SetStartThreshold(2048);
  rig.stage.SetStartTime(100);
  rig.stage.SetEndTime(250);
  ASSERT_EQ(rig.stage.Start(), 0);
  ASSERT_EQ(rig.collector.ended.Wait(10000), platform::WaitResult::Signaled);
  const size_t skip = 17640, length = 44100;
  EXPECT_EQ(rig.collector.Bytes(), std::vector<uint8_t>(pcm.begin() + skip, pcm.begin() + skip + length));
  EXPECT_EQ(rig.stage.GetBytesWritten(), length);
  EXPECT_TRUE(rig.output.IsEndOfData());
}

// A decoded track of hours writes more than 4 GiB (6 h 46 min of CD audio): neither the end of
// the stream nor an end time past it may stop the stage at a 32-bit count. Linear PCM at CD rate
// passes unchanged, so the output is counted and its last frame looked at, not kept.
TEST(DecoderStage, OutputPastFourGibibytesIsNotCutShort) {
  constexpr uint64_t kFed = (uint64_t{1} << 32) + (1 << 22);
  constexpr uint32_t kEndMs = 24'360'000;  // 6 h 46 min: 4,297,104,000 bytes
  struct Case {
    const char* name;
    uint32_t endMs;
    uint64_t expected;
  };
  const Case cases[] = {
      {"to the end of the stream", 0, kFed},
      {"to an end time", kEndMs, uint64_t{kEndMs} * 44100 * 4 / 1000},
  };
  const std::vector<uint8_t> block = Ramp16(1 << 16);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StageOwner owner;
    CDecoderStage stage(&owner);
    RecordingElement feeder;
    platform::Event space(false, false);
    feeder.onSpaceAvailable = [&space] { space.Set(); };
    std::atomic<uint64_t> received{0};
    uint8_t lastFrame[4] = {};
    RecordingElement counter;
    platform::Event ended(true, false);
    CRingBuffer input(1 << 20, &feeder, &stage);
    CRingBuffer output(1 << 20, &stage, &counter);
    counter.onDataAvailable = [&] {
      for (size_t n; (n = output.GetContiguousReadable()) > 0;) {
        const uint8_t* span = output.ReserveRead(n);
        if (span == nullptr) return;
        // The last frame may straddle two spans: its bytes are shifted in one by one.
        for (size_t i = n > 4 ? n - 4 : 0; i < n; ++i) {
          std::memmove(lastFrame, lastFrame + 1, 3);
          lastFrame[3] = span[i];
        }
        received += n;
        output.CommitRead(n);
      }
    };
    std::atomic<bool> done{false};
    counter.onDrained = [&] {
      done = true;
      ended.Set();
      space.Set();
    };
    stage.ConnectInput(&input);
    stage.ConnectOutput(&output);
    counter.ConnectInput(&output);
    stage.Configure(nullptr, 0, Pcm(44100, 2, 2));
    stage.SetEndTime(c.endMs);
    ASSERT_EQ(stage.Start(), 0);
    // Fed as the stage frees room; a stage that reached its end time takes no more.
    bool waitedInVain = false;
    for (uint64_t fed = 0; fed < kFed && !done;) {
      const size_t at = static_cast<size_t>(fed % block.size());
      const size_t n = static_cast<size_t>(std::min<uint64_t>({input.GetContiguousWritable(), kFed - fed, block.size() - at}));
      if (n == 0) {
        if (!done && space.Wait(10000) != platform::WaitResult::Signaled) {
          waitedInVain = true;
          break;
        }
        continue;
      }
      uint8_t* span = input.ReserveWrite(n);
      ASSERT_NE(span, nullptr);
      std::memcpy(span, block.data() + at, n);
      input.CommitWrite(n);
      fed += n;
    }
    input.SetEndOfData(true);
    EXPECT_FALSE(waitedInVain);
    ASSERT_EQ(ended.Wait(30000), platform::WaitResult::Signaled);
    EXPECT_EQ(received.load(), c.expected);
    EXPECT_EQ(stage.GetBytesWritten(), c.expected);
    EXPECT_EQ(std::memcmp(lastFrame, block.data() + (c.expected - 4) % block.size(), 4), 0);
    stage.Close();
    stage.ClearInput();
    stage.ClearOutput();
    counter.ClearInput();
  }
}

TEST(DecoderStage, StreamShorterThanTheThresholdStillReportsItsRunState) {
  Rig rig(1 << 20);
  Fill(rig.input, Ramp16(100));
  rig.input.SetEndOfData(true);
  rig.stage.Configure(nullptr, 0, Pcm(44100, 2, 2));
  rig.stage.SetStartThreshold(1 << 19);
  ASSERT_EQ(rig.stage.Start(), 0);
  ASSERT_EQ(rig.collector.ended.Wait(10000), platform::WaitResult::Signaled);
  rig.owner.WaitForRunState();
  rig.stage.Stop();
  EXPECT_EQ(rig.owner.Count("runstate"), 1);
  EXPECT_EQ(rig.collector.Bytes().size(), 400u);
}

TEST(DecoderStage, ReadsWholeBlocksFromABlockQueue) {
  StageOwner owner;
  CDecoderStage stage(&owner);
  Collector collector;
  CBlockQueue queue(1 << 20, nullptr, &stage);
  CRingBuffer output(1 << 20, &stage, &collector);
  stage.ConnectInput(&queue);
  stage.ConnectOutput(&output);
  collector.ConnectInput(&output);
  const std::vector<uint8_t> pcm = Ramp16(5000);
  for (size_t at = 0; at < pcm.size(); at += 3000) {
    const size_t n = std::min<size_t>(3000, pcm.size() - at);
    std::shared_ptr<CQueueBlock> block = CQueueBlock::New(n);
    std::memcpy(block->GetData(), pcm.data() + at, n);
    block->SetLength(n);
    queue.AppendBlock(block);
  }
  queue.SetEndOfData(true);
  stage.Configure(nullptr, 0, Pcm(44100, 2, 2));
  ASSERT_EQ(stage.Start(), 0);
  ASSERT_EQ(collector.ended.Wait(10000), platform::WaitResult::Signaled);
  EXPECT_EQ(collector.Bytes(), pcm);
  stage.Close();
  stage.ClearInput();
  stage.ClearOutput();
  collector.ClearInput();
}

TEST(DecoderStage, GraphsThatCannotBeBuiltFailStart) {
  struct Case {
    const char* name;
    CMediaFormat format;
  };
  const Case cases[] = {
      {"AAC without configuration", Pcm(44100, 2, 2, kCodecAac)},
      {"no channels", Pcm(44100, 0, 2)},
      {"no rate", Pcm(0, 2, 2)},
      {"24-bit linear PCM", Pcm(44100, 2, 3)},
  };
  for (const Case& c : cases) {
    Rig rig(4096);
    rig.stage.Configure(nullptr, 0, c.format);
    EXPECT_EQ(rig.stage.Start(), kErrDecoderSetup) << c.name;
    EXPECT_FALSE(rig.stage.IsRunning()) << c.name;
  }
  CDecoderStage unconnected(nullptr);
  unconnected.Configure(nullptr, 0, Pcm(44100, 2, 2));
  EXPECT_EQ(unconnected.Start(), kErrDecoderSetup);
  EXPECT_EQ(unconnected.ConnectInput(static_cast<CBlockQueue*>(nullptr)), kErrNoBuffer);
}

TEST(DecoderStage, UnknownCodecEndsAtTheFirstPull) {
  Rig rig(4096);
  Fill(rig.input, Ramp16(100));
  rig.stage.Configure(nullptr, 0, Pcm(44100, 2, 2, 0));
  ASSERT_EQ(rig.stage.Start(), 0);
  ASSERT_EQ(rig.collector.ended.Wait(10000), platform::WaitResult::Signaled);
  EXPECT_TRUE(rig.collector.Bytes().empty());
  rig.owner.WaitForRunState();
  rig.stage.Stop();
  EXPECT_EQ(rig.owner.Count("runstate"), 1);
}

// Input that arrives while the decode thread waits for it wakes the thread: data, and an end of
// data with nothing before it.
TEST(DecoderStage, InputArrivingLaterWakesTheDecodeThread) {
  for (size_t frames : {size_t{3000}, size_t{0}}) {
    SCOPED_TRACE(frames);
    Rig rig(1 << 20);
    rig.stage.Configure(nullptr, 0, Pcm(44100, 2, 2));
    ASSERT_EQ(rig.stage.Start(), 0);
    platform::SleepMs(20);  // lets the thread reach its wait; the test holds without it
    const std::vector<uint8_t> pcm = Ramp16(frames);
    if (!pcm.empty()) Fill(rig.input, pcm);
    rig.input.SetEndOfData(true);
    ASSERT_EQ(rig.collector.ended.Wait(10000), platform::WaitResult::Signaled);
    EXPECT_EQ(rig.collector.Bytes(), pcm);
  }
}

// The decode thread sleeps on a full output ring (nobody reads it) or on an empty input; Stop
// wakes it in both places, and a new Start decodes again from the kept configuration.
TEST(DecoderStage, StopEndsTheDecodeThreadWhereverItSleeps) {
  for (bool fullOutput : {true, false}) {
    SCOPED_TRACE(fullOutput ? "output full" : "input empty");
    StageOwner owner;
    CDecoderStage stage(&owner);
    CRingBuffer input(1 << 20, nullptr, &stage);
    RecordingElement idle;
    CRingBuffer output(8192, &stage, &idle);
    stage.ConnectInput(&input);
    stage.ConnectOutput(&output);
    if (fullOutput) {
      Fill(input, Ramp16(44100));
      input.SetEndOfData(true);
    }
    stage.Configure(nullptr, 0, Pcm(44100, 2, 2));
    ASSERT_EQ(stage.Start(), 0);
    if (fullOutput) {
      while (output.GetFree() != 0) std::this_thread::yield();
    }
    EXPECT_EQ(stage.Stop(), 0);
    EXPECT_FALSE(stage.IsRunning());
    EXPECT_EQ(stage.Stop(), 0);

    output.Reset();
    input.Reset();
    Fill(input, Ramp16(10));
    input.SetEndOfData(true);
    ASSERT_EQ(stage.Start(), 0);
    while (!output.IsEndOfData()) std::this_thread::yield();
    EXPECT_EQ(output.GetReadable(), 40u);
    stage.Close();
    stage.ClearInput();
    stage.ClearOutput();
  }
}

// The owner may stop the stage from inside a report on the decode thread (the end of playback
// told there), part way through the stream: the thread and its graph, still holding what it had
// read, stay until the thread has ended. The next Start decodes its input from a fresh graph, with
// nothing of the stopped run in front of it: as a stage that never ran does.
TEST(DecoderStage, AStartAfterAStopFromTheDecodeThreadDecodesAsAFreshStage) {
  struct Case {
    const char* name;
    CMediaFormat format;
    std::vector<uint8_t> input;
  };
  const std::string mp3 = std::string(TAVORO_TEST_DATA) + "/mp3/m1_48k_stereo_noise.mp3";
  const Case cases[] = {
      {"linear PCM", Pcm(44100, 2, 2), Ramp16(44100)},
      {"MP3", Pcm(48000, 2, 2, kCodecMp3), testsupport::ReadFileBytes(mp3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decode = [&](Rig& rig) {
      Fill(rig.input, c.input);
      rig.input.SetEndOfData(true);
      ASSERT_EQ(rig.stage.Start(), 0);
    };
    Rig fresh(8192);
    fresh.stage.Configure(nullptr, 0, c.format);
    decode(fresh);
    ASSERT_EQ(fresh.collector.ended.Wait(10000), platform::WaitResult::Signaled);

    Rig rig(8192);
    rig.stage.Configure(nullptr, 0, c.format);
    // The first run stops at its first output and reads nothing. Its loop ends once the report
    // returns, and marks its output ended; a late report of it, before the next Start has waited
    // for its thread, finds the output emptied.
    std::atomic<bool> stopAtOnce{true};
    platform::Event firstRunOver{true, false};
    rig.collector.onDataAvailable = [&] {
      if (!stopAtOnce) {
        rig.collector.Take();
        return;
      }
      rig.stage.Stop();
      if (rig.output.IsEndOfData()) firstRunOver.Set();
    };
    decode(rig);
    ASSERT_EQ(firstRunOver.Wait(10000), platform::WaitResult::Signaled);
    rig.output.Reset();
    rig.input.Reset();
    stopAtOnce = false;
    decode(rig);
    ASSERT_EQ(rig.collector.ended.Wait(10000), platform::WaitResult::Signaled);
    const std::vector<uint8_t> once = fresh.collector.Bytes(), again = rig.collector.Bytes();
    EXPECT_GT(once.size(), 8192u) << "a run longer than the output ring";
    ASSERT_EQ(again.size(), once.size()) << "the stopped run's bytes come first";
    EXPECT_TRUE(again == once);
  }
}

}  // namespace
}  // namespace engine
