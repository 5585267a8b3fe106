// Reconstruction steps on hand-made granules: requantisation limits, mid/side and intensity
// stereo (which the lame-made fixtures never use), and the hybrid filter bank's choice of
// windows and active subbands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/mp3/mp3_hybrid_filter.h"
#include "engine/mp3/mp3_synthesis.h"
#include "engine/mp3/mp3_reconstruction.h"
#include "engine/mp3/mp3_vector_width.h"

namespace {

using namespace engine::mp3;

FrameParams Frame(unsigned version, unsigned rateIndex, unsigned modeExtension) {
  FrameParams frame;
  frame.versionIndex = version;
  frame.sampleRateIndex = rateIndex;
  frame.channels = 2;
  frame.mode = 1;  // joint stereo
  frame.modeExtension = modeExtension;
  return frame;
}

TEST(Mp3Requantize, GainsOutsideTheTableGiveZero) {
  FrameParams frame = Frame(0, 0, 0);
  GranuleChannel g;
  ScaleFactors sf;
  int values[576] = {};
  values[0] = 1;
  values[1] = -8;
  NoteNonzeroBands(frame, values, g);
  float spectrum[576];

  g.global_gain = 210;  // k = 0: full scale per unit
  Requantize(frame, g, sf, values, spectrum);
  EXPECT_FLOAT_EQ(spectrum[0], 32768.0f);
  EXPECT_FLOAT_EQ(spectrum[1], -32768.0f * 16.0f);  // 8^(4/3)

  g.global_gain = 255;  // k = -45 would amplify: the band is zeroed instead
  Requantize(frame, g, sf, values, spectrum);
  EXPECT_EQ(spectrum[0], 0.0f);
  EXPECT_EQ(spectrum[1], 0.0f);

  g.global_gain = 82;  // k = 128
  Requantize(frame, g, sf, values, spectrum);
  EXPECT_EQ(spectrum[0], 0.0f);

  g.global_gain = 210;
  g.scalefac_scale = 1;
  sf.longBand[0] = 2;  // k = 4 * 2 = 8: two halvings
  Requantize(frame, g, sf, values, spectrum);
  EXPECT_FLOAT_EQ(spectrum[0], 8192.0f);
}

struct StereoCase {
  const char* what;
  unsigned version;
  unsigned modeExtension;
  uint8_t position;
  uint8_t illegal;
  unsigned intensityScale;
  float left, right;  // for left input 1000 and right input 0 above the right channel's lines
};

// The right channel holds nothing above line 0, so every band above is intensity coded
// unless its position is the illegal one.
TEST(Mp3Stereo, IntensityPositionsSplitTheLeftChannel) {
  const float root2 = std::sqrt(2.0f);
  const StereoCase kCases[] = {
      {"MPEG-1 position 0", 0, 1, 0, 7, 0, 0.0f, 1000.0f},
      {"MPEG-1 position 3", 0, 1, 3, 7, 0, 500.0f, 500.0f},
      {"MPEG-1 position 6", 0, 1, 6, 7, 0, 1000.0f, 0.0f},
      {"MPEG-1 illegal, no M/S", 0, 1, 7, 7, 0, 1000.0f, 0.0f},
      {"MPEG-1 illegal with M/S", 0, 3, 7, 7, 0, 1000.0f / root2, 1000.0f / root2},
      {"MPEG-2 position 0", 1, 1, 0, 15, 0, 1000.0f, 1000.0f},
      {"MPEG-2 position 1, scale 0", 1, 1, 1, 15, 0, 1000.0f * std::pow(2.0f, -0.25f), 1000.0f},
      {"MPEG-2 position 2, scale 1", 1, 1, 2, 15, 1, 1000.0f, 1000.0f / root2},
      {"MPEG-2 position 4, scale 1", 1, 1, 4, 15, 1, 1000.0f, 500.0f},
      {"MPEG-2 illegal", 1, 1, 15, 15, 0, 1000.0f, 0.0f},
  };
  for (const StereoCase& c : kCases) {
    FrameParams frame = Frame(c.version, 0, c.modeExtension);
    GranuleChannel g[2];
    int left[576] = {}, right[576] = {};
    left[100] = 1;
    right[0] = 1;
    NoteNonzeroBands(frame, left, g[0]);
    NoteNonzeroBands(frame, right, g[1]);
    g[1].intensity_scale = c.intensityScale;
    ScaleFactors sf;
    for (unsigned b = 0; b < 22; ++b) sf.longBand[b] = c.position, sf.illegalLong[b] = c.illegal;
    float spectrum[2][576] = {};
    spectrum[0][100] = 1000.0f;
    ProcessStereo(frame, g, sf, spectrum);
    EXPECT_NEAR(spectrum[0][100], c.left, 0.01f) << c.what;
    EXPECT_NEAR(spectrum[1][100], c.right, 0.01f) << c.what;
    EXPECT_EQ(g[1].nonzeroLimit, g[0].nonzeroLimit) << c.what;  // both channels run as far
  }
}

TEST(Mp3Stereo, MidSideOfEqualChannels) {
  FrameParams frame = Frame(0, 0, 2);
  GranuleChannel g[2];
  int values[576] = {};
  values[10] = 1;
  NoteNonzeroBands(frame, values, g[0]);
  NoteNonzeroBands(frame, values, g[1]);
  float spectrum[2][576] = {};
  spectrum[0][10] = 1000.0f;  // M
  ScaleFactors sf;
  ProcessStereo(frame, g, sf, spectrum);
  EXPECT_FLOAT_EQ(spectrum[0][10], 1000.0f / std::sqrt(2.0f));
  EXPECT_FLOAT_EQ(spectrum[1][10], spectrum[0][10]);
}

// A mixed block at 8000 Hz (MPEG-2.5) has four long subbands; they use the normal window, so
// they come out as from a long block of type 0.
TEST(Mp3HybridFilter, MixedBlockLongPartUsesTheNormalWindow) {
  FrameParams frame = Frame(2, 2, 0);
  GranuleChannel mixed;
  mixed.window_switching_flag = 1;
  mixed.block_type = 2;
  mixed.mixed_block_flag = 1;
  GranuleChannel normal;
  float spectrum[576] = {};
  for (int i = 0; i < 72; ++i) spectrum[i] = static_cast<float>((i * 37) % 11) - 5.0f;
  mixed.nonzeroSubbands = normal.nonzeroSubbands = 4;
  CMp3HybridFilter a, b;
  float slotsA[18][32], slotsB[18][32];
  for (int granule = 0; granule < 2; ++granule) {
    a.Run(frame, mixed, 0, spectrum, slotsA);
    b.Run(frame, normal, 0, spectrum, slotsB);
    for (int slot = 0; slot < 18; ++slot)
      for (int sb = 0; sb < 4; ++sb) EXPECT_FLOAT_EQ(slotsA[slot][sb], slotsB[slot][sb]) << slot << " " << sb;
  }
}

// Lines ending in subband 5: subbands 0-6 run the IMDCT, the others play out their overlap
// (zero here, after a first granule that left nothing above subband 6).
TEST(Mp3HybridFilter, SubbandsAboveTheLinesPlayOutTheirOverlap) {
  FrameParams frame = Frame(0, 0, 0);
  GranuleChannel g;
  float spectrum[576] = {};
  spectrum[5 * 18 + 3] = 1000.0f;
  g.nonzeroSubbands = 6;
  CMp3HybridFilter filter;
  float slots[18][32];
  filter.Run(frame, g, 0, spectrum, slots);
  bool subbandFiveSounds = false;
  for (int slot = 0; slot < 18; ++slot) {
    subbandFiveSounds |= slots[slot][5] != 0.0f;
    for (int sb = 7; sb < 32; ++sb) EXPECT_EQ(slots[slot][sb], 0.0f);
  }
  EXPECT_TRUE(subbandFiveSounds);
  // Next granule silent: subband 5 plays its overlap, the rest stays silent.
  std::memset(spectrum, 0, sizeof(spectrum));
  g.nonzeroSubbands = 0;
  filter.Run(frame, g, 0, spectrum, slots);
  bool overlapPlayed = false;
  for (int slot = 0; slot < 18; ++slot) overlapPlayed |= slots[slot][5] != 0.0f;
  EXPECT_TRUE(overlapPlayed);
}

// The filter bank against the transforms written out directly, in double: every block type,
// with the IMDCT running over all subbands or only some (the rest then play out their overlap).
TEST(Mp3HybridFilter, MatchesTheDirectTransforms) {
  const double pi = 3.14159265358979323846;
  // The four windows of the long blocks (type 2 is only used by mixed blocks' long part).
  auto longWindow = [&](unsigned type, int i) {
    const double normal = std::sin(pi / 36 * (i + 0.5));
    if (type == 1) return i < 18 ? normal : i < 24 ? 1.0 : i < 30 ? std::sin(pi / 12 * (i - 18 + 0.5)) : 0.0;
    if (type == 3) return i < 6 ? 0.0 : i < 12 ? std::sin(pi / 12 * (i - 6 + 0.5)) : i < 18 ? 1.0 : normal;
    return normal;
  };
  // One subband's 36 windowed outputs.
  auto reference = [&](unsigned type, const float* x, double* y) {
    if (type != 2) {
      for (int i = 0; i < 36; ++i) {
        double sum = 0;
        for (int k = 0; k < 18; ++k) sum += x[k] * std::cos(pi / 72 * (2 * i + 19) * (2 * k + 1));
        y[i] = sum * longWindow(type, i);
      }
      return;
    }
    for (int i = 0; i < 36; ++i) y[i] = 0;
    for (int w = 0; w < 3; ++w)
      for (int i = 0; i < 12; ++i) {
        double sum = 0;
        for (int k = 0; k < 6; ++k) sum += x[3 * k + w] * std::cos(pi / 24 * (2 * i + 7) * (2 * k + 1));
        y[6 + 6 * w + i] += sum * std::sin(pi / 12 * (i + 0.5));
      }
  };
  const struct {
    unsigned blockType;
    unsigned nonzeroSubbands;
  } kCases[] = {{0, 32}, {1, 32}, {3, 32}, {2, 32}, {0, 9}, {0, 0}, {3, 14}, {2, 5}};
  FrameParams frame = Frame(0, 0, 0);
  for (const auto& c : kCases) {
    GranuleChannel g;
    g.window_switching_flag = c.blockType != 0;
    g.block_type = c.blockType;
    g.nonzeroSubbands = c.nonzeroSubbands;
    CMp3HybridFilter filter;
    double overlap[32][18] = {};
    for (int granule = 0; granule < 3; ++granule) {
      float spectrum[576] = {};
      // Lines end inside the last nonzero subband (the one after it stays active for aliasing).
      for (unsigned i = 0; i < 18 * c.nonzeroSubbands; ++i)
        spectrum[i] = static_cast<float>(((i * 7919 + static_cast<unsigned>(granule) * 104729) % 2001)) - 1000.0f;
      float slots[18][32];
      filter.Run(frame, g, 0, spectrum, slots);
      for (int sb = 0; sb < 32; ++sb) {
        double y[36];
        reference(c.blockType, spectrum + 18 * sb, y);
        for (int i = 0; i < 18; ++i) {
          double expected = y[i] + overlap[sb][i];
          if ((sb & 1) && (i & 1)) expected = -expected;
          EXPECT_NEAR(slots[i][sb], expected, 0.05) << "type " << c.blockType << " subbands " << c.nonzeroSubbands
                                                     << " granule " << granule << " sb " << sb << " i " << i;
          overlap[sb][i] = y[18 + i];
        }
      }
    }
  }
}

// The vector widths this processor has beyond the narrow one.
std::vector<unsigned> WiderVectorWidths() {
  std::vector<unsigned> widths;
  for (unsigned width : {kWideVectorFloats, kWidestVectorFloats})
    if (SupportedVectorFloats(width) == width) widths.push_back(width);
  return widths;
}

// Eight or sixteen subbands side by side must give the samples of four side by side, for every
// long block type, for lines that end inside a group of eight or sixteen, and for a mixed start
// block whose two lowest subbands take the normal window.
TEST(Mp3HybridFilter, WideAndNarrowVectorsGiveTheSameSamples) {
  if (WiderVectorWidths().empty()) GTEST_SKIP() << "no 8-float vectors on this processor";
  FrameParams frame = Frame(0, 0, 0);
  for (unsigned width : WiderVectorWidths())
  for (unsigned blockType : {0u, 1u, 3u}) {
    for (unsigned nonzero : {32u, 21u, 13u, 3u}) {
      SCOPED_TRACE(::testing::Message() << width << " floats, block type " << blockType << ", " << nonzero
                                        << " subbands");
      GranuleChannel g;
      g.window_switching_flag = blockType != 0;
      g.block_type = blockType;
      g.mixed_block_flag = blockType == 1 && nonzero == 21;
      g.nonzeroSubbands = nonzero;
      CMp3HybridFilter narrow(kNarrowVectorFloats), wide(width);
      for (int granule = 0; granule < 3; ++granule) {
        float spectrum[576] = {};
        for (unsigned i = 0; i < 18 * nonzero; ++i)
          spectrum[i] = static_cast<float>((i * 7919 + static_cast<unsigned>(granule) * 104729) % 2001) - 1000.0f;
        float a[18][32], b[18][32];
        narrow.Run(frame, g, 0, spectrum, a);
        wide.Run(frame, g, 0, spectrum, b);
        for (int slot = 0; slot < 18; ++slot)
          for (int sb = 0; sb < 32; ++sb) ASSERT_EQ(a[slot][sb], b[slot][sb]) << "slot " << slot << " subband " << sb;
      }
    }
  }
}

}  // namespace
