// Decodes every fixture stream and compares it with the reference decode made by the fixture
// script (tools/fixtures/make_ac3_fixtures.sh). The core's output starts with the same block
// as the reference's (offset 0: neither drops the first block), so samples are compared index
// for index, from the second block on: the first overlaps whatever the core decoded before.
// Dither makes bit-exact output impossible. The bounds are RMS and peak errors in units of
// full scale; where the reference decoder's own results under two dither sequences differ by
// more (dither_floor.txt), the bound is 1.1 times that difference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "support/file_bytes.h"
#include "tests/ac3/ac3_test_support.h"

namespace {

struct ConformanceCase {
  const char* name;
  int channels;
  int sampleRate;
  double rmsBound;
  double maxBound;
};

// Mono and stereo streams: channel for channel against the reference, about two 16-bit steps
// RMS.
const ConformanceCase kChannelForChannel[] = {
    {"mono_48k_64k", 1, 48000, 6e-5, 1e-3},
    {"mono_32k_192k", 1, 32000, 6e-5, 1e-3},
    {"stereo_44k_192k", 2, 44100, 6e-5, 1e-3},
    {"stereo_32k_96k", 2, 32000, 6e-5, 1e-3},
    {"stereo_48k_448k", 2, 48000, 6e-5, 1e-3},
    {"stereo_48k_96k_coupled", 2, 48000, 6e-5, 1e-3},
    {"stereo_48k_128k_coupled", 2, 48000, 6e-5, 1e-3},
    {"stereo_48k_192k_transients", 2, 48000, 6e-5, 1e-3},
    {"stereo_48k_64k_silence", 2, 48000, 6e-5, 1e-3},
    {"stereo_lfe_48k_192k", 2, 48000, 6e-5, 1e-3},
};

// Streams of three to five channels (3/0, 2/1, 3/1, 2/2, 3/2, 3/2 with LFE) mixed down to
// stereo: against the reference's full multichannel decode mixed with the standard's Lo/Ro
// coefficients by the fixture script.
const ConformanceCase kDownmixed[] = {
    {"multi_30_32k", 2, 32000, 6e-5, 1e-3},
    {"multi_30back_32k", 2, 32000, 6e-5, 1e-3},
    {"multi_40_32k", 2, 32000, 6e-5, 1e-3},
    {"multi_quad_32k", 2, 32000, 6e-5, 1e-3},
    {"multi_50_32k", 2, 32000, 6e-5, 1e-3},
    {"multi_51_32k", 2, 32000, 6e-5, 1e-3},
    // The alternate syntax (bsid 6, tools/fixtures/make_ac3_stream_fixtures.sh): its own Lo/Ro
    // levels, against ffmpeg's downmix with the dialogue normalisation gain of dialnorm -25.
    {"multi_51_bsid6_48k", 2, 48000, 6e-5, 1e-3},
};

struct DitherFloor {
  double rms = 0, peak = 0;
};

std::map<std::string, DitherFloor> ReadDitherFloors() {
  std::map<std::string, DitherFloor> floors;
  std::ifstream in(ac3_test::DataPath("dither_floor.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name;
    DitherFloor f;
    if (fields >> name >> f.rms >> f.peak) floors[name] = f;
  }
  return floors;
}

class Ac3Conformance : public ::testing::TestWithParam<ConformanceCase> {};

TEST_P(Ac3Conformance, MatchesReferenceDecode) {
  const ConformanceCase& c = GetParam();
  std::vector<uint8_t> stream = testsupport::ReadFileBytes(ac3_test::DataPath(std::string(c.name) + ".ac3"));
  std::vector<float> reference = ac3_test::ReadFloats(ac3_test::DataPath(std::string(c.name) + ".f32"));
  ASSERT_FALSE(stream.empty());
  ASSERT_FALSE(reference.empty());

  ac3_test::DecodedStream decoded = ac3_test::DecodeStream(stream);
  EXPECT_EQ(decoded.channels, c.channels);
  EXPECT_EQ(decoded.sampleRate, c.sampleRate);
  EXPECT_EQ(decoded.refusedFrames + decoded.damagedFrames + decoded.cutFrames, 0);
  ASSERT_EQ(decoded.samples.size(), reference.size());

  const DitherFloor floor = ReadDitherFloors()[c.name];
  const double rmsBound = std::max(c.rmsBound, 1.1 * floor.rms);
  const double maxBound = std::max(c.maxBound, 1.1 * floor.peak);

  const size_t first = 256 * static_cast<size_t>(c.channels);
  double sum = 0, peak = 0, refPower = 0;
  for (size_t i = first; i < reference.size(); ++i) {
    double e = decoded.samples[i] - reference[i];
    sum += e * e;
    peak = std::max(peak, std::fabs(e));
    refPower += static_cast<double>(reference[i]) * reference[i];
  }
  const double count = static_cast<double>(reference.size() - first);
  double rms = std::sqrt(sum / count);
  std::printf("%-28s rms %.3g (bound %.3g)  max %.3g (bound %.3g)  signal rms %.3g\n", c.name, rms, rmsBound,
              peak, maxBound, std::sqrt(refPower / count));
  EXPECT_LE(rms, rmsBound);
  EXPECT_LE(peak, maxBound);
}

auto CaseName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(ChannelForChannel, Ac3Conformance, ::testing::ValuesIn(kChannelForChannel), CaseName);
INSTANTIATE_TEST_SUITE_P(Downmixed, Ac3Conformance, ::testing::ValuesIn(kDownmixed), CaseName);

}  // namespace
