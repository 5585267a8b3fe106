// Parameter blocks read from configuration blobs, sample types and the format listener.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "engine/codec_params.h"
#include "engine/format_listener.h"

namespace engine {
namespace {

// Builds a blob of the version byte followed by each value as four big-endian bytes, high byte
// first; four values give 1 + 16 = 17 bytes.
std::vector<uint8_t> Longs(uint8_t version, std::initializer_list<uint32_t> values) {
  std::vector<uint8_t> out{version};
  for (uint32_t v : values)
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
  return out;
}

// Drops the last byte, leaving a blob one byte short of what its version needs.
std::vector<uint8_t> Shortened(std::vector<uint8_t> v) {
  v.pop_back();
  return v;
}

TEST(FilterCodecParams, AacBlocks) {
  CAacParams v2;
  const std::vector<uint8_t> blob2 = Longs(2, {2, 44100, 7, 0x12345678});
  ASSERT_EQ(blob2.size(), 17u);
  EXPECT_EQ(v2.ReadBlob(blob2.data(), blob2.size()), QVFILT_OK);
  EXPECT_EQ(v2.m_channels, 2u);
  EXPECT_EQ(v2.m_sampleRate, 44100u);
  // The third value 7 reads back as flag 1.
  EXPECT_EQ(v2.m_flag, 1);
  EXPECT_EQ(v2.m_value, 0x12345678u);

  CAacParams v1;  // version 1 leaves the version-2 values at their defaults
  const std::vector<uint8_t> blob1 = Longs(1, {1, 22050});
  EXPECT_EQ(v1.ReadBlob(blob1.data(), blob1.size()), QVFILT_OK);
  EXPECT_EQ(v1.m_version, 1);
  EXPECT_EQ(v1.m_sampleRate, 22050u);
  EXPECT_EQ(v1.m_flag, 0);
  EXPECT_EQ(v1.m_value, 0u);
  // A version-1 read leaves the continuous-stream value at its default of 1.
  EXPECT_EQ(v1.m_continuousStream, 1);

  CAacParams v3;  // an unknown version reads nothing
  const std::vector<uint8_t> blob3 = Longs(3, {2, 44100});
  // Version 3 is refused and channels and rate keep their zero defaults.
  EXPECT_EQ(v3.ReadBlob(blob3.data(), blob3.size()), QVFILT_BAD_VERSION);
  EXPECT_EQ(v3.m_channels, 0u);
  EXPECT_EQ(v3.m_sampleRate, 0u);
}

// Every block, every blob too short for what its version byte announces: refused whole, nothing
// read, and nothing past the end touched (the fuzz target checks the same under ASan).
TEST(FilterCodecParams, ShortBlobsAreRefusedWhole) {
  // Each case names the block to read into and a blob shorter than its version byte requires.
  struct Case { const char* name; CCodecParams* block; std::vector<uint8_t> blob; };
  CAacParams aac;
  CAc3Params ac3;
  CSchedulerParams sched;
  CConversionParams conv;
  const Case cases[] = {
      {"aac v2 of 16", &aac, Shortened(Longs(2, {2, 44100, 1, 1}))},
      {"aac v1 of 8", &aac, {1, 0, 0, 0, 2, 0, 0}},
      {"ac3 of 3", &ac3, {1, 0, 0, 0}},
      {"scheduler v2 of 1", &sched, {2, 0}},
      {"converter v2 of 40", &conv, Shortened(Longs(2, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}))},
      {"converter v1 of 36", &conv, Shortened(Longs(1, {1, 1, 1, 1, 1, 1, 1, 1, 1}))},
      {"empty", &aac, {}},
  };
  for (const Case& c : cases) {
    // Kept so the check below shows a refused read does not even store the version byte.
    const uint8_t versionBefore = c.block->m_version;
    // A heap copy of exactly the blob's size, so that ASan sees any read past it.
    std::vector<uint8_t> exact(c.blob);
    // The empty case passes a null pointer with size 0.
    EXPECT_EQ(c.block->ReadBlob(exact.empty() ? nullptr : exact.data(), exact.size()), QVFILT_BAD_VERSION) << c.name;
    EXPECT_EQ(c.block->m_version, versionBefore) << c.name;
  }
  // After every refused read each block still holds its defaults: channels 0, flag 0, pass-through
  // 1, half length 40.
  EXPECT_EQ(aac.m_channels, 0u);
  EXPECT_EQ(ac3.m_flag, 0);
  EXPECT_EQ(sched.m_passThrough, 1);
  EXPECT_EQ(conv.m_halfLength, 40u);
}

TEST(FilterCodecParams, OtherBlocksAndRoundTrips) {
  CAc3Params ac3;
  // Version byte 1 and one long, 5, which reads back as flag 1.
  const std::vector<uint8_t> a = Longs(1, {5});
  ASSERT_EQ(a.size(), 5u);
  EXPECT_EQ(ac3.ReadBlob(a.data(), a.size()), QVFILT_OK);
  EXPECT_EQ(ac3.m_flag, 1);

  CMp3Params mp3;
  const uint8_t one = 1, two = 2;
  // The MP3 block accepts version 1 and refuses version 2.
  EXPECT_EQ(mp3.ReadBlob(&one, 1), QVFILT_OK);
  EXPECT_EQ(mp3.ReadBlob(&two, 1), QVFILT_BAD_VERSION);

  CSchedulerParams sched;
  const uint8_t v1[] = {1, 0};
  EXPECT_EQ(sched.ReadBlob(v1, 2), QVFILT_OK);
  // Blob {1, 0} sets pass-through to 0 and leaves the gap value at 1.
  EXPECT_EQ(sched.m_passThrough, 0);
  EXPECT_EQ(sched.m_repeatSingleGap, 1);
  uint8_t written[8] = {};
  EXPECT_EQ(sched.WriteBlob(written, sizeof written), 3u);  // both bytes always
  // The two bytes after the version are 0 and 1, the values the read left.
  EXPECT_EQ(written[1], 0);
  EXPECT_EQ(written[2], 1);

  // A version-1 converter block leaves the 2:1 shortcut set; floats travel as bit patterns.
  CConversionParams conv;
  conv.m_twoToOneShortcut = 1;
  // bit_cast carries each float's bits unchanged inside a long, so 8000.5 and 20.0 come back
  // exactly.
  const std::vector<uint8_t> c1 = Longs(1, {48000, 1, 6, 32, 1, std::bit_cast<uint32_t>(8000.5f), 0,
                                            std::bit_cast<uint32_t>(20.0f), 0});
  // Set before the read to show the blob never writes the input format.
  conv.m_inputFormat = CAudioFormat(22050, 6, 0);
  EXPECT_EQ(conv.ReadBlob(c1.data(), c1.size()), QVFILT_OK);
  EXPECT_EQ(conv.m_outputFormat, CAudioFormat(48000, 1, 6));
  EXPECT_EQ(conv.m_halfLength, 32u);
  EXPECT_EQ(conv.m_lowPass, 1);
  EXPECT_EQ(conv.m_lowPassCutoff, 8000.5f);
  EXPECT_EQ(conv.m_highPassFrequency, 20.0f);
  EXPECT_EQ(conv.m_floatProcessing, 0);
  EXPECT_EQ(conv.m_twoToOneShortcut, 1);
  EXPECT_EQ(conv.m_inputFormat, CAudioFormat(22050, 6, 0));  // not part of the blob

  // Version 2 makes WriteBlob emit the version byte and ten longs, 1 + 40 = 41 bytes.
  conv.m_version = 2;
  std::vector<uint8_t> out(41);
  ASSERT_EQ(conv.WriteBlob(out.data(), out.size()), 41u);
  CConversionParams back;
  EXPECT_EQ(back.ReadBlob(out.data(), out.size()), QVFILT_OK);
  EXPECT_EQ(back.m_lowPassCutoff, 8000.5f);
  EXPECT_EQ(back.m_outputFormat, conv.m_outputFormat);
  // One byte short of 41, so nothing is written and 0 is returned.
  EXPECT_EQ(conv.WriteBlob(out.data(), 40), 0u);  // too small

  CConversionParams copy;
  // CopyFrom, unlike ReadBlob, also copies the input format and the version.
  copy.CopyFrom(conv);
  EXPECT_EQ(copy.m_inputFormat, conv.m_inputFormat);
  EXPECT_EQ(copy.m_version, 2);
}

TEST(FilterCodecParams, BytesPerSampleOfType) {
  // Bytes per sample for types 0 through 9; type 9 and the negative type give 0.
  const uint32_t expected[] = {1, 1, 2, 2, 4, 4, 4, 8, 3, 0};
  for (int32_t t = 0; t < 10; ++t) EXPECT_EQ(BytesPerSampleOfType(t), expected[t]) << t;
  EXPECT_EQ(BytesPerSampleOfType(-1), 0u);
  // The default format is 44100, 2 channels, type 3.
  EXPECT_EQ(CAudioFormat(), CAudioFormat(44100, 2, 3));
  CAudioFormat f;
  f.SetSampleType(6);
  // A change of sample type alone is enough to count as different.
  EXPECT_TRUE(f.IsDifferent(CAudioFormat()));
}

TEST(FilterFormatListener, ReportsOnlyChanges) {
  // Records each format the listener reports.
  struct Counting : CFormatListener {
    std::vector<CAudioFormat> seen;
    QVfiltErr OnFormatChanged(uint32_t rate, uint32_t channels, int32_t type) override {
      seen.emplace_back(rate, channels, type);
      return QVFILT_OK;
    }
  } listener;
  EXPECT_FALSE(listener.HasFormat());
  // The first format is reported even when it equals the default.
  EXPECT_EQ(listener.SetFormat(CAudioFormat(44100, 2, 3)), QVFILT_OK);
  EXPECT_EQ(listener.SetFormat(CAudioFormat(44100, 2, 6)), QVFILT_OK);
  // Equal to the previous format, so not reported.
  EXPECT_EQ(listener.SetFormat(CAudioFormat(44100, 2, 6)), QVFILT_OK);
  EXPECT_EQ(listener.SetFormat(CAudioFormat(44100, 1, 6)), QVFILT_OK);
  // Three reports: the first format, the type change and the channel change.
  ASSERT_EQ(listener.seen.size(), 3u);
  EXPECT_EQ(listener.seen[2], CAudioFormat(44100, 1, 6));
  EXPECT_TRUE(listener.HasFormat());
}

}  // namespace
}  // namespace engine
