// A whole decoding graph as the decoder stage builds it for AC-3 and MP3: source, decoder chain,
// converter, with the converter configured only when the decoder reports its format from inside
// the first pull.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/convert/converter_filter.h"
#include "engine/convert/converter_format_listener.h"
#include "engine/decoder_chain_filter.h"
#include "tests/support/scripted_source.h"
#include "tests/support/signal_measure.h"

namespace engine {
namespace {

// "Decodes" frames of 256 bytes of 16-bit stereo PCM (64 frames), reporting {22050, 2, 3} first.
class PcmDecoder : public CDecoderFilter {
 public:
  explicit PcmDecoder(CFormatListener* listener) : m_listener(listener) {}
  void FrameDuration(CRationalTime* out) override { *out = CRationalTime(22050, 64); }
  uint32_t FrameBytes() override { return m_reported ? 256 : 0; }
  uint32_t SilenceBytes() override { return 0; }
  uint32_t OutputSize() override { return 256; }
  QVfiltErr Decode(uint8_t* memory, uint32_t* length) override {
    if (!m_reported) {
      m_reported = true;
      const QVfiltErr error = m_listener->SetFormat(CAudioFormat(22050, 2, SAMPLE_S16));
      if (error != QVFILT_OK) throw error;
    }
    return ReadInput(256, memory, length);
  }

 private:
  CFormatListener* m_listener;
  bool m_reported = false;
};

class PcmChain : public CDecoderChainFilter {
 public:
  QVfiltErr Open(CFormatListener* listener) {
    return OpenDecoderChain(true, false, [listener](QVfiltErr*) -> CDecoderFilter* { return new PcmDecoder(listener); });
  }
};

TEST(ConvertGraph, ConverterIsConfiguredByTheDecodersFirstFrame) {
  const std::vector<int16_t> sine = MakeSine<int16_t>(22050, 2, 22050 / 4, 1000.0, 8000.0);
  std::vector<uint8_t> bytes(sine.size() * 2);
  std::memcpy(bytes.data(), sine.data(), bytes.size());
  ScriptedSource source(CutInto(bytes, {1000, 3000, 256}));

  CConverterFilter converter;
  CConverterFormatListener listener;
  CConversionParams block;
  block.m_outputFormat = CAudioFormat(44100, 2, SAMPLE_S16);
  block.m_inputFormat = CAudioFormat(44100, 2, SAMPLE_FLOAT);
  listener.SetTarget(block, &converter);
  PcmChain chain;
  ASSERT_EQ(chain.Open(&listener), QVFILT_OK);
  ASSERT_EQ(chain.Connect(0, &source, 0), QVFILT_OK);
  ASSERT_EQ(converter.Connect(0, &chain, 0), QVFILT_OK);

  std::vector<int16_t> out;
  bool ended = false;
  for (int i = 0; i < 10000 && !ended; ++i) {
    CMediaBuffer* b = nullptr;
    ASSERT_EQ(converter.PullOutput(0, &b), QVFILT_OK);
    const size_t at = out.size();
    out.resize(at + b->GetLength() / 2);
    if (b->GetLength() != 0) std::memcpy(out.data() + at, b->GetData(), b->GetLength() / 2 * 2);
    ended = b->IsEndOfStream();
    CMediaBuffer::Release(b);
  }
  ASSERT_TRUE(ended);
  ASSERT_TRUE(converter.IsConfigured());
  EXPECT_EQ(converter.Engine()->Params().m_inputFormat, CAudioFormat(22050, 2, SAMPLE_S16));
  // The decoder's last frame is zero-filled to a whole frame by the output adapter.
  const double frames = static_cast<double>(out.size() / 2);
  EXPECT_NEAR(frames, 2.0 * 22050 / 4, 2.0 * 64 + 2);
  const SineFit fit = FitSine(out, 2, 0, 44100, 1000.0, 500);
  EXPECT_NEAR(fit.amplitude, 8000.0, 80.0);
  EXPECT_GT(fit.snrDb, 60.0);
}

}  // namespace
}  // namespace engine
