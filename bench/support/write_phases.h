#pragma once
// The write phases of a recording, seen from the simulated drive's command log while the
// recording program runs: a WRITE (cdb 2a) opens a phase, CLOSE TRACK (cdb 5b) ends it.
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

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

// Looks at the log every pollMs until the process has ended, calling onStart when a write phase
// opens and onEnd when it closes; the process's exit code, -1 when it did not exit by itself.
// The log has no end to wait on and the process none that a log line could tell, so this looks
// again at a fixed pace.
template <typename OnStart, typename OnEnd>
int FollowWritePhases(pid_t pid, const std::string& commandLog, int pollMs, OnStart onStart, OnEnd onEnd) {
  bool writing = false;
  LogFollower log(commandLog);
  for (;;) {
    int raw = 0;
    const bool ended = waitpid(pid, &raw, WNOHANG) == pid;
    log.Poll([&](const std::string& line) {
      if (!writing && line.find(" cdb 2a ") != std::string::npos) {
        writing = true;
        onStart();
      } else if (writing && line.find(" cdb 5b ") != std::string::npos) {
        writing = false;
        onEnd();
      }
    });
    if (ended) return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
  }
}

}  // namespace benchsupport
