#pragma once
// CPU time of a child process and of its threads, read from /proc while it runs: what the
// recording benchmarks measure burnlist by.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace benchsupport {

// CPU seconds from a /proc stat file (fields 14 and 15, in clock ticks): a process's, with its
// ended threads, or one thread's.
inline double StatCpu(const std::string& statPath) {
  std::ifstream in(statPath);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i >= 14) ticks += std::atof(field.c_str());
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

inline double ProcessCpu(pid_t pid) { return StatCpu("/proc/" + std::to_string(pid) + "/stat"); }

// The process's first thread: the one its main runs on, the user-interface thread of the player's code.
inline double MainThreadCpu(pid_t pid) {
  const std::string id = std::to_string(pid);
  return StatCpu("/proc/" + id + "/task/" + id + "/stat");
}

// CPU seconds of the thread of the process named name (its comm); 0 when there is none.
inline double NamedThreadCpu(pid_t pid, const std::string& name) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    std::getline(comm, line);
    if (line == name) return StatCpu(task.path() / "stat");
  }
  return 0;
}

}  // namespace benchsupport
