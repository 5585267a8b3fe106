#pragma once
// Files for the entry tests: tracks written by trackgen, WAV files copied from the fixtures, and
// the facts the tests expect, read from the files' own bytes.
#include <cstdint>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/child_process.h"
#include "support/file_bytes.h"

namespace entrytest {

inline std::string Data(const std::string& name) { return std::string(TAVORO_TEST_DATA) + "/" + name; }

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Runs trackgen with the arguments (shell words) and the output path; true when it succeeded.
inline bool Trackgen(const std::string& arguments, const std::string& output) {
  const std::string command = std::string(TRACKGEN_PATH) + " " + arguments + " '" + output + "' 2>/dev/null";
  const int status = std::system(command.c_str());
  return testsupport::ExitCode(status) == 0;
}

inline uint32_t Le32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

// Milliseconds of a plain WAV file (a "fmt " chunk, then "data"), from its header alone.
inline int64_t WavDurationMs(const std::string& path) {
  const std::string b = testsupport::ReadFileText(path);
  uint32_t byteRate = 0;
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const uint32_t size = Le32(b, at + 4);
    if (id == "fmt ") byteRate = Le32(b, at + 16);
    if (id == "data") return byteRate ? int64_t{size} * 1000 / byteRate : -1;
    at += 8 + size + (size & 1);
  }
  return -1;
}

// Whole seconds of an MP3 fixture's decoded length, in ms, from the reference decoder's sample
// count in mp3file/lengths.txt ("name samples rate channels").
inline int64_t Mp3DurationMs(const std::string& name) {
  std::ifstream in(Data("mp3file/lengths.txt"));
  std::string fixture;
  int64_t samples = 0, rate = 0, channels = 0;
  while (in >> fixture >> samples >> rate >> channels) {
    if (fixture == name && rate > 0) return samples / rate * 1000;
  }
  return -1;
}

}  // namespace entrytest
