#pragma once
// A WAV file built by hand for tests: a 16-byte "fmt " chunk with the format tag, channels, rate
// and bits given (byte rate and block align as they follow), and a "data" chunk of the bytes given.
#include <cstdint>
#include <vector>

#include "support/le_bytes.h"
#include "support/signal_measure.h"

namespace testsupport {

inline std::vector<uint8_t> WavFileBytes(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                         const std::vector<uint8_t>& data) {
  const uint32_t blockAlign = channels * (bits / 8u);
  std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
  PutLe32(file, static_cast<uint32_t>(36 + data.size()));
  file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe32(file, 16);
  PutLe16(file, tag), PutLe16(file, channels), PutLe32(file, rate), PutLe32(file, rate * blockAlign);
  PutLe16(file, blockAlign), PutLe16(file, bits);
  file.insert(file.end(), {'d', 'a', 't', 'a'});
  PutLe32(file, static_cast<uint32_t>(data.size()));
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

// 16-bit samples as the bytes of a "data" chunk.
inline std::vector<uint8_t> Le16Bytes(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes;
  for (int16_t sample : samples) PutLe16(bytes, static_cast<uint16_t>(sample));
  return bytes;
}

// One second of 16-bit stereo at 44100 Hz: sines of 440 Hz on the left and 660 Hz on the right,
// at half of full scale. Its samples hold bytes that look like MP3 frame headers and bit patterns
// that look like free-format ones, at no steady distance: the WAV file a user may have named .mp3.
inline std::vector<uint8_t> SineWavFileBytes() {
  const std::vector<int16_t> left = engine::MakeSine<int16_t>(44100, 1, 44100, 440, 16383.5);
  const std::vector<int16_t> right = engine::MakeSine<int16_t>(44100, 1, 44100, 660, 16383.5);
  std::vector<int16_t> both;
  for (size_t i = 0; i < left.size(); ++i) both.push_back(left[i]), both.push_back(right[i]);
  return WavFileBytes(1, 2, 44100, 16, Le16Bytes(both));
}

}  // namespace testsupport
