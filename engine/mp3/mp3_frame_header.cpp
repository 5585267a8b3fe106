/*
 * Unpacks a 32-bit frame header field by field. It accepts the header only as layer III with a
 * nonzero, non-reserved bit-rate index, a known sample rate and a known version. From it, it
 * derives the version index, channels, rate, frame length and duration.
 */
#include "engine/mp3/mp3_frame_header.h"

#include "engine/mp3/mp3_tables.h"

namespace engine::mp3 {

bool CMp3FrameHeader::Parse(uint32_t word) {
  syncWord = word >> 21;
  versionBits = (word >> 19) & 3;
  // Layer bits 01 give layer 3.
  layer = 4 - ((word >> 17) & 3);
  crcPresent = ((word >> 16) & 1) == 0;
  bitRateIndex = (word >> 12) & 15;
  sampleRateIndex = (word >> 10) & 3;
  padding = (word >> 9) & 1;
  privateBit = (word >> 8) & 1;
  mode = (word >> 6) & 3;
  modeExtension = (word >> 4) & 3;
  copyright = (word >> 3) & 1;
  original = (word >> 2) & 1;
  emphasis = word & 3;

  valid = syncWord == 0x7FF && layer == 3 && bitRateIndex != 0 && bitRateIndex != 15 &&
          sampleRateIndex != 3 && versionBits != 1;
  if (!valid) return false;

  // Bits 3, 2 and 0 give MPEG-1, MPEG-2 and MPEG-2.5; 1 is rejected above.
  versionIndex = versionBits == 3 ? 0 : versionBits == 2 ? 1 : 2;
  channels = mode == 3 ? 1 : 2;
  sampleRate = kSampleRates[versionIndex][sampleRateIndex];
  bitRate = kBitRatesKbps[versionIndex == 0 ? 0 : 1][bitRateIndex] * 1000;
  uint32_t n = SamplesPerFrame();
  // 128 kbps at 44100 Hz: 1152 × 16000 / 44100 = 417 bytes, 3336 bits.
  frameLengthBits = 8 * (n * (bitRate / 8) / sampleRate + padding);
  frameDurationMs = static_cast<float>(n) * 1000.0f / static_cast<float>(sampleRate);
  return true;
}

}  // namespace engine::mp3
