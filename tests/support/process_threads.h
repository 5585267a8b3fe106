#pragma once
// How many threads this process has now, for tests that check that nothing is left running.
#include <dirent.h>

namespace testsupport {

inline int ProcessThreadCount() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') ++count;
    closedir(dir);
  }
  return count;
}

}  // namespace testsupport
