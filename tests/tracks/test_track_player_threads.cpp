// An owner that stops and closes the track player from inside its end-of-track report, as the
// player does when it moves to the next entry of a list: the report comes from the wave
// device's callback thread while the decoder stage and the rings are still in use around it.
// The player is closed, opens and plays again, and the second run plays the same samples.
#include <gtest/gtest.h>

#include "engine/service_base.h"
#include "media/track_player.h"
#include "platform/event.h"
#include "support/file_bytes.h"
#include "tests/tracks/track_fixtures.h"

namespace {

constexpr int64_t kBoundMs = 30000;

class ClosingOwner : public engine::CServiceBase {
 public:
  void OnMediaStopped(engine::CMediaObject* media, int wasPlaying) override {
    EXPECT_EQ(playReturned.Wait(kBoundMs), platform::WaitResult::Signaled);
    completed = wasPlaying;
    media->Stop();
    closeResult = media->Close();
    done.Set();
  }
  platform::Event playReturned{true, false};
  platform::Event done{true, false};
  std::atomic<int> completed{-1};
  std::atomic<int> closeResult{1};
};

TEST(TrackPlayerThreads, ClosedFromInsideItsEndReportAndPlayedAgain) {
  tracktest::Folder folder("close_inside");
  const std::string track = folder.File("t.qv1");
  ASSERT_EQ(tracktest::Trackgen("--song " + tracktest::Data("aac/sweep_stereo_44100.aac"), track), 0);
  const std::string played = folder.File("played.wav");
  setenv("TAVORO_AUDIO", ("wav:" + played).c_str(), 1);
  std::vector<uint8_t> first;
  {
    ClosingOwner owner;
    media::CTrackPlayer player(&owner);
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run);
      owner.done.Reset();
      owner.playReturned.Reset();
      ASSERT_EQ(player.Open(track), 0);
      ASSERT_EQ(player.Play(), 0);
      owner.playReturned.Set();
      ASSERT_EQ(owner.done.Wait(kBoundMs), platform::WaitResult::Signaled);
      EXPECT_EQ(owner.completed, 1);
      EXPECT_EQ(owner.closeResult, 0);
      const std::vector<uint8_t> output = testsupport::ReadFileBytes(played);
      ASSERT_GT(output.size(), 44u + 44100u);
      if (run == 0) first = output;
      else EXPECT_EQ(output, first);
    }
  }
  setenv("TAVORO_AUDIO", "null", 1);
}

}  // namespace
