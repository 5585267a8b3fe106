#pragma once
// CD-format WAV files (44.1 kHz, 16-bit stereo) of a given length for the recording benchmarks.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace benchsupport {

// A slow ramp, so no two blocks are alike; false when the file cannot be written.
inline bool WriteCdWav(const std::string& path, int seconds) {
  constexpr uint32_t kSampleRate = 44100;
  constexpr uint32_t kFrameBytes = 4;
  const uint32_t bytes = static_cast<uint32_t>(seconds) * kSampleRate * kFrameBytes;
  std::ofstream out(path, std::ios::binary);
  auto le32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i))); };
  out << "RIFF";
  le32(36 + bytes);
  out << "WAVEfmt ";
  le32(16);
  out.write("\x01\x00\x02\x00", 4);
  le32(kSampleRate);
  le32(kSampleRate * kFrameBytes);
  out.write("\x04\x00\x10\x00", 4);
  out << "data";
  le32(bytes);
  std::vector<char> block(1 << 16);
  for (uint32_t done = 0; done < bytes;) {
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((done + i) >> 10);
    const uint32_t n = std::min<uint32_t>(bytes - done, static_cast<uint32_t>(block.size()));
    out.write(block.data(), n);
    done += n;
  }
  return static_cast<bool>(out);
}

}  // namespace benchsupport
