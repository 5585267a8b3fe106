#include "platform/shell_open.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace platform {

bool ShellOpen(const std::string& target) {
  if (target.empty()) return false;
  // A shell that starts the opener in the background and ends at once, so no child is left to
  // wait for; the target is its argument, never part of the command text.
  std::string shell = "/bin/sh", flag = "-c", command = "xdg-open \"$1\" >/dev/null 2>&1 &", name = "sh", argument = target;
  char* argv[] = {shell.data(), flag.data(), command.data(), name.data(), argument.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, shell.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform
