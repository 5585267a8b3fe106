// The polyphase rate converters: their tables for known rate pairs, and every common rate pair
// into 44100 and 48000 Hz keeping a sine's frequency and level, producing the length the rate ratio
// asks for, and giving the same output however the input is cut into pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "engine/convert/rate_converter.h"
#include "tests/support/signal_measure.h"

namespace engine {
namespace {

TEST(ConvertRate, TablesOfKnownRatePairs) {
  struct Case { uint32_t fi, fo; uint32_t p, q, n; bool passCentre; double e; };
  const Case cases[] = {
      {22050, 44100, 1, 2, 40, true, 1.0},
      {48000, 44100, 160, 147, 43, false, 0.91875},
      {44100, 22050, 2, 1, 80, false, 0.5},
      {8000, 48000, 1, 6, 40, true, 1.0},
      {44100, 48000, 147, 160, 40, true, 1.0},
  };
  for (const Case& c : cases) {
    CFloatRateConverter conv(c.fi, c.fo, 2, false, 0, false, 0);
    ASSERT_EQ(conv.Init(40), 0);
    const RateConverterPlan& plan = conv.Plan();
    EXPECT_EQ(plan.inputRate, c.p) << c.fi << " -> " << c.fo;
    EXPECT_EQ(plan.outputRate, c.q) << c.fi << " -> " << c.fo;
    EXPECT_EQ(plan.halfLength, c.n) << c.fi << " -> " << c.fo;
    EXPECT_EQ(plan.taps, 2 * c.n + 1) << c.fi << " -> " << c.fo;
    EXPECT_EQ(plan.passCentre, c.passCentre) << c.fi << " -> " << c.fo;
    EXPECT_NEAR(plan.e, c.e, 1e-6) << c.fi << " -> " << c.fo;
    EXPECT_EQ(conv.Coefficients().size(), size_t{c.q} * (2 * c.n + 1));
    // One period of steps reads exactly P input frames.
    EXPECT_EQ(std::accumulate(plan.steps.begin(), plan.steps.end(), 0u), 2 * c.p);
  }
  // Down-sampling by two: one phase that reads two frames.
  CFixedRateConverter half(44100, 22050, 1, false, 0, false, 0);
  ASSERT_EQ(half.Init(40), 0);
  EXPECT_EQ(half.Plan().steps, std::vector<uint32_t>{2});
}

TEST(ConvertRate, ReduceRatesDividesByEveryCommonFactor) {
  struct Case { uint32_t p, q, rp, rq; };
  const Case cases[] = {{48000, 44100, 160, 147}, {11025, 48000, 147, 640}, {1, 44100, 1, 44100},
                        {7, 7, 1, 1}, {0, 5, 0, 5}};
  for (const Case& c : cases) {
    uint32_t p = c.p, q = c.q;
    RateConverterPlan::ReduceRates(&p, &q);
    EXPECT_EQ(p, c.rp);
    EXPECT_EQ(q, c.rq);
  }
}

TEST(ConvertRate, CoefficientsOfHalfStepAndFixedPointForm) {
  CFloatRateConverter conv(22050, 44100, 1, false, 0, false, 0);
  ASSERT_EQ(conv.Init(40), 0);
  // Phase 0 is the identity (the centre frame is copied), phase 1 interpolates half-way.
  const auto& coef = conv.Coefficients();
  const uint32_t t = conv.Plan().taps;
  EXPECT_NEAR(coef[40], 1.0, 1e-6);
  EXPECT_NEAR(coef[39], 0.0, 1e-6);
  // Phase 1 has offset -0.5: its centre pair is symmetric around j = -0.5 ... the weights of frames
  // -1 and 0 (j = 39, 40) are equal and near 2/pi windowed.
  EXPECT_NEAR(coef[t + 39], coef[t + 40], 1e-6);
  EXPECT_NEAR(coef[t + 40], 0.6366, 0.001);

  struct Case { double h; int16_t q14; };
  const Case cases[] = {{1.0, 16384}, {2.0, 16384}, {-1.0, -16384}, {-3.0, -16384}, {0.5, 8192}, {0.0, 0}};
  for (const Case& c : cases) EXPECT_EQ(FixedCoefficient(c.h), c.q14) << c.h;
}

TEST(ConvertRate, LowPassDroppedWhenCutoffIsAtOrAboveHalfTheLowerRate) {
  CFloatRateConverter dropped(22050, 44100, 1, true, 11025.0f, false, 0);
  ASSERT_EQ(dropped.Init(40), 0);
  EXPECT_FALSE(dropped.Plan().lowPass);
  EXPECT_TRUE(dropped.Plan().passCentre);
  CFloatRateConverter kept(22050, 44100, 1, true, 8000.0f, false, 0);
  ASSERT_EQ(kept.Init(40), 0);
  EXPECT_TRUE(kept.Plan().lowPass);
  EXPECT_FALSE(kept.Plan().passCentre);
}

TEST(ConvertRate, ImpossibleSizesFailInit) {
  CFloatRateConverter huge(4000000000u, 1, 1, false, 0, false, 0);
  EXPECT_NE(huge.Init(40), 0);
  CFloatRateConverter zero(0, 44100, 1, false, 0, false, 0);
  EXPECT_NE(zero.Init(40), 0);
  uint32_t consumed = 1, produced = 1;
  float in[4] = {}, out[4] = {};
  zero.Process(in, 4, &consumed, out, 4, &produced);
  EXPECT_EQ(consumed, 0u);
  EXPECT_EQ(produced, 0u);
}

TEST(ConvertRate, UpsamplingByTwoKeepsEvenFramesUnchanged) {
  CFixedRateConverter conv(22050, 44100, 1, false, 0, false, 0);
  ASSERT_EQ(conv.Init(40), 0);
  std::vector<int16_t> in(500);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<int16_t>((i * 7919) % 20000 - 10000);
  std::vector<int16_t> out(conv.OutputFramesFor(500, true));
  uint32_t consumed = 0, produced = 0, more = 0;
  conv.Process(in.data(), 500, &consumed, out.data(), static_cast<uint32_t>(out.size()), &produced);
  conv.Flush(out.data() + produced, static_cast<uint32_t>(out.size()) - produced, &more);
  ASSERT_EQ(consumed, 500u);
  ASSERT_EQ(produced + more, out.size());
  for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[2 * i], in[i]) << i;
}

// Runs a converter over the whole signal, fed in pieces of the given sizes (cycled), sizing each
// output with OutputFramesFor exactly as the converter engine does.
template <typename Conv, typename Sample>
std::vector<Sample> RunInPieces(Conv& conv, const std::vector<Sample>& signal, uint32_t channels,
                                const std::vector<uint32_t>& pieces) {
  std::vector<Sample> out;
  size_t at = 0;
  size_t piece = 0;
  while (at < signal.size()) {
    const uint32_t frames =
        static_cast<uint32_t>(std::min<size_t>(pieces[piece++ % pieces.size()], (signal.size() - at) / channels));
    const bool last = at + size_t{frames} * channels == signal.size();
    const uint32_t room = conv.OutputFramesFor(frames, last) * channels;
    std::vector<Sample> chunk(room);
    uint32_t consumed = 0, produced = 0, more = 0;
    conv.Process(signal.data() + at, frames * channels, &consumed, chunk.data(), room, &produced);
    EXPECT_EQ(consumed, frames * channels) << "input left unconsumed";
    if (last) conv.Flush(chunk.data() + produced, room - produced, &more);
    EXPECT_EQ(produced + more, room) << "output sizing is not exact";
    out.insert(out.end(), chunk.begin(), chunk.begin() + produced + more);
    at += size_t{frames} * channels;
  }
  return out;
}

template <typename Conv, typename Sample>
void CheckPair(uint32_t fi, uint32_t fo, double minSnrDb) {
  constexpr uint32_t kChannels = 2;
  constexpr double kAmplitude = 10000.0;
  constexpr double kFrequency = 1000.0;
  const std::vector<Sample> signal = MakeSine<Sample>(fi, kChannels, fi / 4, kFrequency, kAmplitude);
  const uint32_t inFrames = fi / 4;

  Conv whole(fi, fo, kChannels, false, 0, false, 0);
  ASSERT_EQ(whole.Init(40), 0);
  const std::vector<Sample> a = RunInPieces(whole, signal, kChannels, {inFrames});
  Conv cut(fi, fo, kChannels, false, 0, false, 0);
  ASSERT_EQ(cut.Init(40), 0);
  const std::vector<Sample> b = RunInPieces(cut, signal, kChannels, {1, 7, 113, 3, 1001, 64});
  ASSERT_EQ(a, b) << fi << " -> " << fo << ": pieces change the output";

  // The last output frame is centred on the last input frame, so the length is the rate ratio's
  // to within the output frames of one input frame.
  const double ratio = static_cast<double>(inFrames) * fo / fi;
  EXPECT_NEAR(static_cast<double>(a.size() / kChannels), ratio, std::ceil(static_cast<double>(fo) / fi))
      << fi << " -> " << fo;

  for (uint32_t ch = 0; ch < kChannels; ++ch) {
    const SineFit fit = FitSine(a, kChannels, ch, fo, kFrequency, /*skip=*/fo / 50);
    EXPECT_NEAR(fit.amplitude, kAmplitude, kAmplitude * 0.01) << fi << " -> " << fo << " channel " << ch;
    EXPECT_GT(fit.snrDb, minSnrDb) << fi << " -> " << fo << " channel " << ch;
  }
}

class ConvertRatePairs : public ::testing::TestWithParam<std::pair<uint32_t, uint32_t>> {};

TEST_P(ConvertRatePairs, FloatConverterKeepsSineLengthAndSeams) {
  // The windowed-sinc filter's stop band bounds what is left of the images.
  CheckPair<CFloatRateConverter, float>(GetParam().first, GetParam().second, 65.0);
}

TEST_P(ConvertRatePairs, FixedConverterKeepsSineLengthAndSeams) {
  // 16-bit samples and Q14 coefficients bound the SNR to that of 16-bit arithmetic.
  CheckPair<CFixedRateConverter, int16_t>(GetParam().first, GetParam().second, 60.0);
}

std::vector<std::pair<uint32_t, uint32_t>> AllPairs() {
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  for (uint32_t fo : {44100u, 48000u})
    for (uint32_t fi : {8000u, 11025u, 12000u, 16000u, 22050u, 24000u, 32000u, 44100u, 48000u})
      pairs.emplace_back(fi, fo);
  return pairs;
}

INSTANTIATE_TEST_SUITE_P(IntoPlaybackRates, ConvertRatePairs, ::testing::ValuesIn(AllPairs()),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "_to_" + std::to_string(info.param.second);
                         });

// Every output frame from the definition: phase l = n mod Q is centred on input frame
// (n / Q) * P + phaseToInput[l], and its sum runs over the 2N + 1 frames around it, oldest first,
// in the same single-precision operations, so the converter's frames must match to the bit
// however it groups them (a long input in one call, and output room of a few frames at a time).
TEST(ConvertRate, FloatFramesMatchTheirDefinitionToTheBit) {
  for (auto [fi, fo] : std::vector<std::pair<uint32_t, uint32_t>>{{48000, 44100}, {22050, 44100}, {32000, 44100}}) {
    for (uint32_t channels : {1u, 2u}) {
      for (uint32_t room : {0u, 3u}) {  // 0: room for everything
        constexpr uint32_t kFrames = 9000;
        std::vector<float> input(size_t{kFrames} * channels);
        for (size_t i = 0; i < input.size(); ++i)
          input[i] = static_cast<float>(9000.0 * std::sin(0.013 * static_cast<double>(i)) + static_cast<double>(i % 7));
        CFloatRateConverter conv(fi, fo, channels, false, 0, false, 0);
        ASSERT_EQ(conv.Init(40), 0);
        std::vector<float> out(size_t{2 * kFrames} * channels * fo / fi + 64);
        uint32_t at = 0, made = 0;
        while (at < input.size()) {
          const uint32_t space = room ? std::min<uint32_t>(room * channels, static_cast<uint32_t>(out.size()) - made)
                                      : static_cast<uint32_t>(out.size()) - made;
          uint32_t consumed = 0, produced = 0;
          conv.Process(input.data() + at, static_cast<uint32_t>(input.size()) - at, &consumed, out.data() + made, space,
                       &produced);
          at += consumed;
          made += produced;
        }
        const RateConverterPlan& plan = conv.Plan();
        const std::vector<float>& coefficients = conv.Coefficients();
        const int64_t n = plan.halfLength;
        for (uint32_t frame = 0; frame < made / channels; ++frame) {
          const uint32_t l = frame % plan.outputRate;
          const int64_t centre = int64_t{frame / plan.outputRate} * plan.inputRate + plan.phaseToInput[l];
          for (uint32_t ch = 0; ch < channels; ++ch) {
            auto sample = [&](int64_t i) {
              return i < 0 || i >= kFrames ? 0.0f : input[static_cast<size_t>(i) * channels + ch];
            };
            float expected = 0.0f;
            if (plan.passCentre && l == 0) {
              expected = sample(centre);
            } else {
              for (int64_t j = -n; j <= n; ++j)
                expected += sample(centre + j) * coefficients[size_t{l} * plan.taps + static_cast<size_t>(j + n)];
            }
            ASSERT_EQ(out[size_t{frame} * channels + ch], expected)
                << fi << " -> " << fo << ", " << channels << " channels, room " << room << ", frame " << frame;
          }
        }
      }
    }
  }
}

TEST(ConvertRate, SixChannelsUseOneCoefficientPerFrame) {
  // Each channel of a six-channel signal comes out as that channel converted alone.
  constexpr uint32_t kFrames = 2000;
  std::vector<float> six(kFrames * 6);
  std::vector<std::vector<float>> mono(6, std::vector<float>(kFrames));
  for (uint32_t i = 0; i < kFrames; ++i)
    for (uint32_t ch = 0; ch < 6; ++ch)
      six[i * 6 + ch] = mono[ch][i] = static_cast<float>(1000.0 * std::sin(0.01 * i * (ch + 1)));
  CFloatRateConverter all(48000, 44100, 6, false, 0, false, 0);
  ASSERT_EQ(all.Init(40), 0);
  const std::vector<float> out = RunInPieces(all, six, 6, {kFrames});
  for (uint32_t ch = 0; ch < 6; ++ch) {
    CFloatRateConverter one(48000, 44100, 1, false, 0, false, 0);
    ASSERT_EQ(one.Init(40), 0);
    const std::vector<float> alone = RunInPieces(one, mono[ch], 1, {kFrames});
    ASSERT_EQ(alone.size() * 6, out.size());
    for (size_t i = 0; i < alone.size(); ++i) ASSERT_NEAR(out[i * 6 + ch], alone[i], 1e-2) << ch << " " << i;
  }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// InputFramesFor(n) is the least input that OutputFramesFor turns into n output frames, from
// the start and from the middle of a stream.
TEST(ConvertRate, InputAndOutputSizingAgree) {
  for (auto [fi, fo] : std::vector<std::pair<uint32_t, uint32_t>>{{22050, 44100}, {48000, 44100}, {44100, 22050},
                                                                   {11025, 48000}, {44100, 48000}}) {
    CFloatRateConverter conv(fi, fo, 2, false, 0, false, 0);
    ASSERT_EQ(conv.Init(40), 0);
    for (int round = 0; round < 2; ++round) {
      for (uint32_t n : {1u, 2u, 3u, 147u, 160u, 1000u}) {
        const uint32_t in = conv.InputFramesFor(n, false, false);
        EXPECT_GE(conv.OutputFramesFor(in, false), n) << fi << " -> " << fo << " n " << n;
        EXPECT_LT(conv.OutputFramesFor(in - 1, false), n) << fi << " -> " << fo << " n " << n;
      }
      EXPECT_EQ(conv.InputFramesFor(0, false, false), 0u);
      // Move into the stream by an odd number of frames and check again.
      std::vector<float> input(2 * 333, 1.0f), output(2 * conv.OutputFramesFor(333, false));
      uint32_t consumed = 0, produced = 0;
      conv.Process(input.data(), 666, &consumed, output.data(), static_cast<uint32_t>(output.size()), &produced);
      ASSERT_EQ(consumed, 666u);
    }
  }
}

}  // namespace
}  // namespace engine
