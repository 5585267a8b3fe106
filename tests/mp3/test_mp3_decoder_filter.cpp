// The MP3 decoder filter over a byte source filter: start-up delay, format announcement,
// end of stream, junk before the first frame and errors from upstream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/mp3/mp3_decoder_filter.h"
#include "support/wav_file_bytes.h"
#include "tests/mp3/mp3_test_support.h"

namespace {

using namespace engine;
using namespace engine::mp3;

// Serves bytes from memory into the buffers it is given; can fail with a set error.
class ByteSourceFilter : public CFilter {
 public:
  explicit ByteSourceFilter(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
  QVfiltErr failWith = QVFILT_OK;

  QVfiltErr Pull(uint32_t /*pin*/, CMediaBuffer** buffer) override {
    if (failWith != QVFILT_OK) return failWith;
    if (*buffer == nullptr) return QVFILT_WRONG_STATE;
    CMediaBuffer* out = *buffer;
    uint32_t n = std::min<uint32_t>(out->GetCapacity(), static_cast<uint32_t>(m_bytes.size() - m_pos));
    if (n) std::memcpy(out->GetData(), m_bytes.data() + m_pos, n);
    m_pos += n;
    out->SetLength(n);
    out->SetEndOfStream(m_pos == m_bytes.size());
    return QVFILT_OK;
  }

 private:
  std::vector<uint8_t> m_bytes;
  size_t m_pos = 0;
};

class RecordingListener : public CFormatListener {
 public:
  QVfiltErr answer = QVFILT_OK;
  int calls = 0;
  QVfiltErr OnFormatChanged(uint32_t, uint32_t, int32_t) override {
    ++calls;
    return answer;
  }
};

struct Rig {
  ByteSourceFilter source;
  CMp3DecoderFilter decoder;
  RecordingListener listener;
  explicit Rig(std::vector<uint8_t> bytes) : source(std::move(bytes)) {
    decoder.Connect(0, &source, 0);
    decoder.SetFormatListener(&listener);
    EXPECT_EQ(decoder.Configure(nullptr), QVFILT_OK);
  }
  // Pulls until the end; the lengths of every output buffer and the PCM they carry.
  void PullAll(std::vector<uint32_t>* lengths, std::vector<int16_t>* pcm) {
    for (int i = 0; i < 10000; ++i) {
      CMediaBuffer* buffer = nullptr;
      ASSERT_EQ(decoder.PullOutput(0, &buffer), QVFILT_OK);
      lengths->push_back(buffer->GetLength());
      const int16_t* samples = reinterpret_cast<const int16_t*>(buffer->GetData());
      pcm->insert(pcm->end(), samples, samples + buffer->GetLength() / 2);
      bool end = buffer->IsEndOfStream();
      CMediaBuffer::Release(buffer);
      if (end) return;
    }
    FAIL() << "no end of stream";
  }
};

using mp3_test::Fixture;

struct DelayCase {
  const char* file;
  std::vector<uint32_t> firstLengths;
  uint32_t steadyLength;
  uint32_t rate;
};

TEST(Mp3DecoderFilter, WithholdsTheStartupDelayAndPlaysTheRest) {
  const DelayCase kCases[] = {
      {"m1_44k_joint_sweep.mp3", {0, 4608 - 4 * 481}, 4608, 44100},  // 1633 = 1152 + 481
      {"m2_22k_joint_sweep.mp3", {0, 0, 380}, 2304, 22050},           // 1633 = 2 * 576 + 481
  };
  for (const DelayCase& c : kCases) {
    std::vector<uint8_t> bytes = Fixture(c.file);
    Rig rig(bytes);
    std::vector<uint32_t> lengths;
    std::vector<int16_t> pcm;
    rig.PullAll(&lengths, &pcm);
    ASSERT_GT(lengths.size(), c.firstLengths.size() + 2) << c.file;
    for (size_t i = 0; i < c.firstLengths.size(); ++i) EXPECT_EQ(lengths[i], c.firstLengths[i]) << c.file << " " << i;
    for (size_t i = c.firstLengths.size(); i + 1 < lengths.size(); ++i) EXPECT_EQ(lengths[i], c.steadyLength) << c.file;
    // The end flag rides on the buffer of the frame that read the last input byte (or on
    // an empty one when nothing more decoded).
    EXPECT_TRUE(lengths.back() == 0 || lengths.back() == c.steadyLength) << c.file;
    EXPECT_TRUE(rig.decoder.IsEndOfInput());

    // What is played is the decoder's output less its first 1633 sample frames.
    mp3_test::DecodeResult core = mp3_test::DecodeAll(bytes);
    ASSERT_EQ(pcm.size() + 2 * CMp3DecoderFilter::kStartupDelaySamples, core.pcm.size()) << c.file;
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), core.pcm.begin() + 2 * CMp3DecoderFilter::kStartupDelaySamples));

    EXPECT_EQ(rig.listener.GetFormat(), CAudioFormat(c.rate, 2, SAMPLE_S16));
    EXPECT_EQ(rig.listener.calls, 1);  // announced once, passed on only when it changes
    CRationalTime duration;
    rig.decoder.FrameDuration(&duration);
    EXPECT_EQ(duration.rate, c.rate);
    EXPECT_EQ(static_cast<uint32_t>(duration.count) * 4, c.steadyLength);
    EXPECT_EQ(rig.decoder.FrameBytes(), c.steadyLength);
    EXPECT_EQ(rig.decoder.SilenceBytes(), 4u * 1633);
  }
}

// Streams from tools/fixtures/layer3_writer.py: a channel mode change keeps the format the
// listener heard first; a sample rate change ends the stream there; a free-format stream
// plays nothing and says why. Bytes without frames, where some patterns only look like a
// free-format header, say that no frame was found.
TEST(Mp3DecoderFilter, StreamsThatChangeOrCannotPlay) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t playedBytes;  // after the 1633-sample delay
    const char* refusal;
  };
  std::vector<uint8_t> oneStrayHeader(4000, 0);
  const uint8_t freeFormatHeader[] = {0xFF, 0xFB, 0x00, 0x44};
  std::copy(std::begin(freeFormatHeader), std::end(freeFormatHeader), oneStrayHeader.begin() + 1000);
  std::vector<uint8_t> freeFormatBehindSamples = testsupport::SineWavFileBytes();
  const std::vector<uint8_t> freeFormat = Fixture("l3_m1_48k_free_format.mp3");
  freeFormatBehindSamples.insert(freeFormatBehindSamples.end(), freeFormat.begin(), freeFormat.end());
  const Case kCases[] = {
      {"l3_m1_48k_mono_dual_mono.mp3", Fixture("l3_m1_48k_mono_dual_mono.mp3"), (30 * 1152 - 1633) * 2, nullptr},
      {"l3_m1_48k_stereo_mono_stereo.mp3", Fixture("l3_m1_48k_stereo_mono_stereo.mp3"), (30 * 1152 - 1633) * 4,
       nullptr},
      {"l3_m1_rate_change.mp3", Fixture("l3_m1_rate_change.mp3"), (10 * 1152 - 1633) * 4,
       "the MP3 stream changes its sample rate; it ends there"},
      {"l3_m1_48k_free_format.mp3", freeFormat, 0, kFreeFormatRefusal},
      {"free-format frames behind a WAV file's samples", freeFormatBehindSamples, 0, kFreeFormatRefusal},
      {"a WAV file", testsupport::SineWavFileBytes(), 0, "no MPEG audio layer III frame found"},
      {"silence with one free-format header", oneStrayHeader, 0, "no MPEG audio layer III frame found"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Rig rig(c.bytes);
    std::vector<uint32_t> lengths;
    std::vector<int16_t> pcm;
    rig.PullAll(&lengths, &pcm);
    EXPECT_EQ(pcm.size() * 2, c.playedBytes);
    EXPECT_EQ(rig.listener.calls, c.playedBytes ? 1 : 0);
    if (c.refusal)
      EXPECT_STREQ(rig.decoder.RefusalText(), c.refusal);
    else
      EXPECT_EQ(rig.decoder.RefusalText(), nullptr);
  }
}

TEST(Mp3DecoderFilter, SizesBeforeTheFirstFrame) {
  Rig rig(Fixture("m1_44k_joint_sweep.mp3"));
  CRationalTime duration(1, 1);
  rig.decoder.FrameDuration(&duration);
  EXPECT_EQ(duration.rate, 0u);
  EXPECT_EQ(duration.count, 0);
  EXPECT_EQ(rig.decoder.FrameBytes(), 4608u);
  EXPECT_EQ(rig.decoder.SilenceBytes(), 0u);
  EXPECT_EQ(rig.decoder.OutputSize(), 4608u);
}

TEST(Mp3DecoderFilter, JunkBeforeTheFirstFrameDelaysFromTheFrameAfterIt) {
  std::vector<uint8_t> clean = Fixture("m1_44k_joint_sweep.mp3");
  std::vector<uint8_t> bytes(100);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  bytes.insert(bytes.end(), clean.begin(), clean.end());
  Rig rig(bytes);
  std::vector<uint32_t> lengths;
  std::vector<int16_t> pcm;
  rig.PullAll(&lengths, &pcm);
  ASSERT_GT(lengths.size(), 3u);
  EXPECT_EQ(lengths[0], 0u);
  EXPECT_EQ(lengths[1], 4608u - 4 * 481);
  // The first frame was decoded and dropped, so the rest is exactly the clean stream's.
  mp3_test::DecodeResult core = mp3_test::DecodeAll(clean);
  const size_t skipped = 2 * (1152 + CMp3DecoderFilter::kStartupDelaySamples);
  ASSERT_EQ(pcm.size() + skipped, core.pcm.size());
  EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), core.pcm.begin() + static_cast<long>(skipped)));
}

TEST(Mp3DecoderFilter, TrailingBytesEndTheStreamWithAnEmptyBuffer) {
  std::vector<uint8_t> bytes = Fixture("m1_44k_joint_sweep.mp3");
  for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<uint8_t>(i * 7));
  Rig rig(bytes);
  std::vector<uint32_t> lengths;
  std::vector<int16_t> pcm;
  rig.PullAll(&lengths, &pcm);
  EXPECT_EQ(lengths.back(), 0u);
  EXPECT_EQ(lengths[lengths.size() - 2], 4608u);
}

TEST(Mp3DecoderFilter, ErrorsOfListenerAndUpstreamEndThePull) {
  {
    Rig rig(Fixture("m1_44k_joint_sweep.mp3"));
    rig.listener.answer = QVFILT_BAD_FORMAT;
    CMediaBuffer* buffer = nullptr;
    EXPECT_EQ(rig.decoder.PullOutput(0, &buffer), QVFILT_BAD_FORMAT);
    CMediaBuffer::Release(buffer);
  }
  {
    Rig rig(Fixture("m1_44k_joint_sweep.mp3"));
    rig.source.failWith = QVFILT_FRAMING;
    CMediaBuffer* buffer = nullptr;
    EXPECT_EQ(rig.decoder.PullOutput(0, &buffer), QVFILT_FRAMING);
    CMediaBuffer::Release(buffer);
  }
}

TEST(Mp3DecoderFilter, DecodeBeforeStartIsRefused) {
  CMp3DecoderFilter decoder;
  uint8_t memory[4608];
  uint32_t length = 99;
  EXPECT_EQ(decoder.Decode(memory, &length), QVFILT_WRONG_STATE);
  EXPECT_EQ(length, 0u);
}

TEST(Mp3DecoderFilter, StartForgetsTheStream) {
  std::vector<uint8_t> bytes = Fixture("m1_44k_joint_sweep.mp3");
  Rig rig(bytes);
  std::vector<uint32_t> lengths;
  std::vector<int16_t> pcm;
  CMediaBuffer* buffer = nullptr;
  ASSERT_EQ(rig.decoder.PullOutput(0, &buffer), QVFILT_OK);
  CMediaBuffer::Release(buffer);
  EXPECT_EQ(rig.decoder.FramesDecoded(), 1u);
  ASSERT_EQ(rig.decoder.Start(), QVFILT_OK);
  EXPECT_EQ(rig.decoder.FramesDecoded(), 0u);
  EXPECT_EQ(rig.decoder.SilenceBytes(), 0u);
  // The rest of the input, seen as a new stream: the delay is counted again.
  rig.PullAll(&lengths, &pcm);
  EXPECT_EQ(lengths[0], 0u);
  EXPECT_EQ(lengths[1], 4608u - 4 * 481);
}

}  // namespace
