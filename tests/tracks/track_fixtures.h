#pragma once
// Track files for the tests, written by trackgen into a folder of their own.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace tracktest {

inline std::string Data(const std::string& name) { return std::string(TAVORO_TEST_DATA) + "/" + name; }

class Folder {
 public:
  explicit Folder(const std::string& name)
      : m_path(std::filesystem::temp_directory_path() / ("tavoro_tracks_" + name + "_" + std::to_string(getpid()))) {
    std::filesystem::create_directories(m_path);
  }
  ~Folder() { std::filesystem::remove_all(m_path); }
  std::string File(const std::string& name) const { return (m_path / name).string(); }

 private:
  std::filesystem::path m_path;
};

// Runs trackgen with the arguments (shell words) and the output path; its exit status.
inline int Trackgen(const std::string& arguments, const std::string& output) {
  const std::string command = std::string(TRACKGEN_PATH) + " " + arguments + " '" + output + "'";
  const int status = std::system(command.c_str());
  return testsupport::ExitCode(status);
}

inline uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}
inline uint16_t Be16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] << 8 | b[at + 1]); }

}  // namespace tracktest
