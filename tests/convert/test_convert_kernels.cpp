// The sample kernels: type changes, mixing, rounding and clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/audio_format.h"
#include "engine/convert/sample_kernels.h"

namespace engine {
namespace {

TEST(ConvertKernels, FloatToShortRoundsHalvesAwayFromZeroAndClips) {
  struct Case { float in; int16_t out; };
  const Case cases[] = {
      {0.0f, 0},          {0.49f, 0},          {0.5f, 1},        {2.5f, 3},         {-2.5f, -3},
      {-0.5f, -1},        {-0.49f, 0},         {32766.6f, 32767}, {32767.0f, 32767}, {32767.4f, 32767},
      {32767.6f, 32767},  {1e9f, 32767},       {-32767.6f, -32768}, {-32768.0f, -32768},
      {-32768.6f, -32768}, {-1e9f, -32768},    {INFINITY, 32767}, {-INFINITY, -32768}, {NAN, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToShort(c.in), c.out) << "x = " << c.in;
}

TEST(ConvertKernels, AverageShortsRoundsUpOnlyWithBitsZeroAndFourSet) {
  struct Case { int32_t a, b; int16_t out; };
  const Case cases[] = {
      {1, 16, 9},     // 17: bits 0 and 4 set
      {1, 2, 1},      // 3: bit 4 clear
      {0, 0, 0},      {32767, 32767, 32767}, {-32768, -32768, -32768},
      {-1, 0, 0},     // -1 has every bit set: -1 >> 1 = -1, plus one
      {-17, 0, -9},   // ...11101111: bit 4 clear
      {-15, 0, -7},   // ...11110001: bits 0 and 4 set
      {32767, -32768, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(AverageShorts(c.a, c.b), c.out) << c.a << " + " << c.b;
}

// One row per source type and direction of ConvertSamples.
TEST(ConvertKernels, ConvertSamplesTable) {
  const uint8_t u8[] = {0, 127, 128, 129, 255};
  const int8_t s8[] = {-128, -1, 0, 1, 127};
  const int16_t s16[] = {-32768, -1, 0, 1, 32767};
  const float f32[] = {-40000.0f, -2.5f, 0.4f, 2.5f, 40000.0f};

  struct Case {
    const char* name;
    int32_t type;
    const void* in;
    bool toFloat;
    std::vector<float> expected;  // as floats, compared exactly
  };
  const Case cases[] = {
      {"u8 to 16", SAMPLE_U8, u8, false, {-32768, -256, 0, 256, 32512}},
      {"u8 to float", SAMPLE_U8, u8, true, {-32768, -256, 0, 256, 32512}},
      {"s8 to 16", SAMPLE_S8, s8, false, {-32768, -256, 0, 256, 32512}},
      {"s8 to float", SAMPLE_S8, s8, true, {-32768, -256, 0, 256, 32512}},
      {"16 to 16", SAMPLE_S16, s16, false, {-32768, -1, 0, 1, 32767}},
      {"16 to float", SAMPLE_S16, s16, true, {-32768, -1, 0, 1, 32767}},
      {"float to 16", SAMPLE_FLOAT, f32, false, {-32768, -3, 0, 3, 32767}},
      {"float to float", SAMPLE_FLOAT, f32, true, {-40000.0f, -2.5f, 0.4f, 2.5f, 40000.0f}},
  };
  for (const Case& c : cases) {
    KernelFlags f;
    f.toFloat = c.toFloat;
    f.fromFloat = c.type == SAMPLE_FLOAT;
    f.eightBit = c.type == SAMPLE_U8 || c.type == SAMPLE_S8;
    f.isUnsigned = c.type == SAMPLE_U8;
    float outF[5] = {};
    int16_t outS[5] = {};
    ASSERT_TRUE(ConvertSamples(c.type, c.in, c.toFloat ? static_cast<void*>(outF) : outS, 5, f)) << c.name;
    for (int i = 0; i < 5; ++i) {
      const float got = c.toFloat ? outF[i] : static_cast<float>(outS[i]);
      EXPECT_EQ(got, c.expected[i]) << c.name << " sample " << i;
    }
  }
}

TEST(ConvertKernels, DownmixAveragesPairs) {
  const int16_t s16[] = {1, 16, 1, 2, -32768, -32768, 100, -100};
  int16_t out16[4];
  KernelFlags f;
  ASSERT_TRUE(DownmixSamples(SAMPLE_S16, s16, out16, 4, f));
  EXPECT_EQ(std::vector<int16_t>(out16, out16 + 4), (std::vector<int16_t>{9, 1, -32768, 0}));

  const float fl[] = {1.0f, 2.0f, 32767.0f, 32767.8f, -3.0f, -2.0f};
  int16_t outS[3];
  f.fromFloat = true;
  ASSERT_TRUE(DownmixSamples(SAMPLE_FLOAT, fl, outS, 3, f));
  EXPECT_EQ(std::vector<int16_t>(outS, outS + 3), (std::vector<int16_t>{2, 32767, -3}));

  float outF[3];
  f.toFloat = true;
  ASSERT_TRUE(DownmixSamples(SAMPLE_FLOAT, fl, outF, 3, f));
  EXPECT_FLOAT_EQ(outF[0], 1.5f);
  EXPECT_FLOAT_EQ(outF[2], -2.5f);

  const uint8_t u8[] = {0, 255, 128, 130};
  KernelFlags e;
  e.eightBit = e.isUnsigned = true;
  ASSERT_TRUE(DownmixSamples(SAMPLE_U8, u8, outS, 2, e));
  EXPECT_EQ(outS[0], AverageShorts(-32768, 32512));
  EXPECT_EQ(outS[1], 256);
}

TEST(ConvertKernels, UpmixDuplicatesAndRepeatFramesCopiesGroups) {
  const int8_t s8[] = {-1, 2};
  int16_t out[4];
  KernelFlags f;
  f.eightBit = true;
  ASSERT_TRUE(UpmixSamples(SAMPLE_S8, s8, out, 2, f));
  EXPECT_EQ(std::vector<int16_t>(out, out + 4), (std::vector<int16_t>{-256, -256, 512, 512}));

  // Two frames of two channels, each written three times, also in place.
  std::vector<int16_t> data = {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(RepeatFrames(2, data.data(), data.data(), 2, 2, 3));
  EXPECT_EQ(data, (std::vector<int16_t>{1, 2, 1, 2, 1, 2, 3, 4, 3, 4, 3, 4}));
  EXPECT_FALSE(RepeatFrames(3, data.data(), data.data(), 1, 1, 1));
}

TEST(ConvertKernels, UnsupportedSourceTypesAreRefused) {
  int16_t in[2] = {}, out[4] = {};
  for (int32_t type : {2, 4, 5, 7, 8, 9}) {
    EXPECT_FALSE(ConvertSamples(type, in, out, 1, {})) << type;
    EXPECT_FALSE(DownmixSamples(type, in, out, 1, {})) << type;
    EXPECT_FALSE(UpmixSamples(type, in, out, 1, {})) << type;
  }
}

}  // namespace
}  // namespace engine
