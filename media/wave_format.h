#pragma once
// The 18-byte wave format record of WAV files ("fmt " chunk) and the little-endian helpers the
// WAV reader and writer share.
#include <cstdint>

namespace media {

struct WaveFormatRecord {
  uint16_t formatTag = 1;  // 1: PCM
  uint16_t channels = 2;
  uint32_t samplesPerSec = 44100;
  uint32_t avgBytesPerSec = 176400;
  uint16_t blockAlign = 4;
  uint16_t bitsPerSample = 16;
  uint16_t extraSize = 0;

  static constexpr uint32_t kSize = 18;
  // Fills the first `length` bytes (at most 18) from a "fmt " chunk; fields beyond keep theirs.
  void Read(const uint8_t* bytes, uint32_t length);
  void Write(uint8_t* out) const;
};

inline uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadLe32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
inline void WriteLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void WriteLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// floor(bytes × 1000 / bytesPerSecond); 0 when bytesPerSecond is 0.
uint32_t WaveBytesToMs(uint64_t bytes, uint32_t bytesPerSecond);

}  // namespace media
