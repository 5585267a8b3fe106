#include "media/mpeg_audio_header.h"

namespace media {

namespace {

// ISO/IEC 11172-3 2.4.2.3 and ISO/IEC 13818-3 2.4.2.3, bitrate_index: kbit/s for indexes 1 to
// 14; index 0 (free format) stands for the highest rate of the row.
constexpr int kBitRates[2][3][15] = {
    {// MPEG-1, layers I, II, III
     {448, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {384, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {320, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
    {// MPEG-2 and MPEG-2.5, layers I, II, III
     {256, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {160, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {160, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
};

// ISO/IEC 11172-3 2.4.2.3 and ISO/IEC 13818-3 2.4.2.3, sampling_frequency, in Hz; MPEG-2.5
// halves the MPEG-2 rates.
constexpr int kSampleRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

// The length of a frame of h's layer and sample rate at bitRate: slots of 4 bytes in layer I.
int MpegFrameLengthAt(const CMpegHeader& h, int bitRate, bool padding) {
  if (h.sampleRate == 0 || h.layer < 1 || h.layer > 3) return 0;
  if (h.layer == 1) return (12 * bitRate / h.sampleRate + (padding ? 1 : 0)) * 4;
  return h.SamplesPerFrame() / 8 * bitRate / h.sampleRate + (padding ? 1 : 0);
}

}  // namespace

bool CMpegHeader::Parse(const uint8_t b[4]) {
  if (b[0] != 0xFF) return false;
  const int versionBits = (b[1] >> 3) & 3;
  const int layerBits = (b[1] >> 1) & 3;
  const int bitRateIndex = b[2] >> 4;
  const int rateIndex = (b[2] >> 2) & 3;
  const int emphasisBits = b[3] & 3;
  if (versionBits == 1 || layerBits == 0 || bitRateIndex == 15 || rateIndex == 3 || emphasisBits == 2) return false;
  version = versionBits == 3 ? kMpegVersion1 : versionBits == 2 ? kMpegVersion2 : kMpegVersion25;
  layer = 4 - layerBits;
  isProtected = (b[1] & 1) == 0;
  hasBitRateIndex = bitRateIndex != 0;
  bitRate = kBitRates[version == kMpegVersion1 ? 0 : 1][layer - 1][bitRateIndex] * 1000;
  sampleRate = kSampleRates[version - 1][rateIndex];
  padding = (b[2] & 2) != 0;
  privateBit = (b[2] & 1) != 0;
  mode = b[3] >> 6;
  channels = mode == 3 ? 1 : 2;
  modeExtension = (b[3] >> 4) & 3;
  copyright = (b[3] & 8) != 0;
  original = (b[3] & 4) != 0;
  emphasis = emphasisBits;
  return true;
}

int CMpegHeader::SamplesPerFrame() const {
  if (layer == 1) return 384;
  if (layer == 2 || version == kMpegVersion1) return 1152;
  return 576;
}

int CMpegHeader::FrameLength() const { return hasBitRateIndex ? MpegFrameLengthAt(*this, bitRate, padding) : 0; }

int CMpegHeader::ShortestFrameLength() const {
  if (version < kMpegVersion1 || version > kMpegVersion25 || layer < 1 || layer > 3) return 0;
  return MpegFrameLengthAt(*this, kBitRates[version == kMpegVersion1 ? 0 : 1][layer - 1][1] * 1000, false);
}

}  // namespace media
