// The WAV player driven from this thread (its window thread) through 100 rounds of open, play,
// seek, stop and close while the wave device's callback thread plays a short file to its end and
// stops the chain from its side. Each round lets playback get a different distance ahead: none,
// playing, or at its end. Whichever side ends a playback, the state it leaves is whole (neither
// playing, paused nor prepared after Stop), a playback's end is reported at most once, and the
// player still plays the file as a fresh one does. ThreadSanitizer runs the suite too.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/engine_errors.h"
#include "media/wav_media.h"
#include "support/file_bytes.h"
#include "tests/media/wav_test_support.h"

namespace {

using engine::testing::ReadFile;
using engine::testing::RecordingService;
using engine::testing::TempFolder;
using namespace wav_test;

constexpr int kWavStressRounds = 100;
constexpr int64_t kWavStressBoundMs = 30000;
// 100 ms of 16-bit mono at 8000 Hz: short enough that a round often meets the drain.
constexpr size_t kShortDataBytes = 1600;

enum class WavLead { None, Playing, Ended };

// Waits, without sleeping, until the device has played something or the file has ended.
bool WaitUntilWavPlays(media::CWavMedia& media, RecordingService& service, size_t endsBefore) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWavStressBoundMs);
  while (media.GetPosition() == 0 && !service.WaitForEvent("stopped 1", endsBefore + 1, 0)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(WavMediaStress, StopSeekAndCloseMeetTheDrainOfTheCallbackThread) {
  TempFolder folder("wav_media_stress");
  const std::string input = folder.File("short.wav");
  testsupport::WriteFileBytes(input, Riff({Fmt(1, 8000, 16), Data(Ramp(kShortDataBytes))}));
  const std::string played = folder.File("played.wav");
  setenv("TAVORO_AUDIO", ("wav:" + played).c_str(), 1);

  RecordingService service;
  media::CWavMedia media(&service);
  for (int round = 0; round < kWavStressRounds; ++round) {
    SCOPED_TRACE(round);
    const WavLead lead = static_cast<WavLead>(round % 3);
    const size_t endsBefore = service.Count("stopped 1");
    ASSERT_EQ(media.Open(input), engine::kEngineOk);
    ASSERT_EQ(media.Play(), engine::kEngineOk);
    if (lead == WavLead::Playing) {
      ASSERT_TRUE(WaitUntilWavPlays(media, service, endsBefore));
    } else if (lead == WavLead::Ended) {
      ASSERT_TRUE(service.WaitForEvent("stopped 1", endsBefore + 1, kWavStressBoundMs));
      EXPECT_FALSE(media.IsPlaying());
      EXPECT_FALSE(media.IsPrepared());
    }
    // A seek inside the file plays again when it was still playing; it may end once more before
    // the stop below.
    const uint32_t to = static_cast<uint32_t>(round * 7 % 90);
    EXPECT_EQ(media.Seek(to), to);
    media.Stop();
    EXPECT_FALSE(media.IsPlaying());
    EXPECT_FALSE(media.IsPaused());
    EXPECT_FALSE(media.IsPrepared());
    EXPECT_EQ(media.Close(), engine::kEngineOk);
    // Two playbacks at the most (the first and the one the seek started), each ended once.
    EXPECT_LE(service.Count("stopped 1"), endsBefore + 2);
  }
  // The same player plays the whole file afterwards, as a fresh one would.
  const size_t endsBefore = service.Count("stopped 1");
  ASSERT_EQ(media.Open(input), engine::kEngineOk);
  ASSERT_EQ(media.Play(), engine::kEngineOk);
  ASSERT_TRUE(service.WaitForEvent("stopped 1", endsBefore + 1, kWavStressBoundMs));
  EXPECT_EQ(media.Close(), engine::kEngineOk);
  const std::vector<uint8_t> output = ReadFile(played);
  ASSERT_GE(output.size(), 44u);
  EXPECT_EQ(std::vector<uint8_t>(output.begin() + 44, output.end()), Ramp(kShortDataBytes));
  setenv("TAVORO_AUDIO", "null", 1);
}

}  // namespace
