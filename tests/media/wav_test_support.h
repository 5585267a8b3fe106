#pragma once
// Helpers of the WAV tests: building WAV files chunk by chunk (to damage them on purpose),
// reading the samples of a WAV file, comparing signals, and an owner that waits for a chain.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/file_fixtures.h"
#include "tests/engine/raw_pcm_player.h"

namespace wav_test {

inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A chunk: four-character id, the size it claims and the bytes it has (a pad byte is added
// after odd-sized bodies when pad is set).
struct Chunk {
  std::string id;
  uint32_t size;
  std::vector<uint8_t> body;
  bool pad = true;
};

inline std::vector<uint8_t> FmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t length = 16) {
  std::vector<uint8_t> body;
  Put16(body, tag);
  Put16(body, channels);
  Put32(body, rate);
  Put32(body, rate * channels * bits / 8);
  Put16(body, static_cast<uint16_t>(channels * bits / 8));
  Put16(body, bits);
  Put16(body, 0);
  body.resize(length);
  return body;
}

inline Chunk Fmt(uint16_t channels, uint32_t rate, uint16_t bits, size_t length = 16, uint16_t tag = 1) {
  std::vector<uint8_t> body = FmtBody(tag, channels, rate, bits, length);
  return {"fmt ", static_cast<uint32_t>(body.size()), body};
}

// The extensible record (tag 0xFFFE): the 18 bytes with extra size 22, valid bits, channel
// mask and the sub-format GUID, whose first two bytes are the tag of the samples.
inline Chunk ExtensibleFmt(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t subFormat) {
  std::vector<uint8_t> body = FmtBody(0xFFFE, channels, rate, bits, 18);
  body[16] = 22;
  Put16(body, bits);
  Put32(body, channels == 1 ? 0x4 : 0x3);
  Put16(body, subFormat);
  const uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  body.insert(body.end(), rest, rest + sizeof rest);
  return {"fmt ", static_cast<uint32_t>(body.size()), body};
}

inline Chunk Data(const std::vector<uint8_t>& samples) {
  return {"data", static_cast<uint32_t>(samples.size()), samples};
}

// "RIFF", the length the chunks take, "WAVE", the chunks.
inline std::vector<uint8_t> Riff(const std::vector<Chunk>& chunks) {
  std::vector<uint8_t> body;
  for (const Chunk& c : chunks) {
    body.insert(body.end(), c.id.begin(), c.id.end());
    Put32(body, c.size);
    body.insert(body.end(), c.body.begin(), c.body.end());
    if (c.pad && c.body.size() % 2 == 1) body.push_back(0);
  }
  std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
  Put32(file, static_cast<uint32_t>(body.size() + 4));
  file.insert(file.end(), {'W', 'A', 'V', 'E'});
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

inline std::vector<uint8_t> Ramp(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

// The samples of the "data" chunk of a well-formed 16-bit WAV file.
inline std::vector<int16_t> Samples16(const std::vector<uint8_t>& file) {
  size_t at = 12;
  while (at + 8 <= file.size()) {
    uint32_t size = file[at + 4] | (file[at + 5] << 8) | (file[at + 6] << 16) | (uint32_t{file[at + 7]} << 24);
    if (std::memcmp(&file[at], "data", 4) == 0) {
      size = static_cast<uint32_t>(std::min<size_t>(size, file.size() - at - 8));
      std::vector<int16_t> out(size / 2);
      std::memcpy(out.data(), &file[at + 8], out.size() * 2);
      return out;
    }
    at += 8 + size + (size & 1);
  }
  return {};
}

// Signal-to-noise ratio in dB of `test` against `reference`, over the samples both have,
// leaving out `edge` samples at each end (filter start-up and tail).
inline double SnrDb(const std::vector<int16_t>& test, const std::vector<int16_t>& reference, size_t edge) {
  const size_t n = std::min(test.size(), reference.size());
  double signal = 0.0, noise = 0.0;
  for (size_t i = edge; i + edge < n; ++i) {
    const double e = static_cast<double>(test[i]) - reference[i];
    signal += static_cast<double>(reference[i]) * reference[i];
    noise += e * e;
  }
  return noise == 0.0 ? 1000.0 : 10.0 * std::log10(signal / noise);
}

inline std::string DataPath(const std::string& name) { return std::string(TAVORO_TEST_DATA) + "/wav/" + name; }

}  // namespace wav_test
