/*
 * Converts the 18-byte wave format record to and from little-endian bytes, and turns byte counts
 * into milliseconds.
 */
#include "media/wave_format.h"

#include <algorithm>
#include <cstdint>

namespace media {

void WaveFormatRecord::Read(const uint8_t* bytes, uint32_t length) {
  uint8_t record[kSize];
  // The current fields are serialized first, so a chunk shorter than 18 bytes overwrites only its
  // own part.
  Write(record);
  std::copy(bytes, bytes + std::min(length, kSize), record);
  formatTag = ReadLe16(record);
  channels = ReadLe16(record + 2);
  samplesPerSec = ReadLe32(record + 4);
  avgBytesPerSec = ReadLe32(record + 8);
  blockAlign = ReadLe16(record + 12);
  bitsPerSample = ReadLe16(record + 14);
  extraSize = ReadLe16(record + 16);
}

void WaveFormatRecord::Write(uint8_t* out) const {
  WriteLe16(out, formatTag);
  WriteLe16(out + 2, channels);
  WriteLe32(out + 4, samplesPerSec);
  WriteLe32(out + 8, avgBytesPerSec);
  WriteLe16(out + 12, blockAlign);
  WriteLe16(out + 14, bitsPerSample);
  WriteLe16(out + 16, extraSize);
}

uint32_t WaveBytesToMs(uint64_t bytes, uint32_t bytesPerSecond) {
  if (bytesPerSecond == 0) return 0;
  // The product is computed in 64 bits and capped: 352800 bytes at 176400 bytes per second gives
  // 2000 ms.
  return static_cast<uint32_t>(std::min<uint64_t>(bytes * 1000 / bytesPerSecond, UINT32_MAX));
}

}  // namespace media
