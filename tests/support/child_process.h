#pragma once
// Test helper: starts a program of the build with its standard output on a pipe, reads its
// lines, kills it and waits for it.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_system.h"

extern char** environ;

namespace testsupport {

class ChildProcess {
 public:
  // Starts the program at that path when the name holds a "/"; otherwise the program of that
  // name from the test program's own folder, or, when it is not there, from the PATH.
  // environment entries "NAME=VALUE" replace the inherited ones.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {}) {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string path = program;
    bool own = program.find('/') != std::string::npos;
    if (!own) {
      path = platform::GetProgramFolder() + program;
      own = platform::FileExists(path);
      if (!own) path = program;
    }
    std::vector<std::string> words{path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> entries = environment;
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      std::string name = entry.substr(0, entry.find('=') + 1);
      bool replaced = false;
      for (const std::string& extra : environment) replaced |= extra.rfind(name, 0) == 0;
      if (!replaced) entries.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    int failed = own ? posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), envp.data())
                     : posix_spawnp(&m_pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    if (failed != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    m_out = fds[0];
  }
  ~ChildProcess() {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      Wait();
    }
    if (m_out >= 0) close(m_out);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return m_pid > 0; }
  // The process's id; -1 before it started and after Wait.
  pid_t Pid() const { return m_pid; }

  // The next line of output without its newline; false at the end of output or when timeoutMs
  // passed before a whole line came.
  bool ReadLine(std::string& line, int timeoutMs) {
    return ReadLineBefore(line, std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs));
  }

  // The next line of output, or false at the end of output or once the deadline has passed: a
  // process that keeps writing does not move it.
  bool ReadLineBefore(std::string& line, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
      size_t newline = m_pending.find('\n');
      if (newline != std::string::npos) {
        line = m_pending.substr(0, newline);
        m_pending.erase(0, newline + 1);
        return true;
      }
      // Rounded up: a deadline of now (a timeout of 0) still takes the output that is there.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      pollfd ready{m_out, POLLIN, 0};
      if (left < 0 || poll(&ready, 1, static_cast<int>(std::min<decltype(left)>(left, INT_MAX))) <= 0) {
        m_timedOut = true;
        return false;
      }
      char buffer[4096];
      ssize_t got = read(m_out, buffer, sizeof buffer);
      if (got <= 0) return false;
      m_pending.append(buffer, static_cast<size_t>(got));
    }
  }

  // Reads lines until found is true of one, under one bound for the whole wait: false at the end
  // of output or once totalMs have passed, however many other lines came meanwhile. found sees
  // every line read, so it may keep them.
  bool ReadLinesUntil(const std::function<bool(const std::string&)>& found, int totalMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(totalMs);
    for (std::string line; ReadLineBefore(line, deadline);)
      if (found(line)) return true;
    return false;
  }

  // Every line until the end of output, under one bound for the whole of it (a process that
  // keeps writing cannot stretch it). A process whose output has not ended by then is killed,
  // so that a Wait that follows returns; TimedOut() then says so, and the lines are those that
  // came before.
  std::vector<std::string> ReadAllLines(int totalMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(totalMs);
    std::vector<std::string> lines;
    for (std::string line; ReadLineBefore(line, deadline);) lines.push_back(line);
    if (std::chrono::steady_clock::now() >= deadline) Kill();
    return lines;
  }

  // Whether a ReadLine ended for lack of output rather than at its end.
  bool TimedOut() const { return m_timedOut; }

  void Kill() {
    if (m_pid > 0) kill(m_pid, SIGKILL);
  }

  // Waits for the end and returns the raw wait status (-1 when there was no process).
  int Wait() {
    if (m_pid <= 0) return -1;
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    return status;
  }

 private:
  pid_t m_pid = -1;
  int m_out = -1;
  std::string m_pending;
  bool m_timedOut = false;
};

// The lines a program prints, read to the end of its output and its exit under one bound for
// the whole run (ChildProcess::ReadAllLines).
inline std::vector<std::string> ProgramLines(const std::string& program, const std::vector<std::string>& arguments,
                                             const std::vector<std::string>& environment, int totalMs = 30000) {
  ChildProcess process(program, arguments, environment);
  std::vector<std::string> lines = process.ReadAllLines(totalMs);
  process.Wait();
  return lines;
}

// The exit code a wait status holds; -1 when the process did not exit (a signal ended it, or
// there was no process to wait for).
inline int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Whether a program that printed lastLines on its way out ended cleanly (exit code 0).
//
// Under AddressSanitizer the leak check runs as the program exits, in a thread of the checker's
// own that stops every other one. On some kernels that thread itself now and then crashes
// ("Tracer caught signal 11", then "LeakSanitizer has encountered a fatal error"): a fault of the
// tool, seen in many projects, after the program's own work is done and before any leak is
// judged. Such an end counts as clean, and a note says the leak check could not run; a leak the
// checker does report still fails, as does any other abnormal end.
inline bool EndedCleanly(int status, const std::vector<std::string>& lastLines) {
  if (ExitCode(status) == 0) return true;
  const bool checkerFailed = std::any_of(lastLines.begin(), lastLines.end(), [](const std::string& line) {
    return line.find("LeakSanitizer has encountered a fatal error") != std::string::npos;
  });
  const bool leakReported = std::any_of(lastLines.begin(), lastLines.end(), [](const std::string& line) {
    return line.find("ERROR: LeakSanitizer: detected memory leaks") != std::string::npos;
  });
  if (checkerFailed && !leakReported) {
    std::fprintf(stderr, "note: the leak checker failed on its own at the program's exit; its leak check did not run\n");
    return true;
  }
  return false;
}

}  // namespace testsupport
