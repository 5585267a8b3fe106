// Streams whose channel mode or sample rate changes, and free-format streams, from
// tools/fixtures/layer3_writer.py, against mpg123's decodes (see make_mp3_stream_fixtures.sh).
// A stream keeps the channel count of its first frame; it ends where its sample rate changes;
// free-format frames are passed over, and the filter says why nothing played.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/mp3/mp3_decoder_filter.h"
#include "tests/mp3/mp3_test_support.h"

namespace {

using namespace engine::mp3;

// Frames in each part of the fixtures whose mode or rate changes (layer3_writer.py PART_FRAMES).
constexpr size_t kPartFrames = 10;
constexpr size_t kFrameSamples = 1152;
using mp3_test::kMaxAbs;
using mp3_test::kMaxRms;

std::vector<float> Reference(const std::string& name) {
  std::vector<uint8_t> raw = mp3_test::ReadFile(mp3_test::DataPath(name + ".f32"));
  std::vector<float> samples(raw.size() / 4);
  std::memcpy(samples.data(), raw.data(), samples.size() * 4);
  return samples;
}

struct ModeChangeCase {
  const char* name;
  unsigned channels;  // of the first frame, kept throughout
};

class Mp3ModeChange : public testing::TestWithParam<ModeChangeCase> {};

// Away from the changes both decoders agree to the full-accuracy bound. In the two granules
// from each change they may not: mpg123 starts the newly present right channel from the
// overlap it kept from before the mono part, where this decoder continues from the mono
// signal, and it switches a channel's synthesis history where this decoder runs each
// channel's on; there the output only has to stay near the reference.
TEST_P(Mp3ModeChange, KeepsTheFirstFramesChannelsAndMatchesAwayFromTheChanges) {
  const ModeChangeCase& c = GetParam();
  mp3_test::DecodeResult decoded = mp3_test::DecodeAll(mp3_test::ReadFile(mp3_test::DataPath(std::string(c.name) + ".mp3")));
  std::vector<float> reference = Reference(c.name);
  EXPECT_EQ(decoded.channels, c.channels);
  for (Mp3Ssc status : decoded.statuses) EXPECT_TRUE(status == kSscOk || status == kSscNoMainData) << std::hex << status;
  ASSERT_EQ(decoded.pcm.size(), 3 * kPartFrames * kFrameSamples * c.channels);
  ASSERT_EQ(decoded.pcm.size(), reference.size());

  double sumSquares = 0, worst = 0, worstNearChange = 0;
  size_t counted = 0;
  for (size_t i = 0; i < reference.size(); ++i) {
    const size_t sample = i / c.channels;
    const double error = std::fabs(decoded.pcm[i] / 32768.0 - reference[i]);
    const size_t fromChange = sample % (kPartFrames * kFrameSamples);
    const bool nearChange = sample >= kPartFrames * kFrameSamples && fromChange < 2 * 576;
    if (nearChange) {
      worstNearChange = std::max(worstNearChange, error);
      continue;
    }
    sumSquares += error * error;
    worst = std::max(worst, error);
    ++counted;
  }
  const double rms = std::sqrt(sumSquares / static_cast<double>(counted));
  std::printf("%-30s rms %.3e  max %.3e  near changes max %.3e\n", c.name, rms, worst, worstNearChange);
  EXPECT_LT(rms, kMaxRms);
  EXPECT_LE(worst, kMaxAbs);
  EXPECT_LT(worstNearChange, 0.25);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Mp3ModeChange,
                         testing::Values(ModeChangeCase{"l3_m1_48k_stereo_mono_stereo", 2},
                                         ModeChangeCase{"l3_m1_48k_mono_dual_mono", 1}),
                         [](const testing::TestParamInfo<ModeChangeCase>& info) { return info.param.name; });

TEST(Mp3StreamChanges, ARateChangeEndsTheStreamThere) {
  mp3_test::DecodeResult decoded = mp3_test::DecodeAll(mp3_test::ReadFile(mp3_test::DataPath("l3_m1_rate_change.mp3")));
  std::vector<float> reference = Reference("l3_m1_rate_change");
  ASSERT_FALSE(decoded.statuses.empty());
  EXPECT_EQ(decoded.statuses.back(), kSscSyncLost);
  EXPECT_EQ(decoded.sampleRate, 48000u);
  ASSERT_EQ(decoded.pcm.size(), kPartFrames * kFrameSamples * 2);
  ASSERT_EQ(decoded.pcm.size(), reference.size());
  double worst = 0;
  for (size_t i = 0; i < reference.size(); ++i) worst = std::max(worst, std::fabs(decoded.pcm[i] / 32768.0 - reference[i]));
  EXPECT_LE(worst, kMaxAbs);
}

TEST(Mp3StreamChanges, FreeFormatFramesArePassedOverAndNamed) {
  std::vector<uint8_t> bytes = mp3_test::ReadFile(mp3_test::DataPath("l3_m1_48k_free_format.mp3"));
  ASSERT_FALSE(bytes.empty());
  CMp3MemoryInputStream input(bytes.data(), bytes.size());
  CMp3Decoder decoder;
  decoder.SetInputStream(&input);
  int16_t frame[CMp3Decoder::kMaxFrameBytes / 2];
  size_t got = 0;
  Mp3Ssc status = kSscOk;
  for (int calls = 0; calls < 100 && status != kSscSyncEof; ++calls) {
    status = decoder.DecodeFrame(frame, sizeof(frame), &got);
    // A stray pattern in the frames' data may be found and decoded, but never plays.
    EXPECT_TRUE(status != kSscOk && status != kSscNoMainData) << std::hex << status;
  }
  EXPECT_EQ(status, kSscSyncEof);
  EXPECT_TRUE(decoder.FreeFormatSeen());
}

}  // namespace
