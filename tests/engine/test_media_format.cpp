/*
 * Checks CMediaFormat and its arithmetic helpers. The effective sample rate follows a rule chosen
 * by the performance tradeoff of a CPlayerPrefs installed through the static UseSettings, and the
 * requested rate is kept beside it. Clear resets only the audio layout fields. MillisecondsToBytes
 * and MillisecondsToWideBytes turn a duration into whole sample frames of bytes, and MulDiv1000
 * scales by a thousandth without overflowing.
 */
#include "engine/media_format.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/player_prefs.h"

namespace engine {
namespace {

class MediaFormatRate : public ::testing::Test {
 protected:
  // UseSettings is static state shared by every CMediaFormat. Resetting it to null after each test
  // keeps later tests from seeing this fixture's m_prefs once the fixture is gone.
  void TearDown() override { CMediaFormat::UseSettings(nullptr); }
  CPlayerPrefs m_prefs;
};

TEST_F(MediaFormatRate, PerformanceTradeoffLimitsTheEffectiveRate) {
  struct Case {
    int tradeoff;
    uint32_t requested;
    uint32_t effective;
  };
  // With tradeoff 1, any request up to 22050, including 0, becomes 22050, and anything above
  // becomes 44100. For example, 22051 gives 44100. Tradeoffs 0 and 2 keep the requested rate.
  const Case cases[] = {
      {1, 8000, 22050}, {1, 22050, 22050}, {1, 22051, 44100}, {1, 48000, 44100}, {1, 0, 22050},
      {0, 48000, 48000}, {0, 8000, 8000},   {2, 11025, 11025},
  };
  CMediaFormat::UseSettings(&m_prefs);
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::Message() << test.tradeoff << " " << test.requested);
    m_prefs.SetPerformanceTradeoff(test.tradeoff);
    CMediaFormat format;
    format.SetSampleRate(test.requested);
    EXPECT_EQ(format.GetSampleRate(), test.effective);
    // Whatever the rule does, GetRequestedRate returns exactly the value passed to SetSampleRate.
    EXPECT_EQ(format.GetRequestedRate(), test.requested);
  }
}

TEST_F(MediaFormatRate, WithoutSettingsTheDefaultRuleApplies) {
  CMediaFormat format;
  format.SetSampleRate(32000);
  // With no settings installed, 32000 still becomes 44100, the same result tradeoff 1 gives for
  // rates above 22050.
  EXPECT_EQ(format.GetSampleRate(), 44100u);
}

TEST_F(MediaFormatRate, UseRequestedRateUndoesTheRule) {
  CMediaFormat::UseSettings(&m_prefs);
  CMediaFormat format;
  format.SetSampleRate(48000);
  ASSERT_EQ(format.GetSampleRate(), 44100u);
  // The default prefs limit 48000 to 44100. UseRequestedRate restores the 48000 that SetSampleRate
  // kept.
  format.UseRequestedRate();
  EXPECT_EQ(format.GetSampleRate(), 48000u);
}

TEST(MediaFormat, ClearZeroesOnlyTheAudioFormatPart) {
  CMediaFormat format;
  // A fresh format must compare equal to another fresh one, or the final comparison would prove
  // nothing.
  EXPECT_EQ(format, CMediaFormat());
  format.SetEffectiveRate(44100);
  format.SetChannels(2);
  format.SetBytesPerSample(2);
  format.SetEncodedSampleRate(48000);
  format.SetCodecType(kCodecMp3);
  format.SetEntryFlag(2);
  format.SetBitrate(128);
  format.SetSongFileValue(7);
  format.SetSongKind(kSongKindEntire);
  format.SetAuxValue(1);
  format.SetExportFlag(2);
  format.Clear();
  CMediaFormat expected;
  expected.SetCodecType(kCodecMp3);
  expected.SetEntryFlag(2);
  expected.SetBitrate(128);
  expected.SetSongFileValue(7);
  expected.SetSongKind(kSongKindEntire);
  expected.SetAuxValue(1);
  expected.SetExportFlag(2);
  // After Clear, the rate, channels, bytes per sample and encoded rate are back at their defaults.
  // Codec, entry flag, bitrate, song-file value, kind, aux value and export flag survive.
  EXPECT_EQ(format, expected);
}

TEST(MediaFormat, MillisecondsToBytes) {
  struct Case {
    uint32_t ms, bytesPerSample, rate, channels;
    uint32_t bytes;
    uint64_t wideBytes = bytes;  // without the 32-bit cut
  };
  // For example, 125 ms at 44100 gives 5512.5 sample frames; 5512 whole frames × 2 channels × 2
  // bytes = 22048. When the count does not fit in 32 bits, the narrow result is the largest
  // multiple of the frame size that does: 4294967292 for 4-byte frames and 4294967040 for
  // 1020-byte frames. A zero sample size or channel count gives 0.
  const Case cases[] = {
      {125, 2, 44100, 2, 22048},                    // 22050 cut down to whole frames
      {3600000, 2, 48000, 2, 691200000},            // one hour, exact
      {1, 2, 44100, 2, 176},                        // 176.4
      {0, 2, 44100, 2, 0},
      {1000, 1, 22050, 1, 22050},
      {999, 1, 8000, 1, 7992},
      {4294967295u, 2, 44100, 2, 4294967292u, 757632230836ull},  // does not fit in 32 bits
      {22369621, 2, 48000, 2, 4294967232u},         // just below the 32-bit limit
      {24360000, 2, 44100, 2, 4294967292u, 4297104000ull},       // 6 h 46 min of CD audio
      {4294967295u, 4, 4294967295u, 255, 4294967040u, 18446744073709551360ull},  // 128-bit product
      {1000, 0, 44100, 2, 0},
      {1000, 2, 44100, 0, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::Message() << test.ms << " ms " << test.rate);
    EXPECT_EQ(MillisecondsToBytes(test.ms, test.bytesPerSample, test.rate, test.channels), test.bytes);
    // wideBytes defaults to bytes, so the wide form is checked against an explicit value only
    // where the narrow one was cut.
    EXPECT_EQ(MillisecondsToWideBytes(test.ms, test.bytesPerSample, test.rate, test.channels), test.wideBytes);
  }
}

TEST(MediaFormat, MulDiv1000IsExactWithoutOverflow) {
  struct Case {
    uint32_t a, b, result;
  };
  // The result is a × b / 1000 rounded down, so 999 × 1 gives 0. The product is formed wide enough
  // that 4294967295 × 1000 comes back exact, and a quotient above 32 bits saturates at 4294967295.
  const Case cases[] = {
      {0, 12345, 0},
      {999, 1, 0},
      {1000, 1, 1},
      {4294967295u, 1000, 4294967295u},
      {4294967295u, 999, 4290672327u},    // 4294967295 × 999 / 1000 = 4290672327.705
      {3600000, 176400, 635040000},       // an hour of CD audio in bytes
      {4294967295u, 4294967295u, 4294967295u},  // does not fit
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::Message() << test.a << " x " << test.b);
    EXPECT_EQ(MulDiv1000(test.a, test.b), test.result);
  }
}

}  // namespace
}  // namespace engine
