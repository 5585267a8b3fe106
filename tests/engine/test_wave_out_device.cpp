/*
 * Exercises the wave output device against an output picked through the TAVORO_AUDIO environment
 * variable, which the fixture points at a WAV file in a per-process temporary folder and sets back
 * to null afterwards. Small subclasses override OnBufferDone to count, sum or hold the buffers the
 * device hands back, and tests wait on those callbacks. The cases run from opening and refusing
 * writes, through volume, meter and position, to a ring-backed device, a failing write and stops
 * that wait for the last callback.
 */
#include <gtest/gtest.h>

#include "tests/engine/recording_element.h"

#include "tests/support/device_volume_sandbox.h"
#include "tests/support/process_threads.h"

#include <sys/resource.h>
#include <csignal>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/media_format.h"
#include "engine/ring_buffer.h"
#include "engine/wave_out_device.h"
#include "platform/event.h"

using namespace engine;

namespace {

// The frame is channels times bits over 8 bytes: 2 channels of 16 bits give 4, so 44100 Hz gives
// 176400 bytes a second, the one-second buffer of the position test.
platform::WaveFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
  platform::WaveFormat f;
  f.channels = channels;
  f.samplesPerSec = rate;
  f.bitsPerSample = bits;
  f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
  f.avgBytesPerSec = rate * f.blockAlign;
  return f;
}

// Counts returned buffers and lets a test wait for them.
class CountingDevice : public CWaveOutDevice {
 public:
  // Closes before the members below are destroyed, since a close hands queued buffers back through
  // OnBufferDone, which writes to them.
  ~CountingDevice() override { Close(); }
  std::atomic<int> done{0};
  std::atomic<uint32_t> bytes{0};
  platform::Event returned{false, false};

  // Loops because one signal may cover several returns; gives up with false once 2000 ms pass with
  // no return at all, so the whole wait may take longer than that.
  bool WaitFor(int count) {
    while (done.load() < count)
      if (returned.Wait(2000) == platform::WaitResult::Timeout) return false;
    return true;
  }

 protected:
  void OnBufferDone(const uint8_t*, uint32_t length) override {
    bytes += length;
    // The count goes up before the event is set, so a waiter woken by it already sees the new
    // count.
    done++;
    returned.Set();
  }
};

class WaveOutDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("tavoro_device_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    setenv("TAVORO_AUDIO", ("wav:" + (dir / "out.wav").string()).c_str(), 1);
  }
  void TearDown() override {
    setenv("TAVORO_AUDIO", "null", 1);
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  testsupport::DeviceVolumeSandbox m_volume;
};

}  // namespace

TEST_F(WaveOutDeviceTest, OpensWithAtLeastTwoHeaders) {
  for (int count : {0, 1, 2, 19}) {
    CWaveOutDevice device;
    ASSERT_EQ(device.Open(Pcm(2, 44100, 16), count), 0);
    // Counts below 2 are raised to 2: 0, 1 and 2 all give 2, while 19 stays 19.
    EXPECT_EQ(device.GetHeaderCount(), std::max(count, 2));
    EXPECT_EQ(device.HasFreeHeader(), 1);
    EXPECT_EQ(device.Close(), 0);
    EXPECT_EQ(device.GetHeaderCount(), 0);
  }
}

TEST_F(WaveOutDeviceTest, WriteRefusesWithoutStreamDataOrFreeHeader) {
  CountingDevice device;
  std::vector<uint8_t> pcm(400, 0);
  EXPECT_EQ(device.Write(pcm.data(), 400), kWaveDeviceNotOpen);
  EXPECT_EQ(device.Close(), kWaveDeviceNotOpen);
  EXPECT_EQ(device.Pause(), kWaveDeviceNotOpen);
  ASSERT_EQ(device.Open(Pcm(2, 44100, 16), 2), 0);
  // Paused, nothing plays, so each written buffer keeps its header until the close.
  ASSERT_EQ(device.Pause(), 0);
  EXPECT_EQ(device.Write(pcm.data(), 0), kWaveDeviceNotOpen);
  EXPECT_EQ(device.Write(pcm.data(), -4), kWaveDeviceNotOpen);
  EXPECT_EQ(device.Write(pcm.data(), 400), 0);
  EXPECT_EQ(device.Write(pcm.data(), 400), 0);
  EXPECT_EQ(device.HasFreeHeader(), 0);
  EXPECT_EQ(device.Write(pcm.data(), 400), kWaveDeviceNoHeader);
  // Closing returns every queued buffer to its owner.
  EXPECT_EQ(device.Close(), 0);
  EXPECT_EQ(device.done.load(), 2);
}

TEST_F(WaveOutDeviceTest, FailedOpenGivesTheDeviceErrorAndLeavesNoThread) {
  setenv("TAVORO_AUDIO", "alsa:tavoro_missing_pcm", 1);
  // Counted before the device exists, so the settled count after the failed open shows the device
  // left no thread running.
  int before = testsupport::ProcessThreadCount();
  {
    CWaveOutDevice device;
    EXPECT_EQ(device.Open(Pcm(2, 44100, 16), 4), kWaveDeviceOpenFailed);
    EXPECT_FALSE(device.IsOpen());
    EXPECT_NE(device.LastErrorText().find("tavoro_missing_pcm"), std::string::npos);
    EXPECT_EQ(testsupport::ThreadCountSettledAt(before), before);
  }
  EXPECT_STREQ(WaveDeviceResultText(kWaveDeviceOpenFailed), "the sound device could not be opened");
}

TEST_F(WaveOutDeviceTest, VolumeLevelsMapToTheSixteenBitScale) {
  CWaveOutDevice device;
  int levels[2] = {5000, -1};
  // Accepted before Open; 5000 goes through the 16-bit scale and comes back one lower, while the
  // ends 10000 and 0 come back exact after Open.
  ASSERT_EQ(device.SetVolume(levels, 2), 0);
  int read[2] = {0, 0};
  device.GetVolume(read, 2);
  EXPECT_EQ(read[0], 4999);  // 0x7FFF back to the 0..10000 scale
  ASSERT_EQ(device.Open(Pcm(2, 44100, 16), 2), 0);
  int both[2] = {10000, 0};
  ASSERT_EQ(device.SetVolume(both, 2), 0);
  device.GetVolume(read, 2);
  EXPECT_EQ(read[0], 10000);
  EXPECT_EQ(read[1], 0);
}

struct MeterCase {
  const char* name;
  uint16_t channels, bits;
  std::vector<uint8_t> bytes;
  int left, right;
};

TEST_F(WaveOutDeviceTest, LevelMeterMeasuresTheLastQuarterOfEachBuffer) {
  auto sixteen = [](std::vector<int16_t> samples) {
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
  };
  // A 1000-byte buffer is measured from byte 704 on: the loud sample before it does not count.
  std::vector<int16_t> long16(500, 10);
  long16[100] = 30000;
  long16[352] = -2000;  // byte 704, left
  // Index 499 is odd, and stereo samples alternate left and right, so this one is on the right.
  long16[499] = 1234;   // right
  std::vector<uint8_t> short8(100, 128);
  short8[0] = 128 + 50;  // a short buffer is measured from its first byte
  short8[1] = 128 - 7;
  // Levels are magnitudes: -3000 gives 3000, and mono shows the larger one on both sides; 8-bit
  // samples are offsets from 128, so 178 and 121 give 50 and 7, shifted up by 8 bits to 12800 and
  // 1792.
  std::vector<MeterCase> cases = {
      {"mono 16-bit takes the larger", 1, 16, sixteen({100, -3000}), 3000, 3000},
      {"stereo from byte 704", 2, 16, sixteen(long16), 2000, 1234},
      {"8-bit scaled to 16", 2, 8, short8, 50 << 8, 7 << 8},
  };
  for (const auto& c : cases) {
    CountingDevice device;
    ASSERT_EQ(device.Open(Pcm(c.channels, 8000, c.bits), 4), 0) << c.name;
    device.SetMeterEnabled(true);
    ASSERT_EQ(device.Write(c.bytes.data(), static_cast<int>(c.bytes.size())), 0);
    ASSERT_TRUE(device.WaitFor(1)) << c.name;
    int levels[2];
    device.GetLevels(levels, 2);
    EXPECT_EQ(levels[0], c.left) << c.name;
    EXPECT_EQ(levels[1], c.right) << c.name;
    device.Pause();
    device.GetLevels(levels, 2);
    EXPECT_EQ(levels[0], 0) << "pausing clears the meter";
  }
}

TEST_F(WaveOutDeviceTest, PositionCountsPlayedTimeAndResetRestartsIt) {
  CountingDevice device;
  ASSERT_EQ(device.Open(Pcm(2, 44100, 16), 4), 0);
  // 125 ms at 176400 bytes a second is 22050 bytes, cut to 22048, a whole number of 4-byte frames.
  EXPECT_EQ(device.MsToBytes(125), 22048u);
  std::vector<uint8_t> second(176400, 0);
  ASSERT_EQ(device.Write(second.data(), 176400), 0);
  ASSERT_TRUE(device.WaitFor(1));
  EXPECT_EQ(device.GetPosition(), 1000u);
  ASSERT_EQ(device.Reset(), 0);
  EXPECT_EQ(device.GetPosition(), 0u);
}

TEST_F(WaveOutDeviceTest, BufferedDeviceReleasesReturnedSpansInItsRingBuffer) {
  // The ring tells its producer when the device has released the span.
  platform::Event released{true, false};
  engine::testing::RecordingElement producer;
  producer.onSpaceAvailable = [&released] { released.Set(); };
  CRingBuffer ring(10000, &producer, nullptr);
  uint8_t* write = ring.ReserveWrite(8000);
  ASSERT_NE(write, nullptr);
  std::memset(write, 0, 8000);
  ring.CommitWrite(8000);
  CBufferedWaveOutDevice device;
  // The device reports each returned span to the ring, which is what frees it.
  device.SetListener(&ring);
  ASSERT_EQ(device.Open(Pcm(2, 44100, 16), 4), 0);
  const uint8_t* span = ring.ReserveRead(4000);
  ASSERT_NE(span, nullptr);
  // Reading reserved the 4000 bytes without freeing them; they count as free only after the device
  // hands the span back, so the free space grows by exactly 4000.
  size_t freeBefore = ring.GetFree();
  ASSERT_EQ(device.Write(span, 4000), 0);
  ASSERT_EQ(released.Wait(5000), platform::WaitResult::Signaled);
  EXPECT_EQ(ring.GetFree(), freeBefore + 4000);
  EXPECT_EQ(device.Close(), 0);
  ring.DetachListeners();
}

TEST_F(WaveOutDeviceTest, DeviceThatFailsWhilePlayingReturnsItsBuffersAndRefusesMore) {
  // A file-size limit makes the WAV device's writes fail part way, as a full disk would.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Ignoring SIGXFSZ turns a write past the limit into a failed write instead of ending the
  // process.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Two 16000-byte buffers, 32000 bytes together, cannot both fit under this 20000-byte limit.
  small.rlim_cur = 20000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  {
    CountingDevice device;
    ASSERT_EQ(device.Open(Pcm(2, 44100, 16), 4), 0);
    std::vector<uint8_t> pcm(16000, 0);
    ASSERT_EQ(device.Write(pcm.data(), 16000), 0);
    ASSERT_EQ(device.Write(pcm.data(), 16000), 0);
    EXPECT_TRUE(device.WaitFor(2)) << "buffers come back although the device failed";
    // After the failure the device refuses further writes with kWaveDeviceCallFailed and keeps a
    // text naming the failed write.
    EXPECT_EQ(device.Write(pcm.data(), 16000), kWaveDeviceCallFailed);
    EXPECT_NE(device.LastErrorText().find("cannot write"), std::string::npos) << device.LastErrorText();
    EXPECT_EQ(device.Close(), 0);
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
}

// Holds each returned span inside OnBufferDone until the test lets it go, and notes whether
// the device's Reset or Close had already come back meanwhile.
class HoldingDevice : public CWaveOutDevice {
 public:
  ~HoldingDevice() override { Close(); }
  platform::Event waitReturned{true, false};
  platform::Event left{true, false};
  // Set when waitReturned was signaled during the 300 ms hold, that is, when Reset or Close came
  // back while this callback still ran.
  std::atomic<bool> waitEndedInside{false};

 protected:
  void OnBufferDone(const uint8_t*, uint32_t) override {
    // Long past the moment a wait that ignored this call would have ended.
    if (waitReturned.Wait(300) == platform::WaitResult::Signaled) waitEndedInside = true;
    left.Set();
  }
};

TEST_F(WaveOutDeviceTest, ResetAndCloseReturnOnlyAfterTheLastSpanWasHandedBack) {
  // What OnBufferDone sets off (a release in the ring, the producer reading on) must be over when
  // a stop returns, or it runs on into the next start's reads.
  for (bool close : {false, true}) {
    SCOPED_TRACE(close ? "Close" : "Reset");
    HoldingDevice device;
    ASSERT_EQ(device.Open(Pcm(2, 44100, 16), 4), 0);
    // Paused, so the span is handed back by the Reset or Close rather than by playback.
    ASSERT_EQ(device.Pause(), 0);
    std::vector<uint8_t> pcm(4000, 0);
    ASSERT_EQ(device.Write(pcm.data(), 4000), 0);
    EXPECT_EQ(close ? device.Close() : device.Reset(), 0);
    // Set only after the stop returned: a callback still in its hold now sees it and marks
    // waitEndedInside, while one that already ran out its 300 ms does not.
    device.waitReturned.Set();
    ASSERT_EQ(device.left.Wait(5000), platform::WaitResult::Signaled) << "the span was handed back";
    EXPECT_FALSE(device.waitEndedInside) << "the wait ended before OnBufferDone had run";
  }
}
