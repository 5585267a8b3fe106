// What the engine's headers promise about threads, exercised with the threads meeting: a detach
// while another thread delivers a notification, a detach from inside a notification, the wave
// device closed while the pump writes, the device closed from inside its own callback, and
// pause and resume while the pump runs. The suite runs under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "support/pcm16_format.h"
#include "engine/media_format.h"
#include "engine/block_queue.h"
#include "engine/ring_buffer.h"
#include "engine/wave_out_device.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "tests/engine/raw_pcm_player.h"
#include "tests/engine/recording_element.h"

namespace engine {
namespace {

constexpr int64_t kBoundMs = 5000;

using platform::WaitResult;

void Fill(CRingBuffer& ring, size_t n) {
  uint8_t* span = ring.ReserveWrite(n);
  ASSERT_NE(span, nullptr);
  std::fill(span, span + n, uint8_t{7});
  ring.CommitWrite(n);
}

// A consumer whose data notification holds until the test lets it go.
struct HeldConsumer {
  testing::RecordingElement element;
  platform::Event entered{true, false};
  platform::Event release{true, false};
  std::atomic<bool> returned{false};
  HeldConsumer() {
    element.onDataAvailable = [this] {
      returned = false;
      entered.Set();
      release.Wait(kBoundMs);
      returned = true;
    };
  }
};

TEST(RingBufferThreads, DetachWaitsForADeliveryOnAnotherThread) {
  for (bool queue : {false, true}) {
    SCOPED_TRACE(queue ? "block queue" : "ring buffer");
    HeldConsumer consumer;
    std::unique_ptr<CRingBuffer> ring;
    if (queue)
      ring = std::make_unique<CBlockQueue>(1000, nullptr, &consumer.element);
    else
      ring = std::make_unique<CRingBuffer>(1000, nullptr, &consumer.element);
    platform::Thread producer;
    ASSERT_TRUE(producer.Start([&] { Fill(*ring, 10); }));
    ASSERT_EQ(consumer.entered.Wait(kBoundMs), WaitResult::Signaled);

    platform::Event detached{true, false};
    std::atomic<bool> returnedFirst{false};
    platform::Thread detacher;
    ASSERT_TRUE(detacher.Start([&] {
      ring->DetachListeners();
      // The element may be destroyed from here on: its notification has returned.
      returnedFirst = consumer.returned.load();
      detached.Set();
    }));
    // The detach has begun to wait while the notification holds: it cannot have returned.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
    while (!ring->IsDetachWaiting() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_TRUE(ring->IsDetachWaiting());
    EXPECT_EQ(detached.Wait(0), WaitResult::Timeout);
    consumer.release.Set();
    ASSERT_EQ(detached.Wait(kBoundMs), WaitResult::Signaled);
    EXPECT_TRUE(returnedFirst);
    EXPECT_TRUE(detacher.Join(kBoundMs));
    EXPECT_TRUE(producer.Join(kBoundMs));
    // Detached: later commits tell nobody.
    const int before = consumer.element.dataAvailable;
    Fill(*ring, 10);
    EXPECT_EQ(consumer.element.dataAvailable, before);
  }
}

TEST(RingBufferThreads, ListenerThatDetachesFromItsOwnNotificationDoesNotWaitForItself) {
  testing::RecordingElement consumer;
  CRingBuffer ring(1000, nullptr, &consumer);
  platform::Event done{true, false};
  consumer.onDataAvailable = [&] {
    EXPECT_TRUE(ring.IsDeliveringOnThisThread());
    ring.DetachListeners();
    done.Set();
  };
  platform::Thread producer;
  ASSERT_TRUE(producer.Start([&] { Fill(ring, 10); }));
  // A detach that waited for its own thread would hold for kDetachWaitMs.
  ASSERT_EQ(done.Wait(CRingBuffer::kDetachWaitMs / 2), WaitResult::Signaled);
  EXPECT_TRUE(producer.Join(kBoundMs));
  EXPECT_FALSE(ring.IsDeliveringOnThisThread());
  EXPECT_EQ(consumer.dataAvailable, 1);
}

platform::WaveFormat Pcm16Stereo(uint32_t rate) { return testsupport::Pcm16Format(2, rate); }

// The pump writes spans while the user-interface thread closes the device: the write either
// queues before the close or finds the device closing or closed.
TEST(WaveOutDeviceThreads, CloseWhileAWriteIsPending) {
  setenv("TAVORO_AUDIO", "null", 1);
  for (int round = 0; round < 20; ++round) {
    CWaveOutDevice device;
    ASSERT_EQ(device.Open(Pcm16Stereo(44100), 4), 0);
    std::vector<uint8_t> pcm(4096, 0);
    platform::Event writing{true, false};
    std::atomic<int> results{0};
    platform::Thread pump;
    ASSERT_TRUE(pump.Start([&] {
      for (int i = 0; i < 100000; ++i) {
        const int result = device.Write(pcm.data(), static_cast<int>(pcm.size()));
        ++results;
        writing.Set();
        if (result == kWaveDeviceNotOpen) return;
        EXPECT_TRUE(result == 0 || result == kWaveDeviceNoHeader) << result;
      }
    }));
    ASSERT_EQ(writing.Wait(kBoundMs), WaitResult::Signaled);
    EXPECT_EQ(device.Close(), 0);
    ASSERT_TRUE(pump.Join(kBoundMs));
    EXPECT_GT(results.load(), 0);
    EXPECT_EQ(device.Write(pcm.data(), static_cast<int>(pcm.size())), kWaveDeviceNotOpen);
  }
}

// A device that closes itself from inside OnBufferDone, as a renderer does when its owner
// stops from the end-of-track report: Close returns on the callback thread instead of waiting
// for it, and the device can be opened and closed again afterwards.
class SelfClosingDevice : public CWaveOutDevice {
 public:
  ~SelfClosingDevice() override { Close(); }
  platform::Event closed{true, false};
  std::atomic<int> closeResult{1};

 protected:
  void OnBufferDone(const uint8_t*, uint32_t) override {
    if (closed.Wait(0) == WaitResult::Signaled) return;
    closeResult = Close();
    closed.Set();
  }
};

TEST(WaveOutDeviceThreads, CloseFromInsideItsOwnCallback) {
  setenv("TAVORO_AUDIO", "null", 1);
  SelfClosingDevice device;
  ASSERT_EQ(device.Open(Pcm16Stereo(44100), 4), 0);
  std::vector<uint8_t> pcm(4096, 0);
  ASSERT_EQ(device.Write(pcm.data(), static_cast<int>(pcm.size())), 0);
  ASSERT_EQ(device.Write(pcm.data(), static_cast<int>(pcm.size())), 0);
  ASSERT_EQ(device.closed.Wait(kBoundMs), WaitResult::Signaled);
  EXPECT_EQ(device.closeResult, 0);
  EXPECT_FALSE(device.IsOpen());
  ASSERT_EQ(device.Open(Pcm16Stereo(44100), 4), 0);
  EXPECT_EQ(device.Close(), 0);
}

// Pause and resume from the user-interface thread while the pump runs on the device's callback
// thread: every sample is played once, in order.
TEST(WaveRendererThreads, PauseAndResumeWhileThePumpRuns) {
  const auto dir = std::filesystem::temp_directory_path() / ("tavoro_contracts_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string input = (dir / "input.pcm").string();
  const std::string played = (dir / "played.wav").string();
  std::vector<int16_t> samples(8000 * 60);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 13);
  std::ofstream(input, std::ios::binary)
      .write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
  setenv("TAVORO_AUDIO", ("wav:" + played).c_str(), 1);
  {
    testing::RecordingService service;
    testing::RawPcmPlayer player(&service, testing::Pcm16(1, 8000), 16000);
    ASSERT_EQ(player.Open(input), 0);
    ASSERT_EQ(player.Play(), 0);
    // Through the first half of the track only: a Play that came after the end would start
    // the track again. The output is a file, which takes sound as fast as it comes, so the track
    // may run far between a Play and the next Pause. Each resume is therefore decided while
    // paused, where nothing plays: the track still playing (not ended meanwhile) and more than
    // half of it ahead, far more than the ring and the device hold, so it cannot end during the
    // pause either.
    int rounds = 0;
    for (;;) {
      ASSERT_EQ(player.Pause(), 0);
      if (!player.IsPlaying() || player.GetPosition() >= 30000 || rounds == 100000) break;
      ASSERT_EQ(player.Play(), 0);
      ++rounds;
    }
    if (player.IsPlaying()) {
      ASSERT_EQ(player.Play(), 0);
    }
    ASSERT_EQ(service.stopped.Wait(kBoundMs), WaitResult::Signaled);
    EXPECT_GT(rounds, 0);
    EXPECT_EQ(service.Events().back(), "stopped 1");
    player.Close();
  }
  setenv("TAVORO_AUDIO", "null", 1);
  std::ifstream in(played, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(dir);
  ASSERT_EQ(bytes.size(), 44 + samples.size() * 2);
  std::vector<int16_t> out(samples.size());
  std::memcpy(out.data(), bytes.data() + 44, out.size() * 2);
  EXPECT_EQ(out, samples);
}

}  // namespace
}  // namespace engine
