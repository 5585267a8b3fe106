// The format converter: configuration rules, every input type into both output types, channel
// mixing, rate changes through the filter, the tail after the last input and the probe that
// waits for a decoder to report its format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/convert/converter_filter.h"
#include "engine/convert/converter_format_listener.h"
#include "engine/convert/sample_kernels.h"
#include "tests/support/scripted_source.h"
#include "tests/support/signal_measure.h"

namespace engine {
namespace {

// Block fills only the input and output formats, each given as {rate, channels, type}, and leaves
// every other field of CConversionParams as its default constructor sets it.
CConversionParams Block(CAudioFormat in, CAudioFormat out) {
  CConversionParams p;
  p.m_inputFormat = in;
  p.m_outputFormat = out;
  return p;
}

// Pulled holds what PullAll gathers: the bytes of every buffer joined in order, the buffer count,
// the count of end flags seen, the longest buffer, whether the loop stopped on an end-flagged
// buffer, and the last error.
struct Pulled {
  std::vector<uint8_t> bytes;
  int buffers = 0;
  int endFlags = 0;
  size_t largest = 0;  // bytes of the largest buffer
  bool endOnLast = false;
  QVfiltErr error = QVFILT_OK;
};

// Pulls the converter until a buffer with the end flag (or an error).
Pulled PullAll(CConverterFilter& conv) {
  Pulled r;
  // The guard caps the loop at 100000 pulls, so a converter that never marks an end ends the test
  // instead of hanging it; in that case endOnLast stays false and error stays QVFILT_OK.
  for (int guard = 0; guard < 100000; ++guard) {
    CMediaBuffer* b = nullptr;
    r.error = conv.PullOutput(0, &b);
    if (r.error != QVFILT_OK) {
      // On an error the loop stops with the error recorded, and whatever PullOutput left in b is
      // handed back first.
      CMediaBuffer::Release(b);
      return r;
    }
    ++r.buffers;
    // largest is read only by the bounded-pieces test, which checks it against
    // CConverterFilter::kMaxOutputBytes.
    r.largest = std::max<size_t>(r.largest, b->GetLength());
    r.bytes.insert(r.bytes.end(), b->GetData(), b->GetData() + b->GetLength());
    const bool end = b->IsEndOfStream();
    // The bool adds as 0 or 1, so endFlags counts flagged buffers; since the loop returns on the
    // first one, it is 0 or 1 here.
    r.endFlags += end;
    CMediaBuffer::Release(b);
    if (end) {
      r.endOnLast = true;
      return r;
    }
  }
  return r;
}

template <typename T>
std::vector<T> As(const std::vector<uint8_t>& bytes) {
  // The size is floored to whole values, so trailing bytes of a partial value are dropped (7 bytes
  // read as int16_t give 3 values); memcpy avoids alignment and aliasing problems with the byte
  // vector.
  std::vector<T> out(bytes.size() / sizeof(T));
  if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
  return out;
}

// Formats are {rate, channels, type}; type 3 is 16-bit and type 6 is float here. Bypass and
// same-rate are checked only for configurations that are accepted.
TEST(ConvertFilter, ConfigurationRules) {
  struct Case {
    const char* name;
    CAudioFormat in, out;
    QVfiltErr result;
    bool bypass, sameRate;
  };
  // A 6-to-2 mix is accepted at this stage (refusals of mixes come at the first conversion), while
  // 4-to-3, input type 2, output type 0, zero channels, rate 0 and a channel count of 0x80000000
  // are refused as bad formats. A 4e9-to-1 rate pair passes the format checks but fails with
  // QVFILT_NO_MEMORY.
  const Case cases[] = {
      {"identical", {44100, 2, 3}, {44100, 2, 3}, QVFILT_OK, true, true},
      {"type change", {44100, 2, 6}, {44100, 2, 3}, QVFILT_OK, false, true},
      {"rate change", {22050, 2, 3}, {44100, 2, 3}, QVFILT_OK, false, false},
      {"6 to 2 equal", {44100, 6, 3}, {44100, 2, 3}, QVFILT_OK, false, true},
      {"4 to 3", {44100, 4, 3}, {44100, 3, 3}, QVFILT_BAD_FORMAT, false, false},
      {"input type 2", {44100, 2, 2}, {44100, 2, 3}, QVFILT_BAD_FORMAT, false, false},
      {"output type 0", {44100, 2, 3}, {44100, 2, 0}, QVFILT_BAD_FORMAT, false, false},
      {"no channels", {44100, 0, 3}, {44100, 2, 3}, QVFILT_BAD_FORMAT, false, false},
      {"rate 0", {0, 2, 3}, {44100, 2, 3}, QVFILT_BAD_FORMAT, false, false},
      {"huge channel count", {44100, 0x80000000u, 3}, {44100, 2, 3}, QVFILT_BAD_FORMAT, false, false},
      {"impossible rate ratio", {4000000000u, 1, 3}, {1, 1, 3}, QVFILT_NO_MEMORY, false, false},
  };
  for (const Case& c : cases) {
    // A fresh converter for each case keeps one case's configuration from carrying into the next.
    CConverterFilter conv;
    EXPECT_EQ(conv.SetOutputFormat(Block(c.in, c.out)), c.result) << c.name;
    if (c.result != QVFILT_OK) continue;
    EXPECT_EQ(conv.Engine()->IsBypass(), c.bypass) << c.name;
    EXPECT_EQ(conv.Engine()->IsSameRate(), c.sameRate) << c.name;
  }
}

// Every case changes the rate (22050 to 44100), so a rate converter is always built. By these
// cases the float converter is used when both types are 6, or when one is 6 and m_floatProcessing
// is set; otherwise the 16-bit one is used.
TEST(ConvertFilter, ConverterChoice) {
  struct Case { int32_t inType, outType; bool floatProcessing; bool usesFloat; };
  const Case cases[] = {
      {3, 3, true, false},  // neither is float: 16-bit converter even with float processing on
      {6, 6, false, true},  // both float
      {6, 3, true, true},   {6, 3, false, false}, {3, 6, true, true}, {0, 3, true, false},
  };
  for (const Case& c : cases) {
    CConversionParams p = Block({22050, 1, c.inType}, {44100, 2, c.outType});
    p.m_floatProcessing = c.floatProcessing;
    CConverterFilter conv;
    ASSERT_EQ(conv.SetOutputFormat(p), QVFILT_OK);
    EXPECT_EQ(conv.Engine()->UsesFloatConverter(), c.usesFloat) << c.inType << " " << c.outType;
    // Exactly one of the two converters is in use for each accepted configuration.
    EXPECT_EQ(conv.Engine()->UsesFixedConverter(), !c.usesFloat) << c.inType << " " << c.outType;
  }
}

TEST(ConvertFilter, FloatToShortAtTheSameRate) {
  // Rate and channels match and only the type differs, so this goes through the sample kernel
  // without a rate converter. Expected: 0.4 gives 0, -0.5 gives -1 and ±2.5 give ±3 (halves away
  // from zero), ±40000 clip, 32767.4 gives 32767 and -32768.6 gives -32768.
  const std::vector<float> in = {0.4f, -0.5f, 2.5f, -2.5f, 40000.0f, -40000.0f, 32767.4f, -32768.6f};
  ScriptedSource src({BytesOf(in)});
  CConverterFilter conv;
  ASSERT_EQ(conv.SetOutputFormat(Block({44100, 2, 6}, {44100, 2, 3})), QVFILT_OK);
  ASSERT_EQ(conv.Connect(0, &src, 0), QVFILT_OK);
  const Pulled r = PullAll(conv);
  ASSERT_EQ(r.error, QVFILT_OK);
  EXPECT_EQ(As<int16_t>(r.bytes), (std::vector<int16_t>{0, -1, 3, -3, 32767, -32768, 32767, -32768}));
}

TEST(ConvertFilter, MonoAtHalfRateBecomesStereoWithEvenFramesUnchanged) {
  // Mono 22050 Hz to stereo 44100 Hz: each input sample becomes two output frames of two equal
  // samples, so four output samples per input sample; the 4 missing at most allows for the end of
  // the stream.
  std::vector<int16_t> in(1000);
  // Spread-out values from -15000 to 14999 (i = 1 gives 7919 - 15000 = -7081), so a misplaced
  // sample would show.
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<int16_t>((i * 7919) % 30000 - 15000);
  // Pieces of 333 and 64 bytes: the odd 333 splits a 16-bit sample across two buffers.
  ScriptedSource src(CutInto(BytesOf(in), {333, 64}));
  CConverterFilter conv;
  ASSERT_EQ(conv.SetOutputFormat(Block({22050, 1, 3}, {44100, 2, 3})), QVFILT_OK);
  EXPECT_TRUE(conv.Engine()->UsesFixedConverter());
  ASSERT_EQ(conv.Connect(0, &src, 0), QVFILT_OK);
  const Pulled r = PullAll(conv);
  ASSERT_EQ(r.error, QVFILT_OK);
  const std::vector<int16_t> out = As<int16_t>(r.bytes);
  ASSERT_GE(out.size(), 4 * in.size() - 4);
  // The mono input is duplicated, so every output frame has equal left and right samples.
  for (size_t f = 0; f < out.size() / 2; ++f) ASSERT_EQ(out[2 * f], out[2 * f + 1]) << "frame " << f;
  // Output frame 2i, left channel, sits at index 4i and must be input sample i exactly: the even
  // phase of up-sampling by two copies the input frame.
  for (size_t i = 0; i < in.size() && 4 * i < out.size(); ++i) ASSERT_EQ(out[4 * i], in[i]) << i;
}

TEST(ConvertFilter, UnsupportedMixIsRefusedAtTheFirstConversion) {
  // SetOutputFormat accepts every case; an unsupported mix appears only when PullAll first
  // converts, as QVFILT_WRONG_STATE. By the cases, two-to-one needs m_twoToOneShortcut,
  // one-to-three needs it off, and three-to-one is refused either way.
  struct Case { uint32_t ic, oc; uint32_t inRate; bool shortcut; QVfiltErr result; };
  const Case cases[] = {
      {6, 2, 44100, true, QVFILT_WRONG_STATE},   // three to one
      {4, 2, 44100, true, QVFILT_OK},            // two to one with the shortcut
      {4, 2, 44100, false, QVFILT_WRONG_STATE},  // two to one without it
      {4, 1, 22050, true, QVFILT_WRONG_STATE},
      {1, 3, 44100, true, QVFILT_WRONG_STATE},   // one to three only without the shortcut
      {1, 3, 44100, false, QVFILT_OK},
      {2, 6, 22050, false, QVFILT_OK},
  };
  for (const Case& c : cases) {
    // 100 frames of a constant 1000 in each input channel.
    std::vector<int16_t> in(c.ic * 100, 1000);
    ScriptedSource src({BytesOf(in)});
    CConversionParams p = Block({c.inRate, c.ic, 3}, {44100, c.oc, 3});
    p.m_twoToOneShortcut = c.shortcut;
    CConverterFilter conv;
    ASSERT_EQ(conv.SetOutputFormat(p), QVFILT_OK);
    ASSERT_EQ(conv.Connect(0, &src, 0), QVFILT_OK);
    const Pulled r = PullAll(conv);
    EXPECT_EQ(r.error, c.result) << c.ic << " -> " << c.oc;
    if (c.result == QVFILT_OK) {
      // A constant stays constant in every channel (away from the filter's edges).
      const std::vector<int16_t> out = As<int16_t>(r.bytes);
      ASSERT_FALSE(out.empty());
      const size_t frames = out.size() / c.oc;
      // The middle frame is far from both ends of the stream, where the rate filter's edges would
      // pull a constant away from 1000.
      const size_t mid = frames / 2;
      for (uint32_t ch = 0; ch < c.oc; ++ch) EXPECT_NEAR(out[mid * c.oc + ch], 1000, 1) << c.ic << " -> " << c.oc;
    }
  }
}

// Every input type into both output types, at the same rate and with a rate change, with mono,
// stereo and down-mixed input: a 1 kHz sine keeps its level and stays clean.
TEST(ConvertFilter, EveryInputTypeIntoBothOutputTypes) {
  struct Format { int32_t type; uint32_t rate, channels; };
  const int32_t inTypes[] = {SAMPLE_U8, SAMPLE_S8, SAMPLE_S16, SAMPLE_FLOAT};
  const int32_t outTypes[] = {SAMPLE_S16, SAMPLE_FLOAT};
  const uint32_t rates[] = {44100, 22050, 48000};
  const std::pair<uint32_t, uint32_t> mixes[] = {{2, 2}, {1, 2}, {2, 1}};
  // 25600 is 100 × 256, so the 8-bit input values are whole numbers and scale back to the same
  // level.
  constexpr double kAmplitude = 25600.0;  // 100 in 8-bit
  // 4 input types × 2 output types × 3 rates × 3 mixes: 72 conversions, each of 0.1 s of input
  // (rate / 10 frames).
  for (int32_t inType : inTypes)
    for (int32_t outType : outTypes)
      for (uint32_t rate : rates)
        for (auto [ic, oc] : mixes) {
          const uint32_t frames = rate / 10;
          const std::vector<double> sine = MakeSine<double>(rate, ic, frames, 1000.0, kAmplitude);
          std::vector<uint8_t> bytes;
          for (double v : sine) {
            // U8 is the 8-bit value offset by 128 (25600 becomes 100 + 128 = 228); S8 stores the
            // signed 8-bit value in the byte, so -100 is stored as 156.
            if (inType == SAMPLE_U8) bytes.push_back(static_cast<uint8_t>(std::lround(v / 256.0) + 128));
            else if (inType == SAMPLE_S8) bytes.push_back(static_cast<uint8_t>(static_cast<int8_t>(std::lround(v / 256.0))));
            else if (inType == SAMPLE_S16) {
              const int16_t s = static_cast<int16_t>(std::lround(v));
              // 16-bit and float samples are appended in the machine's own byte order.
              bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&s), reinterpret_cast<const uint8_t*>(&s) + 2);
            } else {
              const float f = static_cast<float>(v);
              bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&f), reinterpret_cast<const uint8_t*>(&f) + 4);
            }
          }
          // Pieces of 1001, 4096 and 17 bytes split 16-bit and float samples across buffers.
          ScriptedSource src(CutInto(bytes, {1001, 4096, 17}));
          CConverterFilter conv;
          const std::string name = "type " + std::to_string(inType) + " -> " + std::to_string(outType) + " at " +
                                   std::to_string(rate) + ", " + std::to_string(ic) + " -> " + std::to_string(oc);
          // Output is always 44100 Hz, so the 44100 Hz, 16-bit, stereo-to-stereo case is one where
          // input and output formats match.
          ASSERT_EQ(conv.SetOutputFormat(Block({rate, ic, inType}, {44100, oc, outType})), QVFILT_OK) << name;
          ASSERT_EQ(conv.Connect(0, &src, 0), QVFILT_OK);
          const Pulled r = PullAll(conv);
          ASSERT_EQ(r.error, QVFILT_OK) << name;
          EXPECT_EQ(r.endFlags, 1) << name;
          std::vector<double> out;
          if (outType == SAMPLE_S16) for (int16_t s : As<int16_t>(r.bytes)) out.push_back(s);
          else for (float s : As<float>(r.bytes)) out.push_back(s);
          // For example 22050 Hz gives 2205 input frames × 2 = 4410 output frames, and 48000 Hz
          // gives 4800 × 44100 / 48000 = 4410.
          const double expectedFrames = static_cast<double>(frames) * 44100 / rate;
          EXPECT_NEAR(static_cast<double>(out.size() / oc), expectedFrames, 3) << name;
          const bool eightBit = inType == SAMPLE_U8 || inType == SAMPLE_S8;
          for (uint32_t ch = 0; ch < oc; ++ch) {
            // The fit leaves out the first 1000 frames, where the start of the stream and the
            // filter's onset would disturb it.
            const SineFit fit = FitSine(out, oc, ch, 44100, 1000.0, 1000);
            EXPECT_NEAR(fit.amplitude, kAmplitude, kAmplitude * 0.01) << name;
            // 8-bit input carries only 256 levels, so its bound is 40 dB against 60 dB for the
            // others.
            EXPECT_GT(fit.snrDb, eightBit ? 40.0 : 60.0) << name;
          }
        }
}

TEST(ConvertFilter, TailBuffersFollowTheLastInputAndOnlyTheLastIsMarked) {
  // 4410 stereo float frames at 44100 Hz, converted to 48000 Hz 16-bit: 4410 × 48000 / 44100 =
  // 4800 output frames of 4 bytes each.
  std::vector<float> in(2 * 4410, 100.0f);
  ScriptedSource src({BytesOf(in)});
  CConverterFilter conv;
  ASSERT_EQ(conv.SetOutputFormat(Block({44100, 2, 6}, {48000, 2, 3})), QVFILT_OK);
  ASSERT_EQ(conv.Connect(0, &src, 0), QVFILT_OK);
  const Pulled r = PullAll(conv);
  ASSERT_EQ(r.error, QVFILT_OK);
  // The frames after the last input come in further buffers, and only the final one carries the
  // end flag.
  EXPECT_EQ(r.endFlags, 1);
  EXPECT_TRUE(r.endOnLast);
  EXPECT_NEAR(static_cast<double>(r.bytes.size() / 4), 4800.0, 2.0);

  // Start rewinds: the same input again gives the same output.
  ScriptedSource again({BytesOf(in)});
  // The converter is connected to a new source and then started again; the same output shows no
  // state left over from the first run.
  ASSERT_EQ(conv.Connect(0, &again, 0), QVFILT_OK);
  ASSERT_EQ(conv.Start(), QVFILT_OK);
  EXPECT_EQ(PullAll(conv).bytes, r.bytes);
}

TEST(ConvertFilter, PartialFramesAreCarriedToTheNextBuffer) {
  std::vector<int16_t> in(2 * 3000);
  // Even indices (left) are -1000 - i and odd ones (right) are 1000 + i, so a swapped or shifted
  // channel would change the output. The largest value, 1000 + 5999, fits in 16 bits.
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<int16_t>(i % 2 ? 1000 + i : -1000 - i);
  const std::vector<uint8_t> bytes = BytesOf(in);
  for (uint32_t outRate : {44100u, 48000u}) {
    ScriptedSource whole({bytes});
    // Pieces of 1, 3, 999, 7 and 2 bytes split samples and frames, so a partial frame must be
    // carried to the next buffer for the two outputs to match.
    ScriptedSource pieces(CutInto(bytes, {1, 3, 999, 7, 2}));
    CConverterFilter a, b;
    ASSERT_EQ(a.SetOutputFormat(Block({44100, 2, 3}, {outRate, 2, 6})), QVFILT_OK);
    ASSERT_EQ(b.SetOutputFormat(Block({44100, 2, 3}, {outRate, 2, 6})), QVFILT_OK);
    // The return values of Connect are not checked in this test.
    a.Connect(0, &whole, 0);
    b.Connect(0, &pieces, 0);
    const Pulled ra = PullAll(a), rb = PullAll(b);
    ASSERT_EQ(ra.error, QVFILT_OK);
    ASSERT_EQ(rb.error, QVFILT_OK);
    EXPECT_EQ(ra.bytes, rb.bytes) << outRate;
  }
}

// A low rate raised to a high one multiplies the input: one large input is converted over
// several pulls, none making more than the bound, to the same output as small inputs give.
TEST(ConvertFilter, LargeInputsAreConvertedInBoundedPieces) {
  // 300000 mono 16-bit samples at 8000 Hz are 600000 input bytes; at 24 output bytes per input
  // byte that is 14.4 million output bytes.
  std::vector<int16_t> in(300000);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<int16_t>((i * 37) % 20000 - 10000);
  const std::vector<uint8_t> bytes = BytesOf(in);
  ScriptedSource whole({bytes});
  ScriptedSource small(CutInto(bytes, {1000, 998, 1001}));
  CConverterFilter a, b;
  // 8000 Hz mono 16-bit to 48000 Hz stereo float: 24 output bytes for each input byte.
  ASSERT_EQ(a.SetOutputFormat(Block({8000, 1, 3}, {48000, 2, 6})), QVFILT_OK);
  ASSERT_EQ(b.SetOutputFormat(Block({8000, 1, 3}, {48000, 2, 6})), QVFILT_OK);
  a.Connect(0, &whole, 0);
  b.Connect(0, &small, 0);
  const Pulled ra = PullAll(a), rb = PullAll(b);
  ASSERT_EQ(ra.error, QVFILT_OK);
  ASSERT_EQ(rb.error, QVFILT_OK);
  // The output spans more than ten bounds, so the single large input must have been split over
  // many pulls.
  EXPECT_GT(ra.bytes.size(), 10u * CConverterFilter::kMaxOutputBytes);
  // The 4096 bytes allow a buffer to pass the bound by a little.
  EXPECT_LE(ra.largest, CConverterFilter::kMaxOutputBytes + 4096);
  // More than ten bounds' worth of output, each buffer at most bound plus 4096, agrees with at
  // least 11 buffers.
  EXPECT_GE(ra.buffers, 11);
  EXPECT_EQ(ra.endFlags, 1);
  EXPECT_TRUE(ra.endOnLast);
  ASSERT_EQ(ra.bytes.size(), rb.bytes.size());
  size_t first = 0;
  while (first < ra.bytes.size() && ra.bytes[first] == rb.bytes[first]) ++first;
  EXPECT_EQ(first, ra.bytes.size());
}

TEST(ConvertFilter, BypassHandsInputOnUnchanged) {
  // 12 bytes are three stereo 16-bit frames; a bypassed converter must return them byte for byte.
  const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  ScriptedSource src({bytes});
  CConverterFilter conv;
  ASSERT_EQ(conv.SetOutputFormat(Block({44100, 2, 3}, {44100, 2, 3})), QVFILT_OK);
  conv.Connect(0, &src, 0);
  const Pulled r = PullAll(conv);
  EXPECT_EQ(r.bytes, bytes);
}

TEST(ConvertFilter, ProbeWaitsForTheDecoderToReportItsFormat) {
  // 2205 stereo float frames of 1000.0 (17640 bytes) in 4000-byte pieces.
  std::vector<float> in(2 * 2205, 1000.0f);
  ScriptedSource src(CutInto(BytesOf(in), {4000}));
  CConverterFilter conv;
  CConverterFormatListener listener;
  // The converter is never configured directly; the listener holds a block with an input of 44100
  // Hz float and an output of 44100 Hz 16-bit stereo.
  listener.SetTarget(Block({44100, 2, 6}, {44100, 2, 3}), &conv);
  // The format reported before the first pull is 22050 Hz, not the block's 44100, so the converter
  // must use the reported rate and double 2205 frames to about 4410.
  src.beforeFirstPull = [&] { listener.SetFormat(CAudioFormat(22050, 2, 6)); };
  conv.Connect(0, &src, 0);
  const Pulled r = PullAll(conv);
  ASSERT_EQ(r.error, QVFILT_OK);
  ASSERT_TRUE(conv.IsConfigured());
  EXPECT_EQ(conv.Engine()->Params().m_inputFormat, CAudioFormat(22050, 2, 6));
  const std::vector<int16_t> out = As<int16_t>(r.bytes);
  EXPECT_NEAR(static_cast<double>(out.size() / 2), 4410.0, 2.0);
  EXPECT_EQ(out[out.size() / 2], 1000);  // the probe's bytes are part of the signal

  // A stream that ends before any format: one empty buffer with the end flag.
  ScriptedSource empty(std::vector<std::vector<uint8_t>>(1));
  CConverterFilter idle;
  idle.Connect(0, &empty, 0);
  const Pulled e = PullAll(idle);
  EXPECT_EQ(e.error, QVFILT_OK);
  EXPECT_TRUE(e.bytes.empty());
  // Even never configured, the converter ends the stream with exactly one flagged empty buffer.
  EXPECT_EQ(e.endFlags, 1);
}

TEST(ConvertFilter, PassedBufferAndMissingInputAreWrongState) {
  CConverterFilter conv;
  ASSERT_EQ(conv.SetOutputFormat(Block({22050, 2, 3}, {44100, 2, 3})), QVFILT_OK);
  // Pull is given a buffer already set, which it refuses; the test then releases that buffer
  // itself.
  CMediaBuffer* b = CMediaBuffer::New(16);
  CMediaBuffer* passed = b;
  EXPECT_EQ(conv.Pull(0, &passed), QVFILT_WRONG_STATE);
  CMediaBuffer::Release(b);
  CMediaBuffer* none = nullptr;
  // Configured but with no input connected, PullOutput refuses too.
  EXPECT_EQ(conv.PullOutput(0, &none), QVFILT_WRONG_STATE);  // input 0 not connected
  CMediaBuffer::Release(none);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A decoder that reports a format the converter cannot take (four channels into three, say)
// gets the refusal; a pull that goes on regardless is refused too instead of converting with
// half-built state.
TEST(ConvertFilter, RejectedFormatStopsConversion) {
  std::vector<int16_t> in(4 * 100, 7);
  ScriptedSource src({BytesOf(in)});
  CConverterFilter conv;
  CConverterFormatListener listener;
  // The block leaves its input format at the default; only the three-channel 16-bit output is set.
  CConversionParams block;
  block.m_outputFormat = CAudioFormat(44100, 3, SAMPLE_S16);
  listener.SetTarget(block, &conv);
  QVfiltErr reported = QVFILT_OK;
  // Four channels into three is a mix the converter refuses, and SetFormat returns that refusal.
  src.beforeFirstPull = [&] { reported = listener.SetFormat(CAudioFormat(22050, 4, SAMPLE_S16)); };
  conv.Connect(0, &src, 0);
  CMediaBuffer* b = nullptr;
  EXPECT_EQ(conv.PullOutput(0, &b), QVFILT_BAD_FORMAT);
  CMediaBuffer::Release(b);
  EXPECT_EQ(reported, QVFILT_BAD_FORMAT);
  // The converter counts as configured, but its engine is not valid and sizes any output as 0
  // bytes, so no pull can convert with it.
  EXPECT_TRUE(conv.IsConfigured());
  EXPECT_FALSE(conv.Engine()->IsValid());
  EXPECT_EQ(conv.Engine()->OutputBytesFor(1000, true), 0u);
}

}  // namespace
}  // namespace engine
