#pragma once
// The wave format of 16-bit PCM, as the tests of wave streams and devices open them.
#include <cstdint>

#include "platform/wave_out.h"

namespace testsupport {

inline platform::WaveFormat Pcm16Format(uint16_t channels, uint32_t rate) {
  platform::WaveFormat format;
  format.channels = channels;
  format.samplesPerSec = rate;
  format.bitsPerSample = 16;
  format.blockAlign = static_cast<uint16_t>(channels * 2);
  format.avgBytesPerSec = rate * format.blockAlign;
  return format;
}

}  // namespace testsupport
