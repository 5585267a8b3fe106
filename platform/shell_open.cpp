#include "platform/shell_open.h"

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

extern char** environ;

namespace platform {
namespace {

// A descriptor that becomes readable when the process ends; -1 when the kernel has none.
int OpenProcessHandle(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

bool WaitForExit(pid_t pid, int& status) {
  const int handle = OpenProcessHandle(pid);
  if (handle >= 0) {
    pollfd wait{handle, POLLIN, 0};
    int ready;
    do {
      ready = poll(&wait, 1, static_cast<int>(kShellOpenWaitMs));
    } while (ready < 0 && errno == EINTR);
    close(handle);
    if (ready <= 0) return false;
  } else {
    // Without process handles: look in 10 ms steps, up to the same bound.
    constexpr int64_t kStepMs = 10;
    for (int64_t waited = 0; waited < kShellOpenWaitMs; waited += kStepMs) {
      const pid_t ended = waitpid(pid, &status, WNOHANG);
      if (ended == pid) return true;
      if (ended < 0 && errno != EINTR) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
    }
    return false;
  }
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

bool ShellOpen(const std::string& target) {
  if (target.empty()) return false;
  std::string program = "xdg-open";
  std::string argument = target;
  std::vector<char*> argv{program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (!WaitForExit(pid, status)) {
    // Still starting the program: it is on its way; its end is collected off this thread.
    std::thread([pid] {
      int ignored = 0;
      while (waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return true;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform
