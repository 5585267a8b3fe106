#include "platform/shell_open.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "platform/ansi_text.h"
#include "platform/write_failure_signals.h"
#include "platform/child_program.h"
#include "platform/thread.h"
#include "platform/window_system_paints.h"

namespace platform {

bool ShellOpen(const std::string& target, std::function<void()> lateFailure) {
  if (target.empty()) return false;
  std::string program = "xdg-open";
  // A path or an address of the player's, given to a program of the desktop.
  std::string argument = AnsiToUtf8(target);
  std::vector<char*> argv{program.data(), argument.data(), nullptr};
  const auto started = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const ChildSignalDefaults signals;
  std::vector<char*> environment = ChildEnvironment();
  if (posix_spawnp(&pid, program.c_str(), nullptr, signals.Get(), argv.data(), environment.data()) != 0) return false;
  int status = 0;
  if (!WaitForChildExit(pid, status, kShellOpenWaitMs)) {
    // Still starting the program: it is on its way; its end is collected off this thread, when
    // the process may start one.
    Thread collector;
    const bool collecting = collector.Start([pid, started, lateFailure = std::move(lateFailure)] {
      int late = 0;
      pid_t ended = 0;
      while ((ended = waitpid(pid, &late, 0)) < 0 && errno == EINTR) {
      }
      const bool failed = ended == pid && !(WIFEXITED(late) && WEXITSTATUS(late) == 0);
      if (failed && lateFailure && std::chrono::steady_clock::now() - started <= std::chrono::milliseconds(kShellOpenLateFailureMs))
        lateFailure();
    });
    if (collecting) collector.Detach();
    return true;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform
