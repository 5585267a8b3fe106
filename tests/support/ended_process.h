#pragma once
// The id of a process that has ended and been reaped: a writer that is gone, for the clean-ups
// that remove what such a writer left.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

inline pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

}  // namespace testsupport
