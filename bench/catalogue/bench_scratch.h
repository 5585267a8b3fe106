#pragma once
// What the catalogue benchmarks share: their scratch folder, on tmpfs where there is one so that
// the disk is not what they measure, and running a shell command.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace catalogue_bench {

// "/dev/shm/<prefix><uid>/", else the same under /tmp.
inline std::string ScratchRoot(const std::string& prefix) {
  struct stat info;
  const std::string base = stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
  return base + "/" + prefix + std::to_string(getuid()) + "/";
}

// True when the command ran and exited 0.
inline bool RunShell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace catalogue_bench
