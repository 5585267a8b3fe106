#pragma once
// How many threads this process has now, for tests that check that nothing is left running.
#include <dirent.h>
#include <time.h>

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

// The thread count once it has come down to `expected`, or what it still is after timeoutMs. A
// joined thread has finished its work but the kernel may list it a moment longer, and no event
// tells when it is gone, so this looks again every millisecond.
inline int ThreadCountSettledAt(int expected, int timeoutMs = 2000) {
  int count = ProcessThreadCount();
  for (int waited = 0; count > expected && waited < timeoutMs; ++waited) {
    const timespec millisecond{0, 1000000};
    nanosleep(&millisecond, nullptr);
    count = ProcessThreadCount();
  }
  return count;
}

}  // namespace testsupport
