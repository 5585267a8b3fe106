#pragma once
// Test helper: runs a body as a user without root's rights, so that tests of unreadable and
// unwritable files mean the same when the suite runs as root (who reads and writes anything).
// As another user the body runs here; as root it runs in a child process that gave root up for
// nobody, and what it returns comes back through a pipe. A body that must not find a home folder
// in the account entry runs as a user without one.
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace testsupport {

// Runs the body in a child process as the user and group, and gives back what it returned.
inline std::string RunAsUser(uid_t user, gid_t group, const std::function<std::string()>& body) {
  int out[2];
  if (pipe(out) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    if (setgid(group) != 0 || setuid(user) != 0) _exit(2);
    const std::string text = body();
    _exit(write(out[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return text;
}

inline std::string RunWithoutRoot(const std::function<std::string()>& body) {
  if (geteuid() != 0) return body();
  return RunAsUser(65534, 65534, body);
}

// Runs the body as a user that no account entry names, so that it has no home folder but what
// $HOME says: a user that is not root cannot become one, and gets nothing.
inline std::optional<std::string> RunAsUserWithoutAccount(const std::function<std::string()>& body) {
  if (geteuid() != 0) return std::nullopt;
  uid_t user = 3999999;
  while (getpwuid(user)) ++user;
  return RunAsUser(user, 65534, body);
}

}  // namespace testsupport
