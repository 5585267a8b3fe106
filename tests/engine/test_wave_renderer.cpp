#include <gtest/gtest.h>

#include "support/file_bytes.h"
#include "tests/support/device_volume_sandbox.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/process_threads.h"
#include "tests/support/thread_rest.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <utility>

#include "engine/block_queue.h"
#include "engine/engine_errors.h"
#include "foundation/player_settings.h"
#include "raw_pcm_player.h"
#include "recording_element.h"

using namespace engine;
using namespace engine::testing;

namespace {

std::vector<int16_t> Samples(const std::vector<uint8_t>& bytes, size_t from = 0) {
  std::vector<int16_t> s((bytes.size() - from) / 2);
  std::memcpy(s.data(), bytes.data() + from, s.size() * 2);
  return s;
}

class PlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("tavoro_render_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    setenv("TAVORO_AUDIO", "null", 1);
    std::filesystem::remove_all(dir);
  }
  testsupport::DeviceVolumeSandbox m_volume;
  std::string WritePcm(const std::vector<int16_t>& samples) {
    auto path = dir / "input.pcm";
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    return path.string();
  }
  std::vector<int16_t> Noise(size_t count) {
    std::mt19937 rng(42);
    std::vector<int16_t> s(count);
    for (auto& v : s) v = static_cast<int16_t>(rng());
    return s;
  }
  std::filesystem::path dir;
};

}  // namespace

TEST_F(PlaybackTest, PcmReachesAlsaUnchangedAndTheEndIsReported) {
  auto capture = dir / "alsa.raw";
  setenv("TAVORO_AUDIO", ("alsa:file:'" + capture.string() + "',raw").c_str(), 1);
  auto input = Noise(44100 * 2 * 3 / 2 + 6);  // 1.5 s of stereo and an odd tail
  RecordingService service;
  RawPcmPlayer player(&service, Pcm16(2, 44100), 352800);
  ASSERT_EQ(player.Open(WritePcm(input)), 0);
  ASSERT_EQ(player.Play(), 0);
  ASSERT_EQ(service.stopped.Wait(10000), platform::WaitResult::Signaled);
  EXPECT_EQ(service.Events(), std::vector<std::string>{"stopped 1"});
  EXPECT_FALSE(player.IsPlaying());
  player.Close();
  auto played = Samples(testsupport::ReadFileBytes(capture));
  ASSERT_GE(played.size(), input.size());
  EXPECT_TRUE(std::equal(input.begin(), input.end(), played.begin()));
}

TEST_F(PlaybackTest, PauseHoldsThePositionAndPlayResumes) {
  setenv("TAVORO_AUDIO", "null", 1);
  RecordingService service;
  RawPcmPlayer player(&service, Pcm16(1, 8000), 16000);
  const std::set<pid_t> before = testsupport::ThreadIds();
  ASSERT_EQ(player.Open(WritePcm(std::vector<int16_t>(4000, 100))), 0);  // 0.5 s
  ASSERT_EQ(player.Play(), 0);
  // The stream's playback thread and the device's callback thread: all that moves the sound.
  const std::set<pid_t> chain = testsupport::ThreadsStartedSince(before);
  ASSERT_FALSE(chain.empty());
  // A first span has been played and handed back.
  ASSERT_EQ(player.Source()->spaceFreed.Wait(5000), platform::WaitResult::Signaled);
  ASSERT_EQ(player.Pause(), 0);
  EXPECT_TRUE(player.IsPaused());
  // Paused, the chain's threads come to rest with sound still queued: while none of them runs,
  // neither the position nor the end of the track can move. A pause that did not hold would
  // keep them busy until the track had ended.
  uint32_t paused = 0;
  bool ended = true;
  ASSERT_TRUE(testsupport::WhileThreadsRest(chain, [&] {
    paused = player.GetPosition();
    ended = service.stopped.Wait(0) == platform::WaitResult::Signaled;
  }));
  EXPECT_FALSE(ended) << "the track ended while paused";
  EXPECT_GT(paused, 0u);
  EXPECT_LT(paused, 500u);
  EXPECT_EQ(service.Count("stopped 1"), 0u);
  ASSERT_EQ(player.Play(), 0);
  ASSERT_EQ(service.stopped.Wait(5000), platform::WaitResult::Signaled);
  EXPECT_EQ(service.Events().back(), "stopped 1");
}

TEST_F(PlaybackTest, SeekPlaysFromTheNewPositionAndKeepsTheTrackTime) {
  auto wav = dir / "out.wav";
  setenv("TAVORO_AUDIO", ("wav:" + wav.string()).c_str(), 1);
  std::vector<int16_t> input(8000);
  for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<int16_t>(i);
  RecordingService service;
  RawPcmPlayer player(&service, Pcm16(1, 8000), 8000);
  ASSERT_EQ(player.Open(WritePcm(input)), 0);
  ASSERT_EQ(player.Prepare(), 0);  // spans wait on the paused device
  EXPECT_EQ(player.Seek(500), 500u);
  EXPECT_TRUE(player.IsPrepared());
  EXPECT_FALSE(player.IsPlaying());
  ASSERT_EQ(player.Play(), 0);
  ASSERT_EQ(service.stopped.Wait(5000), platform::WaitResult::Signaled);
  auto played = Samples(testsupport::ReadFileBytes(wav), 44);
  ASSERT_EQ(played.size(), 4000u);
  EXPECT_EQ(played.front(), 4000);
  EXPECT_EQ(played.back(), 7999);
}

TEST_F(PlaybackTest, VolumeScalesWhatIsPlayed) {
  auto wav = dir / "out.wav";
  setenv("TAVORO_AUDIO", ("wav:" + wav.string()).c_str(), 1);
  RecordingService service;
  RawPcmPlayer player(&service, Pcm16(2, 8000), 16000);
  ASSERT_EQ(player.Open(WritePcm(std::vector<int16_t>(1000, 20000))), 0);
  int32_t levels[2] = {5000, 10000};
  ASSERT_EQ(player.SetVolume(levels, 2), 0);
  int32_t read[2];
  player.GetVolume(read, 2);
  EXPECT_EQ(read[0], 4999);
  EXPECT_EQ(read[1], 10000);
  ASSERT_EQ(player.Play(), 0);
  ASSERT_EQ(service.stopped.Wait(5000), platform::WaitResult::Signaled);
  auto played = Samples(testsupport::ReadFileBytes(wav), 44);
  ASSERT_EQ(played.size(), 1000u);
  EXPECT_EQ(played[0], 20000 * 0x7FFF / 0xFFFF);
  EXPECT_EQ(played[1], 20000);
}

TEST_F(PlaybackTest, FadesRampLinearlyInWholePercents) {
  auto wav = dir / "out.wav";
  setenv("TAVORO_AUDIO", ("wav:" + wav.string()).c_str(), 1);
  RecordingService service;
  RawPcmPlayer player(&service, Pcm16(1, 8000), 16000);
  ASSERT_EQ(player.Open(WritePcm(std::vector<int16_t>(8000, 10000))), 0);  // 1 s
  player.Renderer()->SetFadeTimes(CFadeTimes{100, 250});
  player.Renderer()->SetPlayLength(1000);
  ASSERT_EQ(player.Play(), 0);
  ASSERT_EQ(service.stopped.Wait(5000), platform::WaitResult::Signaled);
  auto played = Samples(testsupport::ReadFileBytes(wav), 44);
  ASSERT_EQ(played.size(), 8000u);
  const uint32_t fadeIn = 1600, fadeOutLength = 4000, end = 16000, start = end - fadeOutLength;  // bytes
  for (uint32_t i = 0; i < played.size(); ++i) {
    uint32_t p = 2 * i;
    int expected = 10000;
    if (p < fadeIn) expected = expected * static_cast<int>(p * 100 / fadeIn) / 100;
    if (p >= start) expected = expected * static_cast<int>((end - p) * 100 / fadeOutLength) / 100;
    ASSERT_EQ(played[i], expected) << "sample " << i;
  }
}

// A track file's fade-out without a play length (its end unknown to the renderer) leaves the
// sound as it is, from the start and after a seek alike; the seek once wrapped the fade's end
// point in front of the position and silenced the rest.
TEST_F(PlaybackTest, AFadeOutWithoutAPlayLengthLeavesTheSoundAsItIs) {
  for (uint32_t seekMs : {0u, 500u}) {
    SCOPED_TRACE(seekMs);
    auto wav = dir / ("out" + std::to_string(seekMs) + ".wav");
    setenv("TAVORO_AUDIO", ("wav:" + wav.string()).c_str(), 1);
    RecordingService service;
    RawPcmPlayer player(&service, Pcm16(1, 8000), 8000);
    ASSERT_EQ(player.Open(WritePcm(std::vector<int16_t>(8000, 10000))), 0);  // 1 s
    player.Renderer()->SetFadeTimes(CFadeTimes{0, 100});
    if (seekMs) {
      ASSERT_EQ(player.Prepare(), 0);
      EXPECT_EQ(player.Seek(seekMs), seekMs);
    }
    ASSERT_EQ(player.Play(), 0);
    ASSERT_EQ(service.stopped.Wait(5000), platform::WaitResult::Signaled);
    const auto played = Samples(testsupport::ReadFileBytes(wav), 44);
    EXPECT_EQ(played, std::vector<int16_t>(8000 - seekMs * 8, 10000));
  }
}

TEST_F(PlaybackTest, MissingDeviceGivesTheOpenErrorAndLeavesNoThread) {
  setenv("TAVORO_AUDIO", "alsa:tavoro_no_such_device", 1);
  int before = testsupport::ProcessThreadCount();
  RecordingService service;
  {
    RawPcmPlayer player(&service, Pcm16(2, 44100), 352800);
    EXPECT_EQ(player.Open(WritePcm(std::vector<int16_t>(100))), kErrWaveOpenFailed);
  }
  EXPECT_EQ(service.Events(), std::vector<std::string>{"error -51"});
  EXPECT_EQ(testsupport::ThreadCountSettledAt(before), before);
}

void FeedSilence(CRingBuffer& ring, size_t bytes) {
  uint8_t* w = ring.ReserveWrite(bytes);
  ASSERT_NE(w, nullptr);
  std::memset(w, 0, bytes);
  ring.CommitWrite(bytes);
}

// A renderer and its input buffer; the renderer lets go of the buffer before either goes. The
// buffer's producer is a watcher that is told each time the device hands a span back.
template <typename Renderer>
struct RendererOnBuffer {
  RendererOnBuffer(CMediaObject* owner, size_t capacity) : renderer(owner), ring(capacity, &producer, &renderer) {
    producer.onSpaceAvailable = [this] { spaceFreed.Set(); };
    renderer.ConnectInput(&ring);
  }
  ~RendererOnBuffer() {
    renderer.ClearInput();
    ring.DetachListeners();
  }
  // Waits until the device has handed back every span lent to it.
  bool WaitUntilNothingIsLent() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ring.GetFree() + ring.GetReadable() < ring.GetCapacity()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || spaceFreed.Wait(left.count()) != platform::WaitResult::Signaled) return false;
    }
    return true;
  }
  RecordingElement producer;
  platform::Event spaceFreed{false, false};
  Renderer renderer;
  CRingBuffer ring;
};

// A renderer fed by hand, with a clock the test sets.
class ManualRenderer : public CWaveRenderer {
 public:
  using CWaveRenderer::CWaveRenderer;
  uint32_t now = 1000;

 protected:
  uint32_t Now() const override { return now; }
};

TEST_F(PlaybackTest, StarvedBufferRebuffersAndASecondDryOutSoonAfterIsAnError) {
  setenv("TAVORO_AUDIO", "null", 1);
  RecordingService service;
  RawPcmPlayer node(&service, Pcm16(1, 8000), 16000);  // reports go through a real node
  RendererOnBuffer<ManualRenderer> wired(&node, 16000);
  auto& renderer = wired.renderer;
  auto& ring = wired.ring;
  ASSERT_EQ(renderer.Open(Pcm16(1, 8000), 17), 0);
  EXPECT_EQ(renderer.GetStartThreshold(), 8000u);  // 2000 ms cut to half the buffer
  auto feed = [&](size_t bytes) { FeedSilence(ring, bytes); };
  auto waitFor = [&](const std::string& event, size_t count) { return service.WaitForEvent(event, count); };
  // The renderer notices a dry device when the next data arrives.
  auto playOut = [&] { ASSERT_TRUE(wired.WaitUntilNothingIsLent()); };
  feed(4000);  // 250 ms
  ASSERT_EQ(renderer.Start(), 0);
  playOut();
  feed(100);
  ASSERT_TRUE(waitFor("state 6 0", 1));
  // It plays again once the threshold has gathered.
  renderer.now = 2000;
  feed(4000);
  EXPECT_EQ(service.Events().size(), 1u);
  feed(4000);
  ASSERT_TRUE(waitFor("state 2 0", 1));
  // Dry again 39999 ms after that resume: the late underrun is reported, once per run.
  renderer.now = 2000 + 39999;
  playOut();
  feed(100);
  ASSERT_TRUE(waitFor("error -54", 1));
  EXPECT_EQ(service.Events(), (std::vector<std::string>{"state 6 0", "state 2 0", "state 6 0", "error -54"}));
  renderer.Stop();
  renderer.Close();
}

// The start threshold can lie out of reach: here two headers of at most 1000 bytes take what the
// device can queue, far short of 2000 ms. Once the buffer is full its producer can add nothing
// until the device plays, so play must go on from what is queued.
TEST_F(PlaybackTest, RebufferingEndsWhenTheBufferIsFullShortOfTheThreshold) {
  setenv("TAVORO_AUDIO", "null", 1);
  RecordingService service;
  RawPcmPlayer node(&service, Pcm16(1, 8000), 64000);
  RendererOnBuffer<ManualRenderer> wired(&node, 64000);
  auto& renderer = wired.renderer;
  auto& ring = wired.ring;
  ASSERT_EQ(renderer.Open(Pcm16(1, 8000), 0), 0);
  ASSERT_EQ(renderer.GetStartThreshold(), 32000u);
  auto feed = [&](size_t bytes) { FeedSilence(ring, bytes); };
  feed(4000);
  ASSERT_EQ(renderer.Start(), 0);
  ASSERT_TRUE(wired.WaitUntilNothingIsLent());
  feed(100);
  ASSERT_TRUE(service.WaitForEvent("state 6 0", 1));
  renderer.now = 5000;
  feed(8000);
  EXPECT_EQ(service.Events().size(), 1u) << "room left: the wait goes on";
  while (size_t room = ring.GetContiguousWritable()) feed(std::min<size_t>(room, 4000));
  ASSERT_TRUE(service.WaitForEvent("state 2 0", 1)) << "still rebuffering on a full buffer";
  renderer.Stop();
  renderer.Close();
}

// A producer may stop inside a sample frame (it writes whatever fits), so the readable bytes can
// end there too. The device takes whole frames: a span cut inside one would lose its tail and
// play every later byte shifted (channels swapped, or noise). Every byte must come out in order.
TEST_F(PlaybackTest, SpansEndingInsideASampleFramePlayEveryByteInOrder) {
  auto capture = dir / "alsa.raw";
  setenv("TAVORO_AUDIO", ("alsa:file:'" + capture.string() + "',raw").c_str(), 1);
  RecordingService service;
  RawPcmPlayer node(&service, Pcm16(2, 44100), 64000);
  RendererOnBuffer<CWaveRenderer> wired(&node, 64000);
  auto& renderer = wired.renderer;
  auto& ring = wired.ring;
  ASSERT_EQ(renderer.Open(Pcm16(2, 44100), 17), 0);
  const std::vector<int16_t> input = Noise(14 * 4098 / 2);
  const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
  ASSERT_EQ(renderer.Start(), 0);
  for (size_t at = 0; at < input.size() * 2; at += 4098) {  // 4098: half a frame over a chunk
    uint8_t* span = ring.ReserveWrite(4098);
    ASSERT_NE(span, nullptr);
    std::memcpy(span, bytes + at, 4098);
    ring.CommitWrite(4098);
  }
  ring.SetEndOfData(true);
  ASSERT_TRUE(wired.WaitUntilNothingIsLent());
  renderer.Stop();
  renderer.Close();
  const auto played = Samples(testsupport::ReadFileBytes(capture));
  ASSERT_GE(played.size(), input.size());
  EXPECT_TRUE(std::equal(input.begin(), input.end(), played.begin()));
}

TEST_F(PlaybackTest, DryOutFortySecondsAfterResumeIsNoError) {
  setenv("TAVORO_AUDIO", "null", 1);
  RecordingService service;
  RawPcmPlayer node(&service, Pcm16(1, 8000), 16000);
  RendererOnBuffer<ManualRenderer> wired(&node, 16000);
  auto& renderer = wired.renderer;
  auto& ring = wired.ring;
  ASSERT_EQ(renderer.Open(Pcm16(1, 8000), 17), 0);
  auto feed = [&](size_t bytes) { FeedSilence(ring, bytes); };
  auto count = [&](const std::string& event) {
    auto events = service.Events();
    return std::count(events.begin(), events.end(), event);
  };
  auto playOut = [&] { ASSERT_TRUE(wired.WaitUntilNothingIsLent()); };
  feed(4000);
  renderer.Start();
  playOut();
  feed(100);
  ASSERT_TRUE(service.WaitForEvent("state 6 0", 1));
  renderer.now = 5000;
  feed(8000);
  ASSERT_TRUE(service.WaitForEvent("state 2 0", 1));
  renderer.now = 5000 + 40000;
  playOut();
  feed(100);
  ASSERT_TRUE(service.WaitForEvent("state 6 0", 2));
  EXPECT_EQ(count("state 6 0"), 2);
  EXPECT_EQ(count("error -54"), 0);
  renderer.Stop();
  renderer.Close();
}

struct ChunkCase {
  int headers;
  uint32_t capacity, minimum, maximum;
};

TEST_F(PlaybackTest, ChunkSizesFollowTheBufferAndHeaderCount) {
  setenv("TAVORO_AUDIO", "null", 1);
  for (const ChunkCase& c : {ChunkCase{17, 352800, 19600, 22048}, ChunkCase{3, 352800, 22048, 22048},
                             ChunkCase{17, 16000, 4000, 4000}}) {
    RendererOnBuffer<CWaveRenderer> wired(nullptr, c.capacity);
    auto& renderer = wired.renderer;
    ASSERT_EQ(renderer.Open(Pcm16(2, 44100), c.headers), 0);
    ASSERT_EQ(renderer.Prime(), 0);
    EXPECT_EQ(renderer.GetMinimumChunk(), c.minimum) << c.headers << " headers, " << c.capacity;
    EXPECT_EQ(renderer.GetMaximumChunk(), c.maximum) << c.headers << " headers, " << c.capacity;
  }
}

TEST_F(PlaybackTest, StartThresholdComesFromBufferMsAndFitsTheBuffer) {
  setenv("TAVORO_AUDIO", "null", 1);
  CPlayerSettings settings;
  RecordingService service;
  service.settings = &settings;
  struct Case {
    int bufferMs;
    bool withSettings;
    uint32_t expected;
  } cases[] = {{2000, true, 344608}, {500, true, 88200}, {500, false, 344608}};
  for (const auto& c : cases) {
    settings.SetBufferMs(c.bufferMs);
    RawPcmPlayer node(c.withSettings ? &service : nullptr, Pcm16(2, 44100), 352800);
    RendererOnBuffer<CWaveRenderer> wired(&node, 352800);
    auto& renderer = wired.renderer;
    ASSERT_EQ(renderer.Open(Pcm16(2, 44100), 17), 0);
    EXPECT_EQ(renderer.GetStartThreshold(), c.expected) << c.bufferMs << " ms";
  }
}

TEST_F(PlaybackTest, ShortTailPlaysOnceEndOfDataIsSet) {
  auto wav = dir / "out.wav";
  setenv("TAVORO_AUDIO", ("wav:" + wav.string()).c_str(), 1);
  RecordingService service;
  RawPcmPlayer node(&service, Pcm16(1, 8000), 16000);
  RendererOnBuffer<CWaveRenderer> wired(&node, 16000);
  auto& renderer = wired.renderer;
  auto& ring = wired.ring;
  ASSERT_EQ(renderer.Open(Pcm16(1, 8000), 17), 0);
  renderer.Start();
  uint8_t* w = ring.ReserveWrite(100);
  std::memset(w, 1, 100);
  // The renderer pumps on the committing thread, here inside CommitWrite.
  ring.CommitWrite(100);
  EXPECT_EQ(ring.GetReadable(), 100u) << "below the minimum chunk nothing is queued";
  EXPECT_EQ(testsupport::ReadFileBytes(wav).size(), 44u);
  ring.SetEndOfData(true);
  EXPECT_EQ(ring.GetReadable(), 0u) << "the tail is queued once end of data is set";
  ASSERT_TRUE(wired.WaitUntilNothingIsLent());
  EXPECT_EQ(testsupport::ReadFileBytes(wav).size(), 144u);
  renderer.Stop();
  renderer.Close();
}

// A network stream reaches the renderer as a queue of the pieces it came in, which can be far
// smaller than the renderer's chunks and outnumber the device's headers. Once the stream has
// ended no new data wakes the renderer: the headers the device hands back must, or the tail
// stays queued and the track never ends.
namespace {
// A renderer that signals when its input has drained (everything queued has played), after it
// has told its owner.
struct DrainSignallingRenderer : CWaveRenderer {
  using CWaveRenderer::CWaveRenderer;
  void OnDrained() override {
    CWaveRenderer::OnDrained();
    drained.Set();
  }
  platform::Event drained{true, false};
};
}  // namespace

TEST_F(PlaybackTest, SmallBlocksBeyondTheHeaderCountPlayOutAfterTheStreamEnded) {
  setenv("TAVORO_AUDIO", "null", 1);  // plays in real time, so headers stay busy a while
  RecordingService service;
  RawPcmPlayer node(&service, Pcm16(1, 8000), 16000);
  RecordingElement producer;
  DrainSignallingRenderer renderer(&node);
  CBlockQueue queue(16000, &producer, &renderer);
  renderer.ConnectInput(&queue);
  ASSERT_EQ(renderer.Open(Pcm16(1, 8000), 0), 0);  // two headers
  for (int block = 0; block < 10; ++block) {  // 25 ms each
    uint8_t* span = queue.ReserveWrite(400);
    ASSERT_NE(span, nullptr);
    std::memset(span, block, 400);
    queue.CommitWrite(400);
  }
  queue.SetEndOfData(true);
  ASSERT_EQ(renderer.Start(), 0);
  EXPECT_EQ(renderer.drained.Wait(5000), platform::WaitResult::Signaled) << queue.GetReadable() << " bytes left queued";
  renderer.Stop();
  renderer.Close();
  renderer.ClearInput();
  queue.DetachListeners();
}

// The producer writes on its own thread while the renderer queues spans: the stream's last
// pieces and its end can come between two spans of one pump. Here they come inside the pump's
// first read: a 2-byte piece that was all there was before it, then the rest and the end. The
// 2 bytes start a frame that the rest completes; queued alone as the stream's tail they would be
// dropped by the device, and every byte after them would play a frame early.
TEST_F(PlaybackTest, PiecesThatArriveDuringAPumpStillPlayInWholeFrames) {
  const auto wav = dir / "out.wav";
  setenv("TAVORO_AUDIO", ("wav:" + wav.string()).c_str(), 1);
  const std::vector<int16_t> input = Noise((4000 + 2 + 998 + 536) / 2);
  const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
  struct ProducerInsideTheRead : CBlockQueue {
    using CBlockQueue::CBlockQueue;
    uint8_t* ReserveRead(size_t n) override {
      uint8_t* span = CBlockQueue::ReserveRead(n);
      if (auto produce = std::exchange(onFirstRead, nullptr)) produce();
      return span;
    }
    std::function<void()> onFirstRead;
  };
  RecordingService service;
  RawPcmPlayer node(&service, Pcm16(2, 44100), 16000);
  RecordingElement producer;
  DrainSignallingRenderer renderer(&node);
  ProducerInsideTheRead queue(16000, &producer, &renderer);
  renderer.ConnectInput(&queue);
  auto write = [&](size_t from, size_t length) {
    uint8_t* span = queue.ReserveWrite(length);
    ASSERT_NE(span, nullptr);
    std::memcpy(span, bytes + from, length);
    queue.CommitWrite(length);
  };
  ASSERT_EQ(renderer.Open(Pcm16(2, 44100), 17), 0);
  write(0, 4000);
  write(4000, 2);
  queue.onFirstRead = [&] {
    write(4002, 998);
    write(5000, 536);
    queue.SetEndOfData(true);
  };
  ASSERT_EQ(renderer.Start(), 0);
  EXPECT_EQ(renderer.GetMinimumChunk(), 4000u) << "the first piece is one whole chunk";
  EXPECT_EQ(renderer.drained.Wait(5000), platform::WaitResult::Signaled) << queue.GetReadable() << " bytes left queued";
  renderer.Stop();
  renderer.Close();
  renderer.ClearInput();
  queue.DetachListeners();
  const std::vector<uint8_t> file = testsupport::ReadFileBytes(wav);
  ASSERT_GE(file.size(), 44u);
  EXPECT_EQ(Samples(file, 44), input);
}

// A producer can end its data before playback starts: a decoder that refuses the stream before
// Play, or an empty file. The renderer must then end playback as it starts; a drain told only
// while nothing was playing leaves the player waiting for an end that never comes.
TEST_F(PlaybackTest, AnInputThatRanDryBeforeTheStartEndsPlaybackAtTheStart) {
  setenv("TAVORO_AUDIO", "null", 1);
  struct Case {
    const char* name;
    bool endBeforePrime;
    bool stopAndRefill;  // a stop forgets the drain: the next run plays its data
  };
  for (const Case& c : {Case{"ended before priming", true, false}, Case{"ended between priming and start", false, false},
                        Case{"held drain, then stopped", false, true}}) {
    SCOPED_TRACE(c.name);
    RecordingOwner owner;
    RendererOnBuffer<CWaveRenderer> wired(&owner, 16000);
    ASSERT_EQ(wired.renderer.Open(Pcm16(1, 8000), 17), 0);
    if (c.endBeforePrime) wired.ring.SetEndOfData(true);
    ASSERT_EQ(wired.renderer.Prime(), 0);
    if (!c.endBeforePrime) wired.ring.SetEndOfData(true);
    const int before = owner.Count("drained");
    if (!c.endBeforePrime) {
      EXPECT_EQ(before, 0) << "a primed renderer that has not started has not played to its end";
    }
    if (c.stopAndRefill) {
      wired.renderer.Stop();
      wired.ring.Reset();
      ASSERT_EQ(wired.renderer.Prime(), 0);
    }
    ASSERT_EQ(wired.renderer.Start(), 0);
    EXPECT_EQ(owner.Count("drained") - before, c.stopAndRefill ? 0 : 1);
    wired.renderer.Stop();
    wired.renderer.Close();
  }
}

// The same through a player: an empty file, played at once or prepared first, ends.
TEST_F(PlaybackTest, AnEmptyFileReportsItsEndWhenPlayed) {
  setenv("TAVORO_AUDIO", "null", 1);
  const std::string empty = WritePcm({});
  for (bool prepareFirst : {false, true}) {
    SCOPED_TRACE(prepareFirst ? "prepared first" : "played at once");
    RecordingService service;
    RawPcmPlayer player(&service, Pcm16(1, 8000), 16000);
    ASSERT_EQ(player.Open(empty), 0);
    if (prepareFirst) {
      ASSERT_EQ(player.Prepare(), 0);
    }
    ASSERT_EQ(player.Play(), 0);
    EXPECT_TRUE(service.WaitForEvent("stopped 1", 1, 5000)) << ::testing::PrintToString(service.Events());
    EXPECT_FALSE(player.IsPlaying());
    player.Close();
    EXPECT_EQ(service.Count("stopped 1"), 1u);
  }
}

// A device that fails after the open (a sound card unplugged; here a file-size limit stops the WAV
// device's writes) hands back what it held and takes nothing more. The renderer must tell its
// owner the device's error once and end playback (the drain), whether the pump's next write or the
// pause of the dry-out that follows finds the failure; more data then queues nothing and tells
// nothing. The next run on the same device tells it again.
TEST_F(PlaybackTest, ADeviceThatFailsAfterTheOpenIsToldOnceAndEndsPlayback) {
  setenv("TAVORO_AUDIO", ("wav:" + (dir / "out.wav").string()).c_str(), 1);
  const std::string failed = "error " + std::to_string(kWaveDeviceCallFailed);
  struct Case {
    const char* name;
    size_t fed;  // two headers of 2000 bytes take 4000 at once
  };
  for (const Case& c : {Case{"found by a write", 12000}, Case{"found by the pause of the dry-out", 4000}}) {
    SCOPED_TRACE(c.name);
    testsupport::FileSizeLimit nearlyFull(44 + 1000);
    ASSERT_TRUE(nearlyFull.IsSet());
    RecordingOwner owner;
    RendererOnBuffer<DrainSignallingRenderer> wired(&owner, 16000);
    auto& renderer = wired.renderer;
    ASSERT_EQ(renderer.Open(Pcm16(1, 8000), 0), 0);
    FeedSilence(wired.ring, c.fed);
    ASSERT_EQ(renderer.Start(), 0);
    ASSERT_EQ(renderer.drained.Wait(5000), platform::WaitResult::Signaled) << "playback never ended";
    ASSERT_TRUE(wired.WaitUntilNothingIsLent());
    EXPECT_EQ(owner.Count(failed), 1);
    EXPECT_EQ(owner.Count("drained"), 1);
    const size_t readable = wired.ring.GetReadable();
    FeedSilence(wired.ring, 4000);
    EXPECT_EQ(wired.ring.GetReadable(), readable + 4000) << "a span was queued on the failed device";
    EXPECT_EQ(owner.Count(failed), 1);
    EXPECT_EQ(owner.Count("drained"), 1);
    renderer.Stop();
    EXPECT_EQ(renderer.Prime(), kWaveDeviceCallFailed);
    EXPECT_EQ(owner.Count("drained"), 1) << "told before the start";
    EXPECT_EQ(renderer.Start(), kWaveDeviceCallFailed);
    EXPECT_EQ(owner.Count(failed), 2);
    EXPECT_EQ(owner.Count("drained"), 2);
    renderer.Stop();
    renderer.Close();
  }
}
