// The decoder core against ffmpeg's decodes of the committed ADTS fixtures. Both decoders
// put out every raw data block, so the outputs line up sample for sample (delay 0); the first
// 2048 sample frames (encoder start-up) are left out of the comparison.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "tests/aac/aac_test_support.h"

namespace {

struct ReferenceCase {
  const char* name;
  double rmsBound;  // RMS error bound relative to full scale
};

// Fixtures from tools/fixtures/make_aac_fixtures.sh.
const ReferenceCase kCases[] = {
    {"sine_mono_8000", 2.0e-5},      {"pluck_mono_16000", 2.0e-5},   {"pluck_mono_22050", 2.0e-5},
    {"sweep_stereo_11025", 2.0e-5},  {"ist_stereo_22050", 2.0e-5},   {"sine_stereo_24000", 2.0e-5},
    {"noise_stereo_32000", 2.0e-5},  {"sweep_stereo_44100", 2.0e-5}, {"clicks_mono_48000", 2.0e-5},
    {"silence_stereo_44100", 2.0e-5},
    // From tools/fixtures/make_aac_stream_fixtures.sh: intensity stereo in channel pairs
    // without a common window; an ID3v2 tag and a cut last frame (the frames before it).
    {"ipair_no_common_window_44100", 2.0e-5}, {"id3_cut_mono_16000", 2.0e-5},
};

class AacConformance : public testing::TestWithParam<ReferenceCase> {};

TEST_P(AacConformance, MatchesReferenceDecode) {
  const ReferenceCase& c = GetParam();
  tools::AdtsStream stream = aac_test::ReadAdts(std::string(c.name) + ".aac");
  const int channels = static_cast<int>(stream.channels);
  std::vector<float> decoded = aac_test::DecodePackets(stream.packets, channels, stream.samplingFrequencyIndex);
  std::vector<float> reference = aac_test::ReadF32(aac_test::DataPath(std::string(c.name) + ".f32"));

  ASSERT_EQ(decoded.size(), stream.frames * 1024 * static_cast<size_t>(channels));
  const size_t skip = 2048 * static_cast<size_t>(channels);
  const size_t count = std::min(decoded.size(), reference.size());
  ASSERT_GT(count, skip + 1024u * channels) << "fixture too short";

  double sumSquares = 0.0;
  double maxError = 0.0;
  for (size_t i = skip; i < count; ++i) {
    const double error = decoded[i] / 32768.0 - reference[i];
    sumSquares += error * error;
    maxError = std::max(maxError, std::abs(error));
  }
  const double rms = std::sqrt(sumSquares / static_cast<double>(count - skip));
  std::printf("%-22s rms %.3e  max %.3e  (bound rms %.1e)\n", c.name, rms, maxError, c.rmsBound);
  EXPECT_LT(rms, c.rmsBound);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AacConformance, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ReferenceCase>& info) { return std::string(info.param.name); });

}  // namespace
