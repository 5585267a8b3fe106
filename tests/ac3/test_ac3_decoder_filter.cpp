// The AC-3 decoder filter over a scripted byte source: frame search, the dropped first block,
// output sizes, the format it announces, refused headers, and the whole chain against the
// reference decode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/ac3/ac3_chain_filter.h"
#include "engine/ac3/ac3_decoder_filter.h"
#include "support/file_bytes.h"
#include "tests/ac3/ac3_frame_builder.h"
#include "tests/ac3/ac3_test_support.h"
#include "tests/support/scripted_source.h"

namespace engine {
namespace {

class RecordingListener : public CFormatListener {
 public:
  QVfiltErr OnFormatChanged(uint32_t rate, uint32_t channels, int32_t type) override {
    formats.emplace_back(rate, channels, type);
    return refuse;
  }
  std::vector<CAudioFormat> formats;
  QVfiltErr refuse = QVFILT_OK;
};

std::vector<uint8_t> Fixture(const char* name) { return testsupport::ReadFileBytes(ac3_test::DataPath(name)); }

std::vector<uint8_t> Garbage(size_t n) {
  std::vector<uint8_t> bytes(n);
  uint32_t x = 99;
  for (uint8_t& b : bytes) {
    x = x * 1103515245 + 12345;
    b = static_cast<uint8_t>(x >> 16);
    if (b == 0x0B || b == 0xEE) b = 0x11;  // no sync words by chance
  }
  return bytes;
}

struct FilterRig {
  explicit FilterRig(std::vector<uint8_t> bytes) : source(CutInto(bytes, {700, 1300, 64})) {
    EXPECT_EQ(filter.Connect(0, &source, 0), QVFILT_OK);
    filter.SetFormatListener(&listener);
    EXPECT_EQ(filter.Configure(CAc3Params()), QVFILT_OK);
  }
  // One Decode through the filter's pull: the result and the bytes it produced.
  QVfiltErr Pull(uint32_t* bytes, std::vector<float>* samples = nullptr) {
    CMediaBuffer* b = nullptr;
    QVfiltErr error = filter.Pull(0, &b);
    *bytes = b != nullptr ? b->GetLength() : 0;
    if (samples && b != nullptr) {
      const float* f = reinterpret_cast<const float*>(b->GetData());
      samples->insert(samples->end(), f, f + b->GetLength() / 4);
    }
    if (b != nullptr) CMediaBuffer::Release(b);
    return error;
  }
  ScriptedSource source;
  RecordingListener listener;
  CAc3DecoderFilter filter;
};

TEST(Ac3DecoderFilter, FirstFrameDropsOneBlockAndSizesFollowTheFormat) {
  FilterRig rig(Fixture("stereo_48k_448k.ac3"));
  EXPECT_EQ(rig.filter.FrameBytes(), 12288u);
  uint32_t bytes = 0;
  ASSERT_EQ(rig.Pull(&bytes), QVFILT_OK);
  EXPECT_EQ(bytes, 5u * 256 * 2 * 4);
  ASSERT_EQ(rig.Pull(&bytes), QVFILT_OK);
  EXPECT_EQ(bytes, 12288u);
  EXPECT_EQ(rig.filter.SilenceBytes(), 2048u);
  CRationalTime duration;
  rig.filter.FrameDuration(&duration);
  EXPECT_EQ(duration.rate, 48000u);
  EXPECT_EQ(duration.count, 1536);
  ASSERT_EQ(rig.listener.formats.size(), 1u);
  EXPECT_EQ(rig.listener.formats[0], CAudioFormat(48000, 2, SAMPLE_FLOAT));
}

// Two stereo frames, a mono one, then stereo again: the format follows, and the stereo frame
// after the mono one still fits the buffer made for it.
TEST(Ac3DecoderFilter, ChannelCountChangesBetweenFrames) {
  std::vector<uint8_t> stereo = Fixture("stereo_48k_448k.ac3");
  std::vector<uint8_t> mono = Fixture("mono_48k_64k.ac3");
  const long stereoFrame = static_cast<long>(ac3::Ac3FrameLength(stereo.data(), stereo.size()));
  const long monoFrame = static_cast<long>(ac3::Ac3FrameLength(mono.data(), mono.size()));
  std::vector<uint8_t> bytes(stereo.begin(), stereo.begin() + 2 * stereoFrame);
  bytes.insert(bytes.end(), mono.begin(), mono.begin() + monoFrame);
  bytes.insert(bytes.end(), stereo.begin() + 2 * stereoFrame, stereo.begin() + 3 * stereoFrame);
  FilterRig rig(bytes);
  uint32_t n = 0;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(rig.Pull(&n), QVFILT_OK);
  EXPECT_EQ(rig.filter.FrameBytes(), 6144u);
  EXPECT_EQ(n, 6144u);
  ASSERT_EQ(rig.Pull(&n), QVFILT_OK);
  EXPECT_EQ(n, 12288u);
  ASSERT_EQ(rig.listener.formats.size(), 3u);
  EXPECT_EQ(rig.listener.formats[1], CAudioFormat(48000, 1, SAMPLE_FLOAT));
  EXPECT_EQ(rig.listener.formats[2], CAudioFormat(48000, 2, SAMPLE_FLOAT));
}

TEST(Ac3DecoderFilter, SyncSearchLimitAndGarbage) {
  struct Case {
    size_t garbage;
    QVfiltErr first;
  };
  for (const Case& c : {Case{100, QVFILT_OK}, Case{4000, QVFILT_OK}, Case{5000, QVFILT_NO_SYNC}}) {
    std::vector<uint8_t> bytes = Garbage(c.garbage);
    std::vector<uint8_t> stream = Fixture("stereo_48k_448k.ac3");
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    FilterRig rig(bytes);
    uint32_t n = 0;
    EXPECT_EQ(rig.Pull(&n), c.first) << c.garbage;
  }
}

TEST(Ac3DecoderFilter, RefusedHeaderShortInputAndRefusingListener) {
  ac3_test::FrameFields bad;
  bad.bsid = 11;
  std::vector<uint8_t> bytes = ac3_test::BuildFrame(bad);
  std::vector<uint8_t> good = ac3_test::BuildFrame(ac3_test::FrameFields{});
  bytes.insert(bytes.end(), good.begin(), good.end());
  bytes.insert(bytes.end(), good.begin(), good.begin() + 50);  // a cut frame at the end
  uint32_t n = 0;
  {
    FilterRig rig(bytes);
    EXPECT_EQ(rig.Pull(&n), QVFILT_FRAMING);
    EXPECT_EQ(rig.Pull(&n), QVFILT_OK);  // the search goes on behind the refused header
    EXPECT_EQ(n, 5u * 256 * 4);
    EXPECT_EQ(rig.Pull(&n), QVFILT_WRONG_STATE);
  }
  FilterRig refusing(good);
  refusing.listener.refuse = QVFILT_BAD_FORMAT;
  EXPECT_EQ(refusing.Pull(&n), QVFILT_BAD_FORMAT);
}

// Each filter owns its core state: two filters pulled in turn give what each gives alone.
TEST(Ac3DecoderFilter, TwoFiltersDecodeIndependently) {
  const char* names[2] = {"stereo_48k_96k_coupled.ac3", "mono_32k_192k.ac3"};
  std::vector<float> alone[2];
  for (int i = 0; i < 2; ++i) {
    FilterRig rig(Fixture(names[i]));
    uint32_t n = 0;
    while (rig.Pull(&n, &alone[i]) == QVFILT_OK) {
    }
    ASSERT_GT(alone[i].size(), 10000u) << names[i];
  }
  FilterRig first(Fixture(names[0]));
  FilterRig second(Fixture(names[1]));
  std::vector<float> together[2];
  bool more[2] = {true, true};
  uint32_t n = 0;
  while (more[0] || more[1]) {
    if (more[0]) more[0] = first.Pull(&n, &together[0]) == QVFILT_OK;
    if (more[1]) more[1] = second.Pull(&n, &together[1]) == QVFILT_OK;
  }
  EXPECT_EQ(together[0], alone[0]);
  EXPECT_EQ(together[1], alone[1]);
}

TEST(Ac3ChainFilter, DecodesTheStreamAsTheReference) {
  const char* name = "stereo_48k_96k_coupled";
  std::vector<float> reference = ac3_test::ReadFloats(ac3_test::DataPath(std::string(name) + ".f32"));
  ScriptedSource source(CutInto(Fixture("stereo_48k_96k_coupled.ac3"), {1000, 333, 4096}));
  RecordingListener listener;
  CAc3ChainFilter chain;
  CAc3Params block;
  ASSERT_EQ(chain.Open(block), QVFILT_OK);
  chain.SetOutput(&listener);
  ASSERT_EQ(chain.Connect(0, &source, 0), QVFILT_OK);

  std::vector<float> out;
  bool ended = false;
  for (int i = 0; i < 1000 && !ended; ++i) {
    CMediaBuffer* b = nullptr;
    ASSERT_EQ(chain.PullOutput(0, &b), QVFILT_OK);
    const float* f = reinterpret_cast<const float*>(b->GetData());
    out.insert(out.end(), f, f + b->GetLength() / 4);
    ended = b->IsEndOfStream();
    CMediaBuffer::Release(b);
  }
  ASSERT_TRUE(ended);
  // The chain drops the first block; the rest lines up with the reference from its second.
  const size_t skipped = 256 * 2;
  ASSERT_GE(out.size() + skipped, reference.size());
  double sum = 0;
  for (size_t i = skipped; i < reference.size(); ++i) {
    double e = out[i - skipped] / 32768.0 - reference[i];
    sum += e * e;
  }
  EXPECT_LT(std::sqrt(sum / static_cast<double>(reference.size() - skipped)), 6e-5);
  ASSERT_FALSE(listener.formats.empty());
  EXPECT_EQ(listener.formats[0], CAudioFormat(48000, 2, SAMPLE_FLOAT));
}

// A stream source may learn of its end only after it has handed over the last frame's bytes: the
// next read then brings nothing but the end. The decode ends there as it does when the end comes
// with the last bytes, with the same output and no error.
TEST(Ac3DecoderFilter, EndThatComesAfterTheLastFrameEndsTheDecodeCleanly) {
  const std::vector<uint8_t> bytes = Fixture("stereo_48k_448k.ac3");
  struct Case {
    const char* name;
    bool endAfterLastBytes;
  };
  std::vector<float> first;
  for (const Case& c : {Case{"end with the last bytes", false}, Case{"end after the last bytes", true}}) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<uint8_t>> chunks = CutInto(bytes, {700, 1300, 64});
    if (c.endAfterLastBytes) chunks.emplace_back();
    ScriptedSource source(std::move(chunks));
    CAc3DecoderFilter filter;
    ASSERT_EQ(filter.Connect(0, &source, 0), QVFILT_OK);
    ASSERT_EQ(filter.Configure(CAc3Params()), QVFILT_OK);
    std::vector<float> samples;
    bool ended = false;
    for (int pulls = 0; pulls < 64 && !ended; ++pulls) {
      CMediaBuffer* b = nullptr;
      ASSERT_EQ(filter.Pull(0, &b), QVFILT_OK);
      ASSERT_NE(b, nullptr);
      const float* f = reinterpret_cast<const float*>(b->GetData());
      samples.insert(samples.end(), f, f + b->GetLength() / 4);
      ended = b->IsEndOfStream();
      CMediaBuffer::Release(b);
    }
    EXPECT_TRUE(ended);
    // Ten frames of two channels, less the first frame's dropped block.
    EXPECT_EQ(samples.size(), (10u * 1536 - 256) * 2);
    if (first.empty()) first = samples;
    else EXPECT_TRUE(samples == first);
  }
}

}  // namespace
}  // namespace engine
