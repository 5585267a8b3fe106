// Whole files as bytes, read and written, and the sample data of a WAV file, for tests that
// compare outputs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

// The file's bytes; empty when it cannot be read.
inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The file's bytes as a string; empty when it cannot be read.
inline std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes the bytes as the whole file, replacing one that is there.
inline void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Writes the text as the whole file, replacing one that is there.
inline void WriteFileText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The bytes of a RIFF WAVE file's "data" chunk, found by walking the chunks (a "data" inside
// another chunk's body is not taken); cut at the file's end. Empty without such a chunk.
inline std::vector<uint8_t> WavDataChunk(const std::vector<uint8_t>& wav) {
  for (size_t at = 12; at + 8 <= wav.size();) {
    const uint32_t size = wav[at + 4] | (wav[at + 5] << 8) | (wav[at + 6] << 16) | (uint32_t{wav[at + 7]} << 24);
    if (std::memcmp(&wav[at], "data", 4) == 0) {
      const size_t end = std::min<size_t>(wav.size(), at + 8 + size);
      return std::vector<uint8_t>(wav.begin() + static_cast<ptrdiff_t>(at + 8), wav.begin() + static_cast<ptrdiff_t>(end));
    }
    at += 8 + size + (size & 1);
  }
  return {};
}

inline std::vector<uint8_t> WavData(const std::string& path) { return WavDataChunk(ReadFileBytes(path)); }

}  // namespace testsupport
