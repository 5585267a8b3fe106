// The MP3 chain (packet scheduler, decoder filter, output adapter) over a stream cut into
// packets at arbitrary places.
#include <gtest/gtest.h>

#include "engine/mp3/mp3_chain_filter.h"
#include "engine/mp3/mp3_decoder_filter.h"
#include "tests/mp3/mp3_test_support.h"
#include "tests/support/scripted_source.h"

namespace {

using namespace engine;
using namespace engine::mp3;

TEST(Mp3ChainFilter, DecodesAStreamCutIntoPackets) {
  std::vector<uint8_t> bytes = mp3_test::ReadFile(mp3_test::DataPath("m1_48k_stereo_noise.mp3"));
  ScriptedSource source(CutInto(bytes, {700, 13, 1500}));
  CFormatListener listener;
  CMp3ChainFilter chain;
  CMp3Params description;
  chain.SetOutput(&listener);
  ASSERT_EQ(chain.Open(description), QVFILT_OK);
  ASSERT_EQ(chain.Connect(0, &source, 0), QVFILT_OK);
  std::vector<int16_t> pcm;
  bool ended = false;
  for (int i = 0; i < 1000 && !ended; ++i) {
    CMediaBuffer* buffer = nullptr;
    ASSERT_EQ(chain.PullOutput(0, &buffer), QVFILT_OK);
    const int16_t* samples = reinterpret_cast<const int16_t*>(buffer->GetData());
    pcm.insert(pcm.end(), samples, samples + buffer->GetLength() / 2);
    ended = buffer->IsEndOfStream();
    CMediaBuffer::Release(buffer);
  }
  ASSERT_TRUE(ended);
  EXPECT_EQ(listener.GetFormat(), CAudioFormat(48000, 2, SAMPLE_S16));

  // The decoder's output less the start-up delay, then at most the zeros that fill the
  // last chunk.
  mp3_test::DecodeResult core = mp3_test::DecodeAll(bytes);
  const size_t delay = 2 * CMp3DecoderFilter::kStartupDelaySamples;
  ASSERT_GE(pcm.size() + delay, core.pcm.size());
  EXPECT_TRUE(std::equal(core.pcm.begin() + static_cast<long>(delay), core.pcm.end(), pcm.begin()));
  for (size_t i = core.pcm.size() - delay; i < pcm.size(); ++i) ASSERT_EQ(pcm[i], 0) << i;
}

}  // namespace
