#pragma once
// CPU time of a child process and of its threads, read from /proc while it runs, and the spawning
// of that child: what the recording benchmarks measure burnlist by.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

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

// Starts words[0] with the arguments that follow, its standard output thrown away; -1 on failure.
inline pid_t Spawn(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  std::vector<std::string> copy = words;
  for (auto& word : copy) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (posix_spawn(&pid, copy[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace benchsupport

namespace benchsupport {

// Follows a log file another process appends to: each Poll hands over the lines completed since
// the last one; a line still being written waits for the next Poll.
class LogFollower {
 public:
  explicit LogFollower(std::string path) : m_path(std::move(path)) {}

  template <typename OnLine>
  void Poll(OnLine onLine) {
    if (!m_log.is_open()) m_log.open(m_path);
    std::string line;
    while (m_log.is_open() && std::getline(m_log, line)) {
      if (m_log.eof()) {
        m_pending += line;
        break;
      }
      onLine(m_pending + line);
      m_pending.clear();
    }
    if (m_log.is_open()) m_log.clear();
  }

 private:
  std::string m_path;
  std::ifstream m_log;
  std::string m_pending;
};

}  // namespace benchsupport
