// Damaged streams: a frame whose payload no longer matches its CRC, a cut frame, garbage
// between frames. Decoding goes on and the undamaged frames come out as before.
#include <gtest/gtest.h>

#include <cmath>

#include "support/file_bytes.h"
#include "tests/ac3/ac3_test_support.h"

namespace {

// A stream with little dither, so that frames after a damaged one match the clean decode
// closely even though the dither generator may have run on differently.
const char* kStream = "stereo_48k_448k.ac3";

double RmsDifference(const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(sum / static_cast<double>(to - from));
}

class Ac3Damaged : public ::testing::Test {
 protected:
  void SetUp() override {
    m_stream = testsupport::ReadFileBytes(ac3_test::DataPath(kStream));
    ASSERT_FALSE(m_stream.empty());
    m_frameBytes = ac3::Ac3FrameLength(m_stream.data(), m_stream.size());
    ASSERT_GT(m_frameBytes, 0u);
    m_clean = ac3_test::DecodeStream(m_stream);
  }

  size_t FrameSamples() const { return ac3::kAc3SamplesPerFrame * static_cast<size_t>(m_clean.channels); }
  // The first block overlaps whatever the core decoded before; comparisons start behind it.
  size_t FirstBlock() const { return 256 * static_cast<size_t>(m_clean.channels); }

  std::vector<uint8_t> m_stream;
  size_t m_frameBytes = 0;
  ac3_test::DecodedStream m_clean;
};

TEST_F(Ac3Damaged, CorruptedFramePayloadDoesNotStopDecoding) {
  std::vector<uint8_t> damaged = m_stream;
  // Scramble the audio blocks of frame 3; its header and CRC words stay as they were.
  for (size_t i = 3 * m_frameBytes + 20; i < 4 * m_frameBytes - 2; i += 3) damaged[i] ^= 0x5A;
  ac3_test::DecodedStream out = ac3_test::DecodeStream(damaged);
  ASSERT_EQ(out.frames, m_clean.frames);
  ASSERT_EQ(out.samples.size(), m_clean.samples.size());
  EXPECT_EQ(RmsDifference(out.samples, m_clean.samples, FirstBlock(), 3 * FrameSamples()), 0.0);
  // Frame 4's first block still overlaps frame 3's tail; from its second block on the
  // stream is back.
  size_t from = 4 * FrameSamples() + 256 * static_cast<size_t>(m_clean.channels);
  EXPECT_LT(RmsDifference(out.samples, m_clean.samples, from, out.samples.size()), 1e-4);
}

TEST_F(Ac3Damaged, CutLastFrameIsDropped) {
  std::vector<uint8_t> cut(m_stream.begin(), m_stream.end() - static_cast<long>(m_frameBytes / 2));
  ac3_test::DecodedStream out = ac3_test::DecodeStream(cut);
  EXPECT_EQ(out.cutFrames, 1);
  EXPECT_EQ(out.frames, m_clean.frames - 1);
  EXPECT_EQ(RmsDifference(out.samples, m_clean.samples, FirstBlock(), out.samples.size()), 0.0);
}

TEST_F(Ac3Damaged, GarbageBetweenFramesIsSkipped) {
  std::vector<uint8_t> noisy;
  uint32_t x = 12345;
  auto garbage = [&](size_t n) {
    for (size_t i = 0; i < n; ++i) {
      x = x * 1103515245 + 12345;
      uint8_t b = static_cast<uint8_t>(x >> 16);
      noisy.push_back(b == 0x0B || b == 0xEE ? 0 : b);  // no false sync words
    }
  };
  garbage(100);
  noisy.insert(noisy.end(), m_stream.begin(), m_stream.begin() + static_cast<long>(2 * m_frameBytes));
  garbage(5000);
  noisy.insert(noisy.end(), m_stream.begin() + static_cast<long>(2 * m_frameBytes), m_stream.end());
  ac3_test::DecodedStream out = ac3_test::DecodeStream(noisy);
  EXPECT_EQ(out.frames, m_clean.frames);
  EXPECT_EQ(out.refusedFrames + out.damagedFrames, 0);
  EXPECT_EQ(RmsDifference(out.samples, m_clean.samples, FirstBlock(), out.samples.size()), 0.0);
}

}  // namespace
