/*
 * Runs a system program as a child and waits a bounded time for it. RunProgram spawns it with
 * output and errors discarded, then hands the pid to WaitForChildExit, which waits on a process
 * handle when the kernel has one and polls waitpid in steps otherwise. A child still running when
 * the wait ends is killed and reaped, so no call leaves a zombie behind.
 */
#include "platform/child_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/window_system_paints.h"
#include "platform/write_failure_signals.h"

namespace platform {

namespace {

// A descriptor that becomes readable when the process ends; -1 when the kernel has none.
int OpenProcessHandle(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

}  // namespace

bool WaitForChildExit(pid_t pid, int& status, int64_t timeoutMs) {
  const int handle = OpenProcessHandle(pid);
  if (handle >= 0) {
    pollfd wait{handle, POLLIN, 0};
    int ready;
    do {
      // A negative timeout makes poll wait without end; after EINTR the wait restarts with the
      // full timeout.
      ready = poll(&wait, 1, static_cast<int>(timeoutMs));
    } while (ready < 0 && errno == EINTR);
    close(handle);
    if (ready <= 0) return false;
  } else {
    // Without process handles: look in 10 ms steps, up to the same bound.
    constexpr int64_t kStepMs = 10;
    for (int64_t waited = 0; waited < timeoutMs; waited += kStepMs) {
      const pid_t ended = waitpid(pid, &status, WNOHANG);
      if (ended == pid) return true;
      if (ended < 0 && errno != EINTR) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
    }
    return false;
  }
  // The handle only showed that the child ended; this collects its status and frees its entry.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

std::optional<int> RunProgram(const std::vector<std::string>& argv, int64_t timeoutMs) {
  if (argv.empty()) return std::nullopt;
  // A copy, since posix_spawnp takes non-const char pointers into the words.
  std::vector<std::string> words = argv;
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const ChildSignalDefaults signals;
  std::vector<char*> environment = ChildEnvironment();
  const int failed = posix_spawnp(&pid, words[0].c_str(), &actions, signals.Get(), pointers.data(), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return std::nullopt;
  int status = 0;
  if (!WaitForChildExit(pid, status, timeoutMs)) {
    // Killed and then reaped, so that no zombie is left.
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return std::nullopt;
  }
  // A child that died of a signal gives no code.
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

}  // namespace platform
