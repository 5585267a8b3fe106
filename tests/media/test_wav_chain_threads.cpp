// An owner that stops and closes a chain from inside its end-of-track report, as a player does
// when it moves on: WAV playback (the report comes from the wave device's callback thread) and
// the WAV CD-image chain (it comes from the decode thread). Neither may wait on the thread it
// runs on; the chain is closed, and can be opened and run again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "engine/service_base.h"
#include "media/wav_cd_image_chain.h"
#include "media/wav_media.h"
#include "platform/event.h"
#include "tests/media/wav_test_support.h"

namespace {

using engine::testing::ReadFile;
using engine::testing::TempFolder;
using namespace wav_test;

constexpr int64_t kBoundMs = 20000;

// Stops and closes the media from inside OnMediaStopped, then tells the test. Like any owner it
// serialises its calls to the media object: a short file may end before Play has returned, so
// the report first waits for that.
class ClosingOwner : public engine::CServiceBase {
 public:
  void OnMediaStopped(engine::CMediaObject* media, int wasPlaying) override {
    EXPECT_EQ(playReturned.Wait(kBoundMs), platform::WaitResult::Signaled);
    completed = wasPlaying;
    stopResult = media->Stop();
    closeResult = media->Close();
    done.Set();
  }
  // Waits for the report; true when it came for a finished track and Stop and Close succeeded.
  bool ClosedInside() {
    return done.Wait(kBoundMs) == platform::WaitResult::Signaled && completed == 1 && stopResult == 0 &&
           closeResult == 0;
  }
  platform::Event playReturned{true, false};
  platform::Event done{true, false};
  std::atomic<int> completed{-1};
  std::atomic<int> stopResult{1};
  std::atomic<int> closeResult{1};
};

TEST(WavChainThreads, PlaybackStoppedAndClosedFromInsideItsEndReport) {
  TempFolder folder("wav_close_inside");
  const std::string played = folder.File("played.wav");
  setenv("TAVORO_AUDIO", ("wav:" + played).c_str(), 1);
  const std::string input = DataPath("sine_s16_stereo_44100.wav");
  {
    ClosingOwner owner;
    media::CWavMedia media(&owner);
    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run);
      owner.done.Reset();
      owner.playReturned.Reset();
      ASSERT_EQ(media.Open(input), 0);
      ASSERT_EQ(media.Play(), 0);
      owner.playReturned.Set();
      ASSERT_TRUE(owner.ClosedInside());
      const std::vector<uint8_t> source = ReadFile(input);
      const std::vector<uint8_t> output = ReadFile(played);
      ASSERT_GE(output.size(), 44u);
      EXPECT_EQ(std::vector<uint8_t>(output.begin() + 44, output.end()),
                std::vector<uint8_t>(source.begin() + 44, source.end()));
    }
  }
  setenv("TAVORO_AUDIO", "null", 1);
}

TEST(WavChainThreads, CdImageStoppedAndClosedFromInsideItsEndReport) {
  TempFolder folder("wav_cd_close_inside");
  const std::string output = folder.File("cd.wav");
  ClosingOwner owner;
  media::CWavCdImageChain chain(&owner);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    owner.done.Reset();
    owner.playReturned.Reset();
    ASSERT_EQ(chain.Open(DataPath("sine_s16_mono_11025.wav")), 0);
    ASSERT_EQ(chain.OpenOutput(output), 0);
    ASSERT_EQ(chain.Play(), 0);
    owner.playReturned.Set();
    ASSERT_TRUE(owner.ClosedInside());
    // The writer completed the image before the report: as sox makes it.
    const std::vector<int16_t> image = Samples16(ReadFile(output));
    const std::vector<int16_t> reference = Samples16(ReadFile(DataPath("sine_s16_mono_11025.cd.wav")));
    ASSERT_FALSE(image.empty());
    EXPECT_GT(SnrDb(image, reference, 200), 60.0);
  }
  chain.Close();
}

}  // namespace
