#include <gtest/gtest.h>

#include "support/file_bytes.h"
#include "support/pcm16_format.h"
#include "tests/support/device_volume_sandbox.h"
#include "tests/support/process_threads.h"
#include "tests/support/thread_rest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/wave_out.h"

using namespace platform;

namespace {

// The files the devices wrote, in a folder of this run that goes when the tests end.
std::string TempPath(const std::string& name) {
  static const struct RunFolder {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("tavoro_wave_" + std::to_string(getpid()));
    ~RunFolder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } folder;
  std::filesystem::create_directories(folder.path);
  return (folder.path / name).string();
}

std::vector<uint8_t> Ramp(size_t bytes, int seed) {
  std::vector<uint8_t> data(bytes);
  for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>((i * 7 + seed) & 0xFF);
  return data;
}

WaveFormat Pcm16(uint16_t channels, uint32_t rate) { return testsupport::Pcm16Format(channels, rate); }

// Collects WOM_DONE messages until `count` buffers came back or a second passed.
std::vector<WaveHeader*> WaitDone(WaveMessageQueue& queue, size_t count) {
  std::vector<WaveHeader*> done;
  WaveMessage message;
  while (done.size() < count && queue.Get(message, 1000))
    if (message.type == WaveMessageType::Done) done.push_back(message.header);
  return done;
}

class WaveOutTest : public ::testing::Test {
 protected:
  void UseDevice(const std::string& device) { setenv("TAVORO_AUDIO", device.c_str(), 1); }
  void TearDown() override { setenv("TAVORO_AUDIO", "null", 1); }
  testsupport::DeviceVolumeSandbox m_volume;
};

// Plays buffers through the named device and returns them in order.
void PlayAll(const WaveFormat& format, const std::vector<std::vector<uint8_t>>& buffers) {
  WaveMessageQueue queue;
  std::unique_ptr<WaveOut> stream;
  ASSERT_EQ(WaveOut::Open(stream, format, &queue), kWaveOk) << WaveOut::LastOpenError();
  std::vector<WaveHeader> headers(buffers.size());
  for (size_t i = 0; i < buffers.size(); ++i) {
    headers[i].data = buffers[i].data();
    headers[i].length = static_cast<uint32_t>(buffers[i].size());
    ASSERT_EQ(stream->Prepare(&headers[i]), kWaveOk);
    ASSERT_EQ(stream->Write(&headers[i]), kWaveOk);
  }
  auto done = WaitDone(queue, buffers.size());
  ASSERT_EQ(done.size(), buffers.size());
  for (size_t i = 0; i < done.size(); ++i) {
    EXPECT_EQ(done[i], &headers[i]) << "buffers come back in the order they were written";
    EXPECT_TRUE(done[i]->flags & kWaveHeaderDone);
    EXPECT_EQ(stream->Unprepare(done[i]), kWaveOk);
  }
  EXPECT_EQ(stream->Close(), kWaveOk);
}

}  // namespace

TEST_F(WaveOutTest, WavDeviceWritesWhatIsPlayed) {
  std::string path = TempPath("played.wav");
  UseDevice("wav:" + path);
  auto a = Ramp(4000, 1), b = Ramp(17, 2), c = Ramp(44100, 3);  // b holds a partial frame
  PlayAll(Pcm16(2, 22050), {a, b, c});
  auto file = testsupport::ReadFileBytes(path);
  ASSERT_GE(file.size(), 44u);
  std::vector<uint8_t> expected(a);
  expected.insert(expected.end(), b.begin(), b.begin() + 16);
  expected.insert(expected.end(), c.begin(), c.end());
  ASSERT_EQ(file.size(), 44 + expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin() + 44));
  uint32_t dataSize;
  std::memcpy(&dataSize, file.data() + 40, 4);
  EXPECT_EQ(dataSize, expected.size());
}

// A WAV output that names a FIFO (to feed an encoder) is refused at once, with a reader or
// without one: the header's sizes are written back, which only a regular file can take, and an
// open that waited for a reader would hold the window for as long as none comes.
TEST_F(WaveOutTest, WavDeviceOnAFifoIsRefusedAtOnce) {
  const std::string path = TempPath("encoder.fifo");
  std::filesystem::remove(path);
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  UseDevice("wav:" + path);
  for (bool withReader : {false, true}) {
    SCOPED_TRACE(withReader);
    const int reader = withReader ? open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    WaveMessageQueue queue;
    std::unique_ptr<WaveOut> stream;
    EXPECT_EQ(WaveOut::Open(stream, Pcm16(2, 44100), &queue), kWaveNoDriver);
    EXPECT_EQ(stream, nullptr);
    EXPECT_NE(WaveOut::LastOpenError().find(path), std::string::npos) << WaveOut::LastOpenError();
    if (reader >= 0) close(reader);
  }
  std::filesystem::remove(path);
}

TEST_F(WaveOutTest, AlsaDeviceReceivesThePcmUnchanged) {
  std::string path = TempPath("alsa.raw");
  std::filesystem::remove(path);
  UseDevice("alsa:file:'" + path + "',raw");
  auto a = Ramp(8820, 5), b = Ramp(35280, 9);
  PlayAll(Pcm16(2, 44100), {a, b});
  auto file = testsupport::ReadFileBytes(path);
  std::vector<uint8_t> expected(a);
  expected.insert(expected.end(), b.begin(), b.end());
  ASSERT_GE(file.size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin()));
  for (size_t i = expected.size(); i < file.size(); ++i) ASSERT_EQ(file[i], 0) << "padding after the sound is silence";
}

TEST_F(WaveOutTest, MissingAlsaDeviceFailsToOpenAndLeavesNoThread) {
  UseDevice("alsa:no_such_pcm_tavoro");
  int before = testsupport::ProcessThreadCount();
  WaveMessageQueue queue;
  std::unique_ptr<WaveOut> stream;
  EXPECT_EQ(WaveOut::Open(stream, Pcm16(2, 44100), &queue), kWaveNoDriver);
  EXPECT_EQ(stream, nullptr);
  EXPECT_NE(WaveOut::LastOpenError().find("no_such_pcm_tavoro"), std::string::npos);
  EXPECT_EQ(testsupport::ThreadCountSettledAt(before), before);
}

TEST_F(WaveOutTest, RefusesFormatsItCannotPlay) {
  UseDevice("null");
  struct Case {
    uint16_t tag, channels, bits, blockAlign;
    uint32_t rate;
  } cases[] = {{3, 2, 16, 4, 44100}, {1, 0, 16, 0, 44100}, {1, 2, 24, 6, 44100}, {1, 2, 16, 4, 0}, {1, 2, 16, 3, 44100}};
  for (const auto& c : cases) {
    WaveFormat f;
    f.formatTag = c.tag;
    f.channels = c.channels;
    f.bitsPerSample = c.bits;
    f.blockAlign = c.blockAlign;
    f.samplesPerSec = c.rate;
    std::unique_ptr<WaveOut> stream;
    EXPECT_EQ(WaveOut::Open(stream, f, nullptr), kWaveBadFormat) << c.tag << "/" << c.channels << "/" << c.bits;
  }
  UseDevice("nonsense");
  std::unique_ptr<WaveOut> stream;
  EXPECT_EQ(WaveOut::Open(stream, Pcm16(2, 44100), nullptr), kWaveNoDriver);
}

TEST_F(WaveOutTest, PausedStreamHoldsBuffersUntilRestart) {
  UseDevice("null");
  WaveMessageQueue queue;
  std::unique_ptr<WaveOut> stream;
  const std::set<pid_t> before = testsupport::ThreadIds();
  ASSERT_EQ(WaveOut::Open(stream, Pcm16(1, 8000), &queue), kWaveOk);
  const std::set<pid_t> playback = testsupport::ThreadsStartedSince(before);
  ASSERT_EQ(playback.size(), 1u);
  WaveMessage message;
  ASSERT_TRUE(queue.Get(message, 1000));
  EXPECT_EQ(message.type, WaveMessageType::Open);
  ASSERT_EQ(stream->Pause(), kWaveOk);
  auto data = Ramp(160, 0);  // 10 ms
  WaveHeader header{data.data(), static_cast<uint32_t>(data.size()), 0, 0};
  EXPECT_EQ(stream->Write(&header), kWaveUnprepared);
  stream->Prepare(&header);
  ASSERT_EQ(stream->Write(&header), kWaveOk);
  // The write woke the playback thread; once it rests again with the buffer queued, no
  // message can come until something wakes it.
  bool posted = true;
  ASSERT_TRUE(testsupport::WhileThreadsRest(playback, [&] { posted = queue.Get(message, 0); }));
  EXPECT_FALSE(posted) << "a paused stream handed a buffer back";
  EXPECT_EQ(stream->Unprepare(&header), kWaveStillPlaying);
  EXPECT_EQ(stream->Close(), kWaveStillPlaying);
  ASSERT_EQ(stream->Restart(), kWaveOk);
  EXPECT_EQ(WaitDone(queue, 1).size(), 1u);
  WavePosition position;
  stream->GetPosition(position);
  EXPECT_EQ(position.value, 80u);
  EXPECT_EQ(stream->Close(), kWaveOk);
  ASSERT_TRUE(queue.Get(message, 1000));
  EXPECT_EQ(message.type, WaveMessageType::Close);
}

TEST_F(WaveOutTest, ResetReturnsEveryBufferAndClearsThePosition) {
  UseDevice("null");
  WaveMessageQueue queue;
  std::unique_ptr<WaveOut> stream;
  ASSERT_EQ(WaveOut::Open(stream, Pcm16(2, 8000), &queue), kWaveOk);
  stream->Pause();
  auto data = Ramp(32000, 0);
  std::vector<WaveHeader> headers(3, WaveHeader{data.data(), static_cast<uint32_t>(data.size()), 0, 0});
  for (auto& h : headers) {
    stream->Prepare(&h);
    ASSERT_EQ(stream->Write(&h), kWaveOk);
  }
  ASSERT_EQ(stream->Reset(), kWaveOk);
  auto done = WaitDone(queue, 3);
  ASSERT_EQ(done.size(), 3u);
  EXPECT_EQ(done[0], &headers[0]);
  EXPECT_EQ(done[2], &headers[2]);
  WavePosition position;
  stream->GetPosition(position);
  EXPECT_EQ(position.value, 0u);
  EXPECT_EQ(stream->Close(), kWaveOk);
}

TEST_F(WaveOutTest, VolumeScalesTheSamples) {
  std::string path = TempPath("volume.wav");
  UseDevice("wav:" + path);
  std::vector<int16_t> samples = {1000, -1000, 32767, -32768};
  std::vector<uint8_t> bytes(samples.size() * 2);
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  WaveMessageQueue queue;
  std::unique_ptr<WaveOut> stream;
  ASSERT_EQ(WaveOut::Open(stream, Pcm16(2, 8000), &queue), kWaveOk);
  ASSERT_EQ(stream->SetVolume(0xFFFF0000u | 0x7FFF), kWaveOk);  // left half, right full
  uint32_t volume = 0;
  stream->GetVolume(volume);
  EXPECT_EQ(volume, 0xFFFF7FFFu);
  WaveHeader header{bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 0};
  stream->Prepare(&header);
  stream->Write(&header);
  ASSERT_EQ(WaitDone(queue, 1).size(), 1u);
  stream->Close();
  auto file = testsupport::ReadFileBytes(path);
  ASSERT_EQ(file.size(), 44 + bytes.size());
  int16_t out[4];
  std::memcpy(out, file.data() + 44, sizeof out);
  EXPECT_EQ(out[0], 499);
  EXPECT_EQ(out[1], -1000);
  EXPECT_EQ(out[2], 16383);
  EXPECT_EQ(out[3], -32768);
}

namespace {

// Positions read until one passes `frames`; false after a bound.
bool PositionPasses(WaveOut& stream, uint32_t frames) {
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  WavePosition position;
  while (std::chrono::steady_clock::now() < bound) {
    stream.GetPosition(position);
    if (position.value > frames) return true;
    std::this_thread::yield();
  }
  return false;
}

}  // namespace

// The null device takes a whole buffer at once and counts it heard as its time passes: the
// buffer comes back no sooner than it would have been heard, the position between is what has
// been heard, and a pause or reset takes effect at once, not after the buffer's time.
TEST_F(WaveOutTest, NullDevicePlaysInRealTimeAndAnswersAtOnce) {
  UseDevice("null");
  using std::chrono::steady_clock;
  WaveMessageQueue queue;
  std::unique_ptr<WaveOut> stream;
  ASSERT_EQ(WaveOut::Open(stream, Pcm16(1, 8000), &queue), kWaveOk);
  auto shortData = Ramp(3200, 1);   // 200 ms
  auto longData = Ramp(320000, 2);  // 20 s
  WaveHeader shortHeader{shortData.data(), static_cast<uint32_t>(shortData.size()), 0, 0};
  WaveHeader longHeader{longData.data(), static_cast<uint32_t>(longData.size()), 0, 0};
  stream->Prepare(&shortHeader);
  stream->Prepare(&longHeader);

  // In real time, never ahead of it.
  const auto written = steady_clock::now();
  ASSERT_EQ(stream->Write(&shortHeader), kWaveOk);
  ASSERT_EQ(WaitDone(queue, 1).size(), 1u);
  EXPECT_GE(steady_clock::now() - written, std::chrono::milliseconds(200));
  WavePosition position;
  stream->GetPosition(position);
  EXPECT_EQ(position.value, 1600u);

  // Handed over whole, counted as heard only as time passes; a pause holds the position.
  ASSERT_EQ(stream->Write(&longHeader), kWaveOk);
  ASSERT_TRUE(PositionPasses(*stream, 1600));
  ASSERT_EQ(stream->Pause(), kWaveOk);
  WavePosition paused;
  stream->GetPosition(paused);
  EXPECT_LT(paused.value, 1600u + 80000u) << "the position counts what was heard, not what was handed over";
  WaveMessage message;
  EXPECT_FALSE(queue.Get(message, 100)) << "a paused stream handed a buffer back";
  stream->GetPosition(position);
  EXPECT_EQ(position.value, paused.value);

  // A reset ends the rest over the long buffer: a short one written next plays at once.
  ASSERT_EQ(stream->Restart(), kWaveOk);
  ASSERT_TRUE(PositionPasses(*stream, paused.value));
  ASSERT_EQ(stream->Reset(), kWaveOk);
  ASSERT_EQ(WaitDone(queue, 1).size(), 1u);
  const auto rewritten = steady_clock::now();
  ASSERT_EQ(stream->Write(&shortHeader), kWaveOk);
  ASSERT_EQ(WaitDone(queue, 1).size(), 1u);
  EXPECT_LT(steady_clock::now() - rewritten, std::chrono::seconds(5));
  stream->GetPosition(position);
  EXPECT_EQ(position.value, 1600u);
  EXPECT_EQ(stream->Close(), kWaveOk);
}
