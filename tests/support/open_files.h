#pragma once
// Test helper: whether a process holds a file open, as the kernel lists the process's
// descriptors. A file the program writes as its sound device tells, apart from anything the
// program says of itself, whether the device has been let go.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

// True when a descriptor of process pid (0: this process) names the file at path.
inline bool HoldsOpen(const std::string& path, pid_t pid = 0) {
  namespace fs = std::filesystem;
  const fs::path descriptors = pid == 0 ? fs::path("/proc/self/fd") : fs::path("/proc") / std::to_string(pid) / "fd";
  std::error_code error;
  const fs::path wanted = fs::weakly_canonical(path, error);
  for (fs::directory_iterator entry(descriptors, error), end; !error && entry != end; entry.increment(error)) {
    std::error_code unreadable;  // a descriptor closed meanwhile
    if (fs::read_symlink(entry->path(), unreadable) == wanted) return true;
  }
  return false;
}

}  // namespace testsupport
