// Compressed song files through the decoder stage, each against its reference decode: AAC with
// its configuration blob, AC-3 and MP3 with the converter set up from the decoder's first format.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "engine/aac/aac_decoder_filter.h"
#include "engine/media_format.h"
#include "engine/mp3/mp3_decoder_filter.h"
#include "engine/ring_buffer.h"
#include "engine/stage/decoder_stage.h"
#include "tests/engine/recording_element.h"
#include "tools/common/adts_reader.h"

namespace engine {
namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct CodecCase {
  const char* file;       // under tests/data
  const char* reference;  // 32-bit float decode of the same file
  uint32_t codec;
  uint32_t rate;
  uint32_t channels;
  size_t shift;      // sample frames the reference has in front of the stage's output
  double rmsBound;   // relative to full scale, after 16-bit rounding
};

// Shifts: the AAC decoder filter withholds its start-up delay, the AC-3 chain drops the first
// block of 256, the MP3 decoder filter its start-up delay (the references keep them all). The bounds are the codecs' own reference bounds plus 16-bit rounding.
const CodecCase kCases[] = {
    {"aac/sweep_stereo_44100.aac", "aac/sweep_stereo_44100.f32", kCodecAac, 44100, 2, aac::CAacDecoderFilter::kDelayFrames, 2.5e-5},
    {"ac3/stereo_48k_96k_coupled.ac3", "ac3/stereo_48k_96k_coupled.f32", kCodecAc3, 48000, 2, 256, 7e-5},
    {"mp3/m1_48k_stereo_noise.mp3", "mp3/m1_48k_stereo_noise.f32", kCodecMp3, 48000, 2, mp3::CMp3DecoderFilter::kStartupDelaySamples, 2.5e-5},
};

class DecoderStageCodec : public ::testing::TestWithParam<CodecCase> {};

TEST_P(DecoderStageCodec, DecodesLikeTheReference) {
  const CodecCase& c = GetParam();
  std::vector<uint8_t> input = ReadAll(std::string(TAVORO_TEST_DATA) + "/" + c.file);
  ASSERT_FALSE(input.empty());
  std::vector<uint8_t> config;
  if (c.codec == kCodecAac) {
    tools::AdtsStream stream;
    std::string error;
    ASSERT_TRUE(tools::ReadAdtsStream(input, stream, error)) << error;
    input = stream.packets;
    config = tools::BuildAacConfigBlob(stream.channels, stream.sampleRate, true, 0);
  }

  testing::RecordingOwner owner;
  CDecoderStage stage(&owner);
  testing::RecordingElement reader;
  CRingBuffer in(input.size() + 16, nullptr, &stage);
  CRingBuffer out(1 << 22, &stage, &reader);
  stage.ConnectInput(&in);
  stage.ConnectOutput(&out);
  uint8_t* span = in.ReserveWrite(input.size());
  ASSERT_NE(span, nullptr);
  std::memcpy(span, input.data(), input.size());
  in.CommitWrite(input.size());
  in.SetEndOfData(true);

  CMediaFormat format;
  format.SetEffectiveRate(c.rate);
  format.SetEncodedSampleRate(c.rate);
  format.SetChannels(c.channels);
  format.SetBytesPerSample(2);
  format.SetCodecType(c.codec);
  stage.Configure(config.empty() ? nullptr : config.data(), static_cast<uint32_t>(config.size()), format);
  ASSERT_EQ(stage.Start(), 0);
  while (!out.IsEndOfData()) std::this_thread::yield();
  stage.Stop();

  std::vector<int16_t> pcm(out.GetReadable() / 2);
  std::memcpy(pcm.data(), out.ReserveRead(pcm.size() * 2), pcm.size() * 2);
  out.CommitRead(pcm.size() * 2);
  const std::vector<uint8_t> raw = ReadAll(std::string(TAVORO_TEST_DATA) + "/" + c.reference);
  std::vector<float> reference(raw.size() / 4);
  std::memcpy(reference.data(), raw.data(), reference.size() * 4);

  const size_t shift = c.shift * c.channels;
  ASSERT_GT(reference.size(), shift);
  ASSERT_GE(pcm.size() + shift, reference.size());
  double sum = 0.0;
  for (size_t i = shift; i < reference.size(); ++i) {
    const double expected = std::fmax(-1.0, std::fmin(32767.0 / 32768, reference[i]));
    const double e = pcm[i - shift] / 32768.0 - expected;
    sum += e * e;
  }
  const double rms = std::sqrt(sum / static_cast<double>(reference.size() - shift));
  std::printf("%-34s rms %.2e (bound %.1e)\n", c.file, rms, c.rmsBound);
  EXPECT_LT(rms, c.rmsBound);
  EXPECT_EQ(owner.Count("error -68") + owner.Count("error -21"), 0);
  stage.Close();
  stage.ClearInput();
  stage.ClearOutput();
  reader.ClearInput();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DecoderStageCodec, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CodecCase>& info) {
                           return std::string(info.param.codec == kCodecAac   ? "aac"
                                              : info.param.codec == kCodecAc3 ? "ac3"
                                                                              : "mp3");
                         });

}  // namespace
}  // namespace engine
