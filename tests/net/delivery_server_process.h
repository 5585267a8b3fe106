#pragma once
// The test delivery server (tests/support/delivery_server.py) as a process of a test: started
// with its scripts, its three ports read from its first line, killed at the end; and programs run
// to their end with their output lines and exit status.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/test_data_dir.h"

namespace nettest {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The system's interpreter when there is one: a version manager's wrapper costs a second a start.
inline std::string Python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }
inline std::string ServerScript() { return (fs::path(TAVORO_TEST_DATA) / ".." / "support" / "delivery_server.py").string(); }

// This process's own folder: a folder left by an earlier process with the same id is emptied
// first (the server's logs are appended to), and the folder goes when the process ends.
inline fs::path TempDir() {
  struct Folder {
    fs::path path = fs::temp_directory_path() / ("qvwire_tests_" + std::to_string(getpid()));
    Folder() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
      fs::create_directories(path);
    }
    ~Folder() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  };
  static const Folder folder;
  return folder.path;
}

struct RunResult {
  Lines lines;
  int status = -1;
};

// Runs a program to its end (each line within timeoutMs, else it is killed) and returns its output
// and exit status.
inline RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments, int timeoutMs = 20000) {
  testsupport::ChildProcess child(program, arguments);
  RunResult run;
  std::string line;
  while (child.ReadLine(line, timeoutMs)) run.lines.push_back(line);
  // A program that went silent without ending is ended, so that the run keeps its bound.
  if (child.TimedOut()) child.Kill();
  int status = child.Wait();
  run.status = testsupport::ExitCode(status);
  return run;
}

// The PCM frames of a WAV file (the bytes after the "data" header).
inline std::vector<uint8_t> WavData(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string marker = "data";
  auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
  if (at == bytes.end() || bytes.end() - at < 8) return {};
  return std::vector<uint8_t>(at + 8, bytes.end());
}

// The sample rate in a WAV file's format chunk; 0 without one.
inline uint32_t WavSampleRate(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string marker = "fmt ";
  auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
  if (bytes.end() - at < 16) return 0;
  return static_cast<uint32_t>(at[12] | at[13] << 8 | at[14] << 16) | static_cast<uint32_t>(at[15]) << 24;
}

// The delivery server with the given scripts; its three ports.
class DeliveryServer {
 public:
  explicit DeliveryServer(std::vector<std::string> scripts) {
    m_log = TempDir() / ("log_" + std::to_string(++s_count) + ".json");
    scripts.insert(scripts.begin(), {ServerScript(), "--lifetime", "60", "--log", m_log.string()});
    m_process = std::make_unique<testsupport::ChildProcess>(Python(), scripts);
    std::string line;
    if (m_process->ReadLine(line, 10000)) {
      std::istringstream words(line);
      std::string name;
      words >> name >> delivery >> name >> http >> name >> relay;
    }
  }
  // Whether the server ends (as --connections makes it) within timeoutMs; one that has not is
  // killed. Its log is whole afterwards.
  bool EndsWithin(int timeoutMs) const {
    if (!m_process) return false;
    m_process->ReadAllLines(timeoutMs);
    return !m_process->TimedOut();
  }
  // Lets the stalls of --stall-until-signal end.
  bool ReleaseStalls() const { return m_process && m_process->Pid() > 0 && kill(m_process->Pid(), SIGUSR1) == 0; }
  std::string Delivery() const { return std::to_string(delivery); }
  std::string Http() const { return std::to_string(http); }
  std::string Relay() const { return std::to_string(relay); }
  Lines Log() const {
    Lines lines;
    std::ifstream in(m_log);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  int delivery = 0, http = 0, relay = 0;

 private:
  static inline int s_count = 0;
  fs::path m_log;
  std::unique_ptr<testsupport::ChildProcess> m_process;
};

}  // namespace nettest
