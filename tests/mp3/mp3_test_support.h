#pragma once
// Helpers of the MP3 decoder tests: fixture files and whole-stream decoding.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/mp3/mp3_decoder.h"

namespace mp3_test {

inline std::string DataPath(const std::string& name) {
  const char* env = std::getenv("TAVORO_TEST_DATA");
  return std::string(env ? env : TAVORO_TEST_DATA) + "/mp3/" + name;
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fixture under the MP3 folder of the fixtures.
inline std::vector<uint8_t> Fixture(const char* name) { return ReadFile(DataPath(name)); }

// The full-accuracy bound of ISO/IEC 11172-4 for 16-bit output, relative to full scale: RMS error
// below 2^-15/sqrt(12) and no sample more than 2^-14 away.
constexpr double kMaxRms = 2.0e-5;
constexpr double kMaxAbs = 1.0 / 16384;

struct DecodeResult {
  std::vector<int16_t> pcm;  // interleaved
  unsigned channels = 0;
  unsigned sampleRate = 0;
  std::vector<engine::mp3::Mp3Ssc> statuses;  // of every frame call but a final end of input
};

// Feeds the bytes to a decoder and collects the output of every succeeded frame call,
// keeping the output of frames marked 0x41010001 only when keepResynced is set.
inline DecodeResult DecodeAll(const std::vector<uint8_t>& bytes, bool keepResynced = true) {
  using namespace engine::mp3;
  CMp3MemoryInputStream input(bytes.data(), bytes.size());
  CMp3Decoder decoder;
  decoder.SetInputStream(&input);
  DecodeResult result;
  int16_t frame[CMp3Decoder::kMaxFrameBytes / 2];
  for (int calls = 0; calls < 100000; ++calls) {
    size_t got = 0;
    Mp3Ssc status = decoder.DecodeFrame(frame, sizeof(frame), &got);
    if (status == kSscSyncEof || status == kSscSyncLost) {
      if (status == kSscSyncLost) result.statuses.push_back(status);
      break;
    }
    result.statuses.push_back(status);
    if (status == kSscCrcError && !keepResynced) continue;
    if (Mp3SscSucceeded(status)) {
      result.pcm.insert(result.pcm.end(), frame, frame + got / 2);
      result.channels = decoder.Channels();
      result.sampleRate = decoder.SampleRate();
    }
  }
  return result;
}

}  // namespace mp3_test
