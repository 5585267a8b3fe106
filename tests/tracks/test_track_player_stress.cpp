// The track player driven from this thread (its window thread) through 100 rounds of open, play,
// seek, stop and close while its decode thread and the wave device's callback thread run. Each
// round lets the chain get a different distance ahead before the seek: none, playing, or at its
// end with the drain reported from the callback thread. A start of the renderer that overtook a
// stop, or a stop racing another, leaves the chain in a state that shows either in the round's
// results, in what Close leaves behind, or in the last run, which must play the same samples
// as a fresh player does. Under ThreadSanitizer the suite also shows any unordered access.
#include <gtest/gtest.h>

#include <thread>

#include "engine/engine_errors.h"
#include "media/track_player.h"
#include "support/file_bytes.h"
#include "tests/engine/raw_pcm_player.h"
#include "tests/tracks/track_fixtures.h"

namespace {

constexpr int kStressRounds = 100;
constexpr int64_t kStressBoundMs = 30000;

enum class Lead { None, Playing, Ended };

// Waits, without sleeping, until the renderer has played something or the track has ended.
bool WaitUntilPlaying(media::CTrackPlayer& player, engine::testing::RecordingService& service, size_t endsBefore) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStressBoundMs);
  while (player.GetPosition() == 0 && !service.WaitForEvent("stopped 1", endsBefore + 1, 0)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// Plays the track to its end on the player; the samples the device received.
std::vector<uint8_t> PlayToTheEnd(media::CTrackPlayer& player, engine::testing::RecordingService& service,
                                  const std::string& track, const std::string& played) {
  const size_t endsBefore = service.Count("stopped 1");
  EXPECT_EQ(player.Open(track), engine::kEngineOk);
  EXPECT_EQ(player.Play(), engine::kEngineOk);
  EXPECT_TRUE(service.WaitForEvent("stopped 1", endsBefore + 1, kStressBoundMs));
  EXPECT_EQ(player.Close(), engine::kEngineOk);
  return testsupport::ReadFileBytes(played);
}

TEST(TrackPlayerStress, OpenPlaySeekStopCloseWhileTheChainRuns) {
  tracktest::Folder folder("stress");
  const std::string track = folder.File("t.qv1");
  ASSERT_EQ(tracktest::Trackgen("--song " + tracktest::Data("aac/sweep_stereo_44100.aac"), track), 0);
  const std::string played = folder.File("played.wav");
  setenv("TAVORO_AUDIO", ("wav:" + played).c_str(), 1);

  std::vector<uint8_t> reference;
  {
    engine::testing::RecordingService service;
    media::CTrackPlayer fresh(&service);
    reference = PlayToTheEnd(fresh, service, track, played);
  }
  ASSERT_GT(reference.size(), 44u + 44100u);

  engine::testing::RecordingService service;
  media::CTrackPlayer player(&service);
  for (int round = 0; round < kStressRounds; ++round) {
    SCOPED_TRACE(round);
    const Lead lead = static_cast<Lead>(round % 3);
    const size_t endsBefore = service.Count("stopped 1");
    ASSERT_EQ(player.Open(track), engine::kEngineOk);
    ASSERT_EQ(player.Play(), engine::kEngineOk);
    if (lead == Lead::Playing) {
      ASSERT_TRUE(WaitUntilPlaying(player, service, endsBefore));
    } else if (lead == Lead::Ended) {
      ASSERT_TRUE(service.WaitForEvent("stopped 1", endsBefore + 1, kStressBoundMs));
    }
    // Seeks to a point inside the track, playing again when it was playing.
    const uint32_t to = static_cast<uint32_t>(round * 7 % 500);
    EXPECT_EQ(player.Seek(to), to);
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FALSE(player.IsPrepared());
    EXPECT_EQ(player.Close(), engine::kEngineOk);
    // What a closed player leaves: no chain between source and renderer.
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.Decoder(), nullptr);
    EXPECT_EQ(player.CompressedRing(), nullptr);
    EXPECT_EQ(player.PcmRing(), nullptr);
  }
  EXPECT_EQ(PlayToTheEnd(player, service, track, played), reference);
  setenv("TAVORO_AUDIO", "null", 1);
}

}  // namespace
