// CAacDecoderFilter and CAacChainFilter over the filter framework: start-up delay, framing,
// error mapping, and the whole chain against the reference decode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/aac/aac_chain_filter.h"
#include "engine/aac/aac_decoder_filter.h"
#include "support/scripted_source.h"
#include "tests/aac/aac_test_support.h"

namespace {

using engine::CAacParams;
using engine::CMediaBuffer;
using engine::QVfiltErr;
using engine::ScriptedSource;
using engine::aac::CAacChainFilter;
using engine::aac::CAacDecoderFilter;

// Each raw data block of a fixture as its own chunk (the packet framing prefix removed).
std::vector<std::vector<uint8_t>> RawBlocks(const tools::AdtsStream& stream) {
  std::vector<std::vector<uint8_t>> blocks;
  size_t at = 0;
  while (at + 4 <= stream.packets.size()) {
    const size_t n = (size_t{stream.packets[at]} << 24) | (size_t{stream.packets[at + 1]} << 16) |
                     (size_t{stream.packets[at + 2]} << 8) | stream.packets[at + 3];
    blocks.emplace_back(stream.packets.begin() + static_cast<long>(at + 4),
                        stream.packets.begin() + static_cast<long>(at + 4 + n));
    at += 4 + n;
  }
  return blocks;
}

CAacParams ParamsOf(const tools::AdtsStream& stream, bool framed) {
  CAacParams params;
  params.m_channels = stream.channels;
  params.m_sampleRate = stream.sampleRate;
  params.m_flag = framed ? 1 : 0;
  return params;
}

struct Pulled {
  QVfiltErr error;
  uint32_t length;
  bool end;
};

Pulled PullFrame(engine::CFilter& filter, std::vector<float>* samples = nullptr) {
  CMediaBuffer* b = nullptr;
  Pulled p{filter.PullOutput(0, &b), 0, false};
  if (b != nullptr) {
    p.length = b->GetLength();
    p.end = b->IsEndOfStream();
    if (samples != nullptr && p.length > 0) {
      const size_t at = samples->size();
      samples->resize(at + p.length / 4);
      std::memcpy(samples->data() + at, b->GetData(), p.length);
    }
  }
  CMediaBuffer::Release(b);
  return p;
}

// The first frame after a Start is the overlap of the first block with nothing: it is
// withheld, and every later frame is output whole.
TEST(AacDecoderFilter, WithholdsOnlyTheFirstFrame) {
  tools::AdtsStream stream = aac_test::ReadAdts("sweep_stereo_44100.aac");
  ScriptedSource source(RawBlocks(stream));
  CAacDecoderFilter filter;
  ASSERT_EQ(filter.Configure(ParamsOf(stream, false)), engine::QVFILT_OK);
  filter.Connect(0, &source, 0);
  std::vector<uint32_t> lengths;
  for (int i = 0; i < 5; ++i) lengths.push_back(PullFrame(filter).length);
  EXPECT_EQ(lengths, (std::vector<uint32_t>{0, 8192, 8192, 8192, 8192}));
  // A gap's silence stands in for what the next Start withholds: one frame.
  EXPECT_EQ(filter.SilenceBytes(), 8192u);
  EXPECT_EQ(filter.FrameBytes(), 8192u);

  // A second Start in mid-stream drops the next frame again.
  ASSERT_EQ(filter.Start(), engine::QVFILT_OK);
  lengths.clear();
  for (int i = 0; i < 3; ++i) lengths.push_back(PullFrame(filter).length);
  EXPECT_EQ(lengths, (std::vector<uint32_t>{0, 8192, 8192}));
}

// The input ends exactly at a block boundary: the next decode is empty and not an error.
TEST(AacDecoderFilter, EndOfInputAtABlockBoundaryIsNotAnError) {
  tools::AdtsStream stream = aac_test::ReadAdts("sine_mono_8000.aac");
  std::vector<std::vector<uint8_t>> blocks = RawBlocks(stream);
  blocks.resize(4);
  ScriptedSource source(blocks);
  CAacDecoderFilter filter;
  ASSERT_EQ(filter.Configure(ParamsOf(stream, false)), engine::QVFILT_OK);
  filter.Connect(0, &source, 0);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(PullFrame(filter).error, engine::QVFILT_OK);
  const Pulled last = PullFrame(filter);
  EXPECT_EQ(last.error, engine::QVFILT_OK);
  EXPECT_EQ(last.length, 0u);
  EXPECT_TRUE(last.end);
}

struct RefusalCase {
  const char* name;
  uint32_t channels;
  uint32_t sampleRate;
};

TEST(AacDecoderFilter, RefusesBlocksItCannotDecode) {
  const RefusalCase cases[] = {{"rate 44000", 2, 44000}, {"no channels", 0, 44100}, {"six channels", 6, 48000}};
  for (const RefusalCase& c : cases) {
    CAacParams params;
    params.m_channels = c.channels;
    params.m_sampleRate = c.sampleRate;
    CAacChainFilter chain;
    EXPECT_EQ(chain.Open(params), engine::QVFILT_BAD_FORMAT) << c.name;
  }
  CAacDecoderFilter neverStarted;
  uint8_t memory[16];
  uint32_t length = 99;
  EXPECT_EQ(neverStarted.Decode(memory, &length), engine::QVFILT_WRONG_STATE);
  EXPECT_EQ(length, 0u);
}

// A mono stream announced as stereo would leave half of every buffer stale: refused.
TEST(AacDecoderFilter, ElementWiderOrNarrowerThanTheBlockIsAnError) {
  tools::AdtsStream stream = aac_test::ReadAdts("sine_mono_8000.aac");
  ScriptedSource source(RawBlocks(stream));
  CAacParams params = ParamsOf(stream, false);
  params.m_channels = 2;
  CAacDecoderFilter filter;
  ASSERT_EQ(filter.Configure(params), engine::QVFILT_OK);
  filter.Connect(0, &source, 0);
  EXPECT_EQ(PullFrame(filter).error, engine::QVFILT_WRONG_STATE);
  EXPECT_STREQ(filter.RefusalText(), "Element Does Not Match Output Channels");
}

// ffmpeg's encoder with noise substitution on writes codebook 13 into AAC-LC: the block is
// refused, and the filter says why.
TEST(AacDecoderFilter, NoiseSubstitutionIsRefusedByName) {
  tools::AdtsStream stream = aac_test::ReadAdts("pns_stereo_44100.aac");
  ScriptedSource source(RawBlocks(stream));
  CAacDecoderFilter filter;
  ASSERT_EQ(filter.Configure(ParamsOf(stream, false)), engine::QVFILT_OK);
  filter.Connect(0, &source, 0);
  EXPECT_EQ(filter.RefusalText(), nullptr);
  Pulled pulled{engine::QVFILT_OK, 0, false};
  for (size_t i = 0; i < stream.frames && pulled.error == engine::QVFILT_OK; ++i) pulled = PullFrame(filter);
  EXPECT_EQ(pulled.error, engine::QVFILT_WRONG_STATE);
  EXPECT_STREQ(filter.RefusalText(), "AAC noise substitution (codebook 13) is not supported");
}

// The whole chain over length-prefixed packets cut at arbitrary places, against ffmpeg's decode
// shifted by the withheld first frame.
TEST(AacChainFilter, DecodesAFramedStreamLikeTheReference) {
  tools::AdtsStream stream = aac_test::ReadAdts("noise_stereo_32000.aac");
  ScriptedSource source(engine::CutInto(stream.packets, {700, 13, 1500}));
  CAacChainFilter chain;
  ASSERT_EQ(chain.Open(ParamsOf(stream, true)), engine::QVFILT_OK);
  ASSERT_EQ(chain.Connect(0, &source, 0), engine::QVFILT_OK);
  std::vector<float> samples;
  for (int i = 0; i < 1000; ++i) {
    const Pulled p = PullFrame(chain, &samples);
    ASSERT_EQ(p.error, engine::QVFILT_OK);
    if (p.end) break;
  }
  const std::vector<float> reference = aac_test::ReadF32(aac_test::DataPath("noise_stereo_32000.f32"));
  const size_t channels = stream.channels;
  const size_t shift = CAacDecoderFilter::kDelayFrames * channels;
  ASSERT_GE(samples.size() + shift, reference.size());
  double sumSquares = 0.0;
  size_t compared = 0;
  for (size_t i = 0; i + shift < reference.size(); ++i, ++compared) {
    const double error = samples[i] / 32768.0 - reference[i + shift];
    sumSquares += error * error;
  }
  EXPECT_LT(std::sqrt(sumSquares / static_cast<double>(compared)), 2.0e-5);
}

}  // namespace
