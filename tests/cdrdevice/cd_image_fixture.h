#pragma once
// CD-image WAV files for cdrburn, and what the simulated recorders leave in their folders.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace dravtest {

inline constexpr size_t kBlock = 2352;
inline constexpr size_t kChunk = 58800;

// Sample bytes that differ from block to block and from byte to byte.
inline std::vector<uint8_t> Samples(size_t bytes, uint32_t seed) {
  std::vector<uint8_t> data(bytes);
  uint32_t state = seed * 2654435761u + 1;
  for (auto& byte : data) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<uint8_t>(state >> 16);
  }
  return data;
}

// A RIFF WAVE file of 44,100 Hz, 16-bit stereo PCM (or the format given) holding data.
inline void WriteWav(const std::string& path, const std::vector<uint8_t>& data, uint32_t rate = 44100,
                     uint16_t channels = 2, uint16_t bits = 16) {
  auto le = [](std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
  };
  std::string header = "RIFF";
  le(header, static_cast<uint32_t>(36 + data.size()), 4);
  header += "WAVEfmt ";
  le(header, 16, 4);
  le(header, 1, 2);
  le(header, channels, 2);
  le(header, rate, 4);
  le(header, rate * channels * bits / 8, 4);
  le(header, channels * bits / 8, 2);
  le(header, bits, 2);
  header += "data";
  le(header, static_cast<uint32_t>(data.size()), 4);
  std::ofstream out(path, std::ios::binary);
  out << header;
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The data zero-padded to whole blocks: what a track file holds.
inline std::string Padded(const std::vector<uint8_t>& data) {
  std::string bytes(data.begin(), data.end());
  bytes.resize((data.size() + kBlock - 1) / kBlock * kBlock, '\0');
  return bytes;
}

// The names of the files in a folder, sorted.
inline std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A test's name from a model's: its letters and digits.
inline std::string ModelTestName(std::string model) {
  model.erase(std::remove_if(model.begin(), model.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }),
              model.end());
  return model;
}

}  // namespace dravtest
