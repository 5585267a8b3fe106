// Decodes of the lame-encoded fixtures, and of streams from tools/fixtures/layer3_writer.py
// with window switching and mixed blocks on start, short and stop windows, against mpg123's
// 32-bit float reference decodes.
// Bound: the full-accuracy limits of ISO/IEC 11172-4 with the truncation of our 16-bit
// output stage, RMS error below 2.0e-5 of full scale and every sample within 2^-14.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "tests/mp3/mp3_test_support.h"

namespace {

struct ConformanceCase {
  const char* name;
  unsigned sampleRate;
  unsigned channels;
};

const ConformanceCase kCases[] = {
    {"m1_44k_joint_sweep", 44100, 2},       {"m1_48k_stereo_noise", 48000, 2},
    {"m1_32k_mono_square_crc", 32000, 1},   {"m1_44k_dual_sine", 44100, 2},
    {"m1_44k_joint_vbr_square", 44100, 2},  {"m1_44k_joint_silence", 44100, 2},
    {"m2_22k_joint_sweep", 22050, 2},       {"m2_24k_stereo_noise_vbr", 24000, 2},
    {"m2_16k_mono_sine_crc", 16000, 1},     {"m25_8k_mono_square", 8000, 1},
    {"m25_11k_joint_sweep", 11025, 2},      {"m25_12k_stereo_noise_crc", 12000, 2},
    {"l3_m1_48k_mixed_blocks", 48000, 2},   {"l3_m1_44k_switched_blocks", 44100, 2},
    {"l3_m1_32k_mono_mixed_blocks", 32000, 1}, {"l3_m2_22k_mixed_blocks", 22050, 2},
    {"l3_m25_8k_mixed_blocks", 8000, 1},
};

using mp3_test::kMaxAbs;
using mp3_test::kMaxRms;

class Mp3Conformance : public testing::TestWithParam<ConformanceCase> {};

TEST_P(Mp3Conformance, MatchesReferenceDecode) {
  const ConformanceCase& c = GetParam();
  std::vector<uint8_t> mp3 = mp3_test::ReadFile(mp3_test::DataPath(std::string(c.name) + ".mp3"));
  std::vector<uint8_t> raw = mp3_test::ReadFile(mp3_test::DataPath(std::string(c.name) + ".f32"));
  ASSERT_FALSE(mp3.empty());
  ASSERT_FALSE(raw.empty());
  std::vector<float> reference(raw.size() / 4);
  std::memcpy(reference.data(), raw.data(), reference.size() * 4);

  mp3_test::DecodeResult decoded = mp3_test::DecodeAll(mp3);
  EXPECT_EQ(decoded.sampleRate, c.sampleRate);
  EXPECT_EQ(decoded.channels, c.channels);
  for (engine::mp3::Mp3Ssc status : decoded.statuses) EXPECT_EQ(status, engine::mp3::kSscOk);

  // Both decoders start at the first frame (the fixtures carry no info frame): offset 0.
  ASSERT_EQ(decoded.pcm.size(), reference.size());
  double sumSquares = 0, worst = 0;
  size_t worstAt = 0;
  for (size_t i = 0; i < reference.size(); ++i) {
    double error = decoded.pcm[i] / 32768.0 - reference[i];
    sumSquares += error * error;
    if (std::fabs(error) > worst) worst = std::fabs(error), worstAt = i;
  }
  double rms = std::sqrt(sumSquares / static_cast<double>(reference.size()));
  std::printf("%-26s rms %.3e  max %.3e (at %zu)\n", c.name, rms, worst, worstAt);
  EXPECT_LT(rms, kMaxRms);
  EXPECT_LE(worst, kMaxAbs);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Mp3Conformance, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ConformanceCase>& info) { return info.param.name; });

}  // namespace
