// Frame headers of every version and layer against the bit-rate and sample-rate tables of
// ISO/IEC 11172-3 and 13818-3, free format, the refused reserved values and frame lengths.
#include <gtest/gtest.h>

#include <algorithm>

#include "media/mpeg_audio_header.h"

namespace {

using media::CMpegHeader;

struct HeaderCase {
  uint8_t bytes[4];
  int version, layer, bitRate, sampleRate, channels;
  bool hasIndex, isProtected, padding;
  int frameLength;
};

TEST(MpegHeader, FieldsOfEachVersionAndLayer) {
  const HeaderCase cases[] = {
      // MPEG-1 layer III 128 kbit/s 44100 Hz joint stereo, no CRC.
      {{0xFF, 0xFB, 0x90, 0x40}, 1, 3, 128000, 44100, 2, true, false, false, 417},
      // The same, padded: one byte more.
      {{0xFF, 0xFB, 0x92, 0x40}, 1, 3, 128000, 44100, 2, true, false, true, 418},
      // MPEG-1 layer III 320 kbit/s 48000 Hz single channel with CRC.
      {{0xFF, 0xFA, 0xE4, 0xC0}, 1, 3, 320000, 48000, 1, true, true, false, 960},
      // MPEG-1 layer II 384 kbit/s 32000 Hz.
      {{0xFF, 0xFD, 0xE8, 0x00}, 1, 2, 384000, 32000, 2, true, false, false, 1728},
      // MPEG-1 layer I 448 kbit/s 44100 Hz: slots of 4 bytes.
      {{0xFF, 0xFF, 0xE0, 0x00}, 1, 1, 448000, 44100, 2, true, false, false, 484},
      // MPEG-2 layer III 64 kbit/s 22050 Hz mono: 72 × rate.
      {{0xFF, 0xF3, 0x80, 0xC0}, 2, 3, 64000, 22050, 1, true, false, false, 208},
      // MPEG-2 layer I 256 kbit/s 16000 Hz.
      {{0xFF, 0xF7, 0xE8, 0x00}, 2, 1, 256000, 16000, 2, true, false, false, 768},
      // MPEG-2.5 layer III 8 kbit/s 8000 Hz.
      {{0xFF, 0xE3, 0x18, 0x00}, 3, 3, 8000, 8000, 2, true, false, false, 72},
      // MPEG-2.5 layer III 160 kbit/s 12000 Hz.
      {{0xFF, 0xE3, 0xE4, 0x00}, 3, 3, 160000, 12000, 2, true, false, false, 960},
      // Free format: the highest rate of the row and no length.
      {{0xFF, 0xFB, 0x00, 0x00}, 1, 3, 320000, 44100, 2, false, false, false, 0},
      {{0xFF, 0xF3, 0x00, 0x00}, 2, 3, 160000, 22050, 2, false, false, false, 0},
      {{0xFF, 0xE3, 0x00, 0x00}, 3, 3, 160000, 11025, 2, false, false, false, 0},
      {{0xFF, 0xFF, 0x00, 0x00}, 1, 1, 448000, 44100, 2, false, false, false, 0},
      {{0xFF, 0xFD, 0x00, 0x00}, 1, 2, 384000, 44100, 2, false, false, false, 0},
      {{0xFF, 0xF7, 0x00, 0x00}, 2, 1, 256000, 22050, 2, false, false, false, 0},
      {{0xFF, 0xF5, 0x00, 0x00}, 2, 2, 160000, 22050, 2, false, false, false, 0},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.bytes[1]} << " " << int{c.bytes[2]} << " " << int{c.bytes[3]});
    CMpegHeader h;
    ASSERT_TRUE(h.Parse(c.bytes));
    EXPECT_EQ(h.version, c.version);
    EXPECT_EQ(h.layer, c.layer);
    EXPECT_EQ(h.bitRate, c.bitRate);
    EXPECT_EQ(h.sampleRate, c.sampleRate);
    EXPECT_EQ(h.channels, c.channels);
    EXPECT_EQ(h.hasBitRateIndex, c.hasIndex);
    EXPECT_EQ(h.isProtected, c.isProtected);
    EXPECT_EQ(h.padding, c.padding);
    EXPECT_EQ(h.FrameLength(), c.frameLength);
  }
}

TEST(MpegHeader, ReservedValuesAreRefused) {
  const uint8_t refused[][4] = {
      {0xFE, 0xFB, 0x90, 0x40},  // first byte not 0xFF
      {0xFF, 0xEB, 0x90, 0x40},  // version bits 01
      {0xFF, 0xF9, 0x90, 0x40},  // layer bits 00
      {0xFF, 0xFB, 0xF0, 0x40},  // bit-rate index 15
      {0xFF, 0xFB, 0x9C, 0x40},  // sample-rate index 3
      {0xFF, 0xFB, 0x90, 0x42},  // emphasis 2
  };
  for (const auto& bytes : refused) {
    CMpegHeader h;
    EXPECT_FALSE(h.Parse(bytes)) << std::hex << int{bytes[0]} << " " << int{bytes[1]} << " " << int{bytes[2]} << " "
                                 << int{bytes[3]};
  }
  // Emphasis 1 and 3 are accepted.
  const uint8_t emphasis1[4] = {0xFF, 0xFB, 0x90, 0x41}, emphasis3[4] = {0xFF, 0xFB, 0x90, 0x43};
  CMpegHeader h;
  EXPECT_TRUE(h.Parse(emphasis1));
  EXPECT_TRUE(h.Parse(emphasis3));
  EXPECT_EQ(h.emphasis, 3);
}

// The lengths the MP3 file scanner's search relies on: no frame of a stream it takes (layers II
// and III, MPEG-2.5 with layer III alone) is longer than kLongestMpegFrame, and none shorter than
// its row's lowest rate gives.
TEST(MpegHeader, LongestAndShortestFrames) {
  int longest = 0;
  for (int second = 0xE0; second <= 0xFF; ++second) {
    for (int third = 0; third <= 0xFF; ++third) {
      const uint8_t bytes[4] = {0xFF, static_cast<uint8_t>(second), static_cast<uint8_t>(third), 0};
      CMpegHeader h;
      if (!h.Parse(bytes) || h.layer == 1 || (h.version == media::kMpegVersion25 && h.layer != 3)) continue;
      longest = std::max(longest, h.FrameLength());
      if (h.hasBitRateIndex) {
        EXPECT_GE(h.FrameLength(), h.ShortestFrameLength());
      }
    }
  }
  EXPECT_EQ(longest, media::kLongestMpegFrame);
  const struct {
    uint8_t bytes[4];
    int shortest;
  } cases[] = {
      {{0xFF, 0xFB, 0x00, 0x00}, 104},  // MPEG-1 layer III, 32 kbit/s at 44100 Hz
      {{0xFF, 0xF3, 0x04, 0x00}, 24},   // MPEG-2 layer III, 8 kbit/s at 24000 Hz
      {{0xFF, 0xE3, 0x08, 0x00}, 72},   // MPEG-2.5 layer III, 8 kbit/s at 8000 Hz
      {{0xFF, 0xFD, 0x08, 0x00}, 144},  // MPEG-1 layer II, 32 kbit/s at 32000 Hz
  };
  for (const auto& c : cases) {
    CMpegHeader h;
    ASSERT_TRUE(h.Parse(c.bytes));
    EXPECT_EQ(h.ShortestFrameLength(), c.shortest);
  }
}

}  // namespace
