// Compressed song files through the decoder stage, each against its reference decode: AAC with
// its configuration blob, AC-3 and MP3 with the converter set up from the decoder's first format;
// two AC-3 stages at once, each against its decode alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/aac/aac_decoder_filter.h"
#include "engine/media_format.h"
#include "engine/mp3/mp3_decoder_filter.h"
#include "engine/ring_buffer.h"
#include "engine/stage/decoder_stage.h"
#include "platform/event.h"
#include "tests/engine/recording_element.h"
#include "tools/common/adts_reader.h"
#include "tests/support/file_bytes.h"

namespace engine {
namespace {

using testsupport::ReadFileBytes;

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

// One decoder stage over a whole compressed input in memory, its output collected in a ring
// large enough for all of it. Start returns at once; the stage decodes on its own thread.
class StageRun {
 public:
  StageRun(std::vector<uint8_t> input, std::vector<uint8_t> config, uint32_t codec, uint32_t rate, uint32_t channels)
      : m_input(std::move(input)), m_config(std::move(config)), m_stage(&owner),
        m_in(m_input.size() + 16, nullptr, &m_stage), m_out(1 << 22, &m_stage, &m_reader) {
    m_format.SetEffectiveRate(rate);
    m_format.SetEncodedSampleRate(rate);
    m_format.SetChannels(channels);
    m_format.SetBytesPerSample(2);
    m_format.SetCodecType(codec);
    // The stage sets end of data once it has written the last byte; the consumer hears of it.
    m_reader.onDataAvailable = [this] {
      if (m_out.IsEndOfData()) m_finished.Set();
    };
    m_reader.onDrained = [this] { m_finished.Set(); };
  }
  ~StageRun() {
    m_stage.Close();
    m_stage.ClearInput();
    m_stage.ClearOutput();
    m_reader.ClearInput();
  }

  void Start() {
    m_stage.ConnectInput(&m_in);
    m_stage.ConnectOutput(&m_out);
    uint8_t* span = m_in.ReserveWrite(m_input.size());
    ASSERT_NE(span, nullptr);
    std::memcpy(span, m_input.data(), m_input.size());
    m_in.CommitWrite(m_input.size());
    m_in.SetEndOfData(true);
    m_stage.Configure(m_config.empty() ? nullptr : m_config.data(), static_cast<uint32_t>(m_config.size()), m_format);
    ASSERT_EQ(m_stage.Start(), 0);
  }

  // Waits for the end of the decode and returns the 16-bit output.
  std::vector<int16_t> Finish() {
    EXPECT_EQ(m_finished.Wait(60000), platform::WaitResult::Signaled);
    m_stage.Stop();
    std::vector<int16_t> pcm(m_out.GetReadable() / 2);
    if (!pcm.empty()) {
      std::memcpy(pcm.data(), m_out.ReserveRead(pcm.size() * 2), pcm.size() * 2);
      m_out.CommitRead(pcm.size() * 2);
    }
    return pcm;
  }

  testing::RecordingOwner owner;

 private:
  std::vector<uint8_t> m_input;
  std::vector<uint8_t> m_config;
  CMediaFormat m_format;
  CDecoderStage m_stage;
  testing::RecordingElement m_reader;
  CRingBuffer m_in;
  CRingBuffer m_out;
  platform::Event m_finished{true, false};
};

class DecoderStageCodec : public ::testing::TestWithParam<CodecCase> {};

TEST_P(DecoderStageCodec, DecodesLikeTheReference) {
  const CodecCase& c = GetParam();
  std::vector<uint8_t> input = ReadFileBytes(std::string(TAVORO_TEST_DATA) + "/" + c.file);
  ASSERT_FALSE(input.empty());
  std::vector<uint8_t> config;
  if (c.codec == kCodecAac) {
    tools::AdtsStream stream;
    std::string error;
    ASSERT_TRUE(tools::ReadAdtsStream(input, stream, error)) << error;
    input = stream.packets;
    config = tools::BuildAacConfigBlob(stream.channels, stream.sampleRate, true, 0);
  }

  StageRun run(input, config, c.codec, c.rate, c.channels);
  run.Start();
  const std::vector<int16_t> pcm = run.Finish();
  const std::vector<uint8_t> raw = ReadFileBytes(std::string(TAVORO_TEST_DATA) + "/" + c.reference);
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
  EXPECT_EQ(run.owner.Count("error -68") + run.owner.Count("error -21"), 0);
}

// Saving one AC-3 track while another plays: two stages decode AC-3 at the same time, each on
// its own decode thread, and each gives exactly what it gives alone.
TEST(DecoderStageAc3, TwoStagesDecodeAtOnceAsEachAlone) {
  struct Stream {
    const char* file;
    uint32_t rate, channels;
  };
  const Stream streams[2] = {{"ac3/stereo_48k_96k_coupled.ac3", 48000, 2}, {"ac3/stereo_32k_96k.ac3", 32000, 2}};
  std::vector<uint8_t> inputs[2];
  std::vector<int16_t> alone[2];
  for (int i = 0; i < 2; ++i) {
    // Eight times the fixture, so that the two decode threads overlap for a while.
    const std::vector<uint8_t> file = ReadFileBytes(std::string(TAVORO_TEST_DATA) + "/" + streams[i].file);
    ASSERT_FALSE(file.empty());
    for (int copy = 0; copy < 8; ++copy) inputs[i].insert(inputs[i].end(), file.begin(), file.end());
    StageRun run(inputs[i], {}, kCodecAc3, streams[i].rate, streams[i].channels);
    run.Start();
    alone[i] = run.Finish();
    ASSERT_GT(alone[i].size(), 8 * 20000u) << streams[i].file;
  }
  for (int round = 0; round < 3; ++round) {
    StageRun first(inputs[0], {}, kCodecAc3, streams[0].rate, streams[0].channels);
    StageRun second(inputs[1], {}, kCodecAc3, streams[1].rate, streams[1].channels);
    first.Start();
    second.Start();
    EXPECT_EQ(first.Finish(), alone[0]) << "round " << round;
    EXPECT_EQ(second.Finish(), alone[1]) << "round " << round;
    EXPECT_EQ(first.owner.Count("error -18") + second.owner.Count("error -18"), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DecoderStageCodec, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CodecCase>& info) {
                           return std::string(info.param.codec == kCodecAac   ? "aac"
                                              : info.param.codec == kCodecAc3 ? "ac3"
                                                                              : "mp3");
                         });

}  // namespace
}  // namespace engine
