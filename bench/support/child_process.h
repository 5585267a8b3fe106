#pragma once
// The programs a benchmark starts beside itself: spawned with their output thrown away or read
// line by line, waited for, and ended.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace benchsupport {

// The folder of this benchmark's program, with its separator: the programs it runs are built
// beside it.
inline std::string ProgramFolder() {
  char path[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string text(path, n > 0 ? static_cast<size_t>(n) : 0);
  return text.substr(0, text.rfind('/') + 1);
}

// Starts words[0] (looked up on PATH when it has no slash) with the arguments that follow, its
// standard output thrown away; -1 on failure.
inline pid_t Spawn(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  std::vector<std::string> copy = words;
  for (auto& word : copy) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (posix_spawnp(&pid, copy[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for the process to end: its exit code, -1 when it did not exit by itself or there is
// no such process.
inline int ExitCode(pid_t pid) {
  if (pid <= 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A started program whose standard output the benchmark reads.
struct ReadChild {
  pid_t pid = -1;
  int out = -1;
  std::string pending;  // read, not yet looked at
};

// Starts words[0] (looked up on PATH when it has no slash) with the arguments that follow and
// the environment entries before this process's own: standard input and error /dev/null,
// standard output to child.out. pid -1 on failure.
inline ReadChild SpawnReading(const std::vector<std::string>& words, const std::vector<std::string>& extraEnvironment) {
  ReadChild child;
  int fds[2];
  if (pipe(fds) != 0) return child;
  std::vector<std::string> copy = words;
  std::vector<char*> argv;
  for (auto& word : copy) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> entries = extraEnvironment;
  for (char** e = environ; *e; ++e) entries.push_back(*e);
  std::vector<char*> envp;
  for (auto& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  if (posix_spawnp(&child.pid, copy[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  child.out = fds[0];
  return child;
}

// Reads the child's lines until one starts with prefix (into line, when given); false at the end
// of its output or once boundMs have passed. The lines after the one found are kept for the next
// call.
inline bool WaitForLine(ReadChild& child, const std::string& prefix, int boundMs = 30000, std::string* line = nullptr) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  for (;;) {
    for (size_t newline; (newline = child.pending.find('\n')) != std::string::npos;) {
      const bool found = child.pending.compare(0, prefix.size(), prefix) == 0;
      if (found && line) *line = child.pending.substr(0, newline);
      child.pending.erase(0, newline + 1);
      if (found) return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd ready{child.out, POLLIN, 0};
    if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) return false;
    char buffer[4096];
    const ssize_t got = read(child.out, buffer, sizeof buffer);
    if (got <= 0) return false;
    child.pending.append(buffer, static_cast<size_t>(got));
  }
}

// Sends the signal when it is not 0, waits for the child and closes its output; the wait status,
// -1 without a child.
inline int EndChild(ReadChild& child, int signal = 0) {
  if (child.pid <= 0) return -1;
  if (signal != 0) kill(child.pid, signal);
  int status = 0;
  waitpid(child.pid, &status, 0);
  close(child.out);
  child.pid = -1;
  return status;
}

// The resident memory of a process in MB; 0 when it is gone.
inline double ResidentMb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

}  // namespace benchsupport
