// The CD-image chain stopped from every side at once, as the recorder drives it: a conversion
// thread starts it (Play), the window thread stops it meanwhile, and the owner stops it again
// from inside the end report on the decode thread. Each round lets the conversion get a
// different distance ahead. Whichever side wins, the chain is left stopped and whole, Play
// either converted or was refused for the stop, and the chain still converts as a fresh one
// does. ThreadSanitizer runs the suite too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/engine_errors.h"
#include "engine/service_base.h"
#include "media/wav_cd_image_chain.h"
#include "platform/event.h"
#include "tests/media/wav_test_support.h"

namespace {

using engine::testing::ReadFile;
using engine::testing::TempFolder;
using namespace wav_test;

constexpr int kChainStopRounds = 100;
constexpr int64_t kChainStopBoundMs = 30000;

enum class ChainLead { None, Converting, Ended };

// Stops the chain from inside every end report; counts the reports and the completed ones.
class StopInsideReportOwner : public engine::CServiceBase {
 public:
  void OnMediaStopped(engine::CMediaObject* media, int completed) override {
    if (completed) ++completions;
    stopResults += media->Stop();
    ++reports;
    reported.Set();
  }
  void OnError(engine::CMediaObject*, int code) override { lastError = code; }

  std::atomic<int> reports{0};
  std::atomic<int> completions{0};
  std::atomic<int> stopResults{0};
  std::atomic<int> lastError{0};
  platform::Event reported{false, false};
};

// Waits, without sleeping, until the writer has written something or the conversion ended.
bool WaitUntilConverting(media::CWavCdImageChain& chain, StopInsideReportOwner& owner, int reportsBefore) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kChainStopBoundMs);
  while (chain.GetPosition() == 0 && owner.reports.load() == reportsBefore) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

bool WaitForReport(StopInsideReportOwner& owner, int reportsBefore) {
  while (owner.reports.load() == reportsBefore)
    if (owner.reported.Wait(kChainStopBoundMs) != platform::WaitResult::Signaled) return false;
  return true;
}

TEST(ConversionChainStops, PlayStopAndTheEndReportsStopMeetAtOnce) {
  TempFolder folder("conversion_chain_stops");
  const std::string input = DataPath("sweep_s16_stereo_22050.wav");
  const std::string output = folder.File("cd.wav");
  StopInsideReportOwner owner;
  media::CWavCdImageChain chain(&owner);
  for (int round = 0; round < kChainStopRounds; ++round) {
    SCOPED_TRACE(round);
    const ChainLead lead = static_cast<ChainLead>(round % 3);
    const int reportsBefore = owner.reports.load();
    ASSERT_EQ(chain.Open(input), engine::kEngineOk);
    ASSERT_EQ(chain.OpenOutput(output), engine::kEngineOk);
    std::atomic<int> playResult{1};
    platform::Event go{true, false};
    std::thread converter([&] {
      go.Wait(kChainStopBoundMs);
      playResult = chain.Play();
    });
    go.Set();
    if (lead == ChainLead::Converting) {
      ASSERT_TRUE(WaitUntilConverting(chain, owner, reportsBefore));
    } else if (lead == ChainLead::Ended) {
      ASSERT_TRUE(WaitForReport(owner, reportsBefore));
    }
    EXPECT_EQ(chain.Stop(), engine::kEngineOk);
    converter.join();
    // A Play that came after the stop converts; it is stopped here.
    EXPECT_EQ(chain.Stop(), engine::kEngineOk);
    EXPECT_TRUE(playResult == engine::kEngineOk || playResult == engine::kErrMissing) << playResult.load();
    EXPECT_FALSE(chain.IsPlaying());
    EXPECT_FALSE(chain.IsPaused());
    EXPECT_FALSE(chain.IsPrepared());
    EXPECT_FALSE(chain.IsOutputOpen());
    EXPECT_LE(owner.reports.load(), reportsBefore + 1) << "one conversion, reported once";
    EXPECT_EQ(chain.Close(), engine::kEngineOk);
  }
  EXPECT_EQ(owner.stopResults.load(), 0);
  EXPECT_EQ(owner.lastError.load(), 0);

  // The same chain converts the whole file afterwards, as a fresh one (and sox) would.
  const int reportsBefore = owner.reports.load();
  const int completionsBefore = owner.completions.load();
  ASSERT_EQ(chain.Open(input), engine::kEngineOk);
  ASSERT_EQ(chain.OpenOutput(output), engine::kEngineOk);
  ASSERT_EQ(chain.Play(), engine::kEngineOk);
  ASSERT_TRUE(WaitForReport(owner, reportsBefore));
  EXPECT_EQ(owner.completions.load(), completionsBefore + 1);
  EXPECT_TRUE(chain.IsCompleted());
  EXPECT_EQ(chain.Close(), engine::kEngineOk);
  const std::vector<int16_t> image = Samples16(ReadFile(output));
  const std::vector<int16_t> reference = Samples16(ReadFile(DataPath("sweep_s16_stereo_22050.cd.wav")));
  ASSERT_FALSE(image.empty());
  EXPECT_GT(SnrDb(image, reference, 2000), 60.0);
}

}  // namespace
