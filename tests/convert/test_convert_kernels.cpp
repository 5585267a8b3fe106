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
  // NaN gives 0, infinities clip like any other value past the ends of the range, and halves round
  // away from zero.
  for (const Case& c : cases) EXPECT_EQ(FloatToShort(c.in), c.out) << "x = " << c.in;
}

// The rounding rule one sample at a time with branches, in float arithmetic as the kernels
// compute it (0.49999997f + 0.5f is 1.0f in float, so it rounds to 1).
int16_t RoundOneByOne(float x) {
  // NaN is handled first, because it fails both range tests below and its cast to int32_t is
  // undefined.
  if (std::isnan(x)) return 0;
  // Values past the 16-bit range clip; inside it, x ± 0.5 stays within -32768.5 to 32767.5, so the
  // int32_t cast is defined and truncates toward zero: 2.5f + 0.5f = 3.0f gives 3, -2.5f - 0.5f
  // gives -3.
  if (x > 32767.0f) return 32767;
  if (x < -32768.0f) return -32768;
  return static_cast<int16_t>(x > 0.0f ? static_cast<int32_t>(x + 0.5f) : static_cast<int32_t>(x - 0.5f));
}

int16_t TruncateOneByOne(float x) {
  if (std::isnan(x)) return 0;
  if (x >= 32767.0f) return 32767;
  if (x <= -32768.0f) return -32768;
  // Inside the range the cast truncates toward zero: 2.9 gives 2, -2.9 gives -2.
  return static_cast<int16_t>(static_cast<int32_t>(x));
}

// The block kernels run several samples at a time: every awkward value at every position of a
// block whose length is no multiple of a vector width, and a sweep of float bit patterns over
// the whole range, must come out as the one-sample rule gives them.
TEST(ConvertKernels, FloatBlocksRoundAndTruncateLikeSingleSamples) {
  // Values at rounding edges and at the ends of the range, infinities, NaN of both signs, a
  // denormal (1e-40f) and negative zero.
  const float awkward[] = {0.49999997f, -0.49999997f, 0.5f, -0.5f, 2.5f, -2.5f, 32766.5f, 32767.0f, 32767.5f,
                           -32768.5f, -32769.0f, 1e30f, -1e30f, INFINITY, -INFINITY, NAN, -NAN, 1e-40f, -0.0f};
  // 67 is no multiple of a vector width, so block paths and leftover single samples are both
  // exercised.
  constexpr uint32_t kBlock = 67;
  for (bool fromFloat : {true, false}) {
    KernelFlags flags;
    flags.fromFloat = fromFloat;
    // With fromFloat set the float input is rounded, as RoundOneByOne does; with it clear it is
    // truncated, as TruncateOneByOne does.
    auto rule = fromFloat ? RoundOneByOne : TruncateOneByOne;
    for (float value : awkward) {
      for (uint32_t at = 0; at < kBlock; ++at) {
        std::vector<float> in(kBlock);
        // The background runs from -17000 to 17138.5 in steps of 517.25, so its fractions of .25,
        // .5, .75 and 0 test rounding at every slot too.
        for (uint32_t i = 0; i < kBlock; ++i) in[i] = static_cast<float>(i) * 517.25f - 17000.0f;
        // Each awkward value is tried at every position of the block, so each lane of a vector
        // path sees it.
        in[at] = value;
        std::vector<int16_t> out(kBlock);
        ASSERT_TRUE(ConvertSamples(SAMPLE_FLOAT, in.data(), out.data(), kBlock, flags));
        for (uint32_t i = 0; i < kBlock; ++i)
          ASSERT_EQ(out[i], rule(in[i])) << "x = " << in[i] << " at " << i << (fromFloat ? " rounding" : " truncating");
      }
    }
    std::vector<float> sweep;
    // Every 4099th bit pattern over all 2^32 gives about a million floats of both signs, including
    // NaNs, infinities and denormals.
    for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 4099) {
      float x;
      const uint32_t b = static_cast<uint32_t>(bits);
      // memcpy turns the bits into a float without breaking aliasing rules.
      std::memcpy(&x, &b, sizeof x);
      sweep.push_back(x);
    }
    std::vector<int16_t> out(sweep.size());
    ASSERT_TRUE(ConvertSamples(SAMPLE_FLOAT, sweep.data(), out.data(), static_cast<uint32_t>(sweep.size()), flags));
    for (size_t i = 0; i < sweep.size(); ++i) ASSERT_EQ(out[i], rule(sweep[i])) << "x = " << sweep[i];
  }
}

// By these cases the result is the sum shifted right by one, plus one when bits 0 and 4 of the sum
// are both set: 1 + 16 = 17 (binary 10001) gives 8 + 1 = 9, and 32767 + 32767 = 65534 gives 32767.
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
  // 8-bit values scale by 256 and unsigned ones are offset by 128 first: u8 0 becomes -32768, 128
  // becomes 0 and 255 becomes 127 × 256 = 32512.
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
    // The flags follow the source type: fromFloat for float, eightBit for both 8-bit types,
    // isUnsigned for u8 only, and toFloat picks the output type.
    KernelFlags f;
    f.toFloat = c.toFloat;
    f.fromFloat = c.type == SAMPLE_FLOAT;
    f.eightBit = c.type == SAMPLE_U8 || c.type == SAMPLE_S8;
    f.isUnsigned = c.type == SAMPLE_U8;
    float outF[5] = {};
    int16_t outS[5] = {};
    ASSERT_TRUE(ConvertSamples(c.type, c.in, c.toFloat ? static_cast<void*>(outF) : outS, 5, f)) << c.name;
    for (int i = 0; i < 5; ++i) {
      // 16-bit results are widened to float, so one expected column serves both output types and
      // still compares exactly.
      const float got = c.toFloat ? outF[i] : static_cast<float>(outS[i]);
      EXPECT_EQ(got, c.expected[i]) << c.name << " sample " << i;
    }
  }
}

TEST(ConvertKernels, DownmixAveragesPairs) {
  // Pairs (1, 16) and (1, 2) give 9 and 1 by the AverageShorts rule; (100, -100) gives 0.
  const int16_t s16[] = {1, 16, 1, 2, -32768, -32768, 100, -100};
  int16_t out16[4];
  KernelFlags f;
  ASSERT_TRUE(DownmixSamples(SAMPLE_S16, s16, out16, 4, f));
  EXPECT_EQ(std::vector<int16_t>(out16, out16 + 4), (std::vector<int16_t>{9, 1, -32768, 0}));

  const float fl[] = {1.0f, 2.0f, 32767.0f, 32767.8f, -3.0f, -2.0f};
  int16_t outS[3];
  f.fromFloat = true;
  // Float pairs are averaged before rounding: (1 + 2) / 2 = 1.5 rounds to 2, where rounding each
  // first would give AverageShorts(1, 2) = 1; (-3, -2) gives -2.5, which rounds to -3.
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
  // u8 0 and 255 scale to -32768 and 32512 and are then averaged; 128 and 130 scale to 0 and 512,
  // giving 256.
  EXPECT_EQ(outS[0], AverageShorts(-32768, 32512));
  EXPECT_EQ(outS[1], 256);
}

TEST(ConvertKernels, UpmixDuplicatesAndRepeatFramesCopiesGroups) {
  const int8_t s8[] = {-1, 2};
  int16_t out[4];
  KernelFlags f;
  f.eightBit = true;
  // Each s8 sample is scaled by 256 and written to both output channels: -1 becomes -256, -256.
  ASSERT_TRUE(UpmixSamples(SAMPLE_S8, s8, out, 2, f));
  EXPECT_EQ(std::vector<int16_t>(out, out + 4), (std::vector<int16_t>{-256, -256, 512, 512}));

  // Two frames of two channels, each written three times, also in place.
  std::vector<int16_t> data = {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(RepeatFrames(2, data.data(), data.data(), 2, 2, 3));
  // In place, frame 0's copies land where frame 1 (3, 4) starts, yet frame 1 comes out intact, so
  // it must be read before it is overwritten.
  EXPECT_EQ(data, (std::vector<int16_t>{1, 2, 1, 2, 1, 2, 3, 4, 3, 4, 3, 4}));
  // RepeatFrames returns false for a first argument of 3.
  EXPECT_FALSE(RepeatFrames(3, data.data(), data.data(), 1, 1, 1));
}

TEST(ConvertKernels, UnsupportedSourceTypesAreRefused) {
  int16_t in[2] = {}, out[4] = {};
  // All three kernels refuse each of these source types by returning false.
  for (int32_t type : {2, 4, 5, 7, 8, 9}) {
    EXPECT_FALSE(ConvertSamples(type, in, out, 1, {})) << type;
    EXPECT_FALSE(DownmixSamples(type, in, out, 1, {})) << type;
    EXPECT_FALSE(UpmixSamples(type, in, out, 1, {})) << type;
  }
}

}  // namespace
}  // namespace engine
