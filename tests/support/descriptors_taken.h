#pragma once
// Test helper: takes every file descriptor the process may still open, so that each open while
// the object lives fails with EMFILE, as it does in a process that leaks descriptors. The soft
// limit is lowered for the while, so that a large limit costs no time; both are given back at
// the end.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <vector>

namespace testsupport {

class DescriptorsTaken {
 public:
  DescriptorsTaken() {
    getrlimit(RLIMIT_NOFILE, &m_saved);
    rlimit lowered = m_saved;
    if (lowered.rlim_cur > 1024) lowered.rlim_cur = 1024;
    setrlimit(RLIMIT_NOFILE, &lowered);
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) m_fds.push_back(fd);
  }
  ~DescriptorsTaken() {
    for (int fd : m_fds) close(fd);
    setrlimit(RLIMIT_NOFILE, &m_saved);
  }
  DescriptorsTaken(const DescriptorsTaken&) = delete;
  DescriptorsTaken& operator=(const DescriptorsTaken&) = delete;

 private:
  rlimit m_saved{};
  std::vector<int> m_fds;
};

}  // namespace testsupport
