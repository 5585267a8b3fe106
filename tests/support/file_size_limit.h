#pragma once
// Test helper: a limit on the size of the files this process writes, which makes writes fail
// past it (EFBIG) as a nearly full disk does, instead of ending the process (SIGXFSZ is ignored
// meanwhile). The limit and the signal's handling are as before once the helper goes.
#include <sys/resource.h>

#include <csignal>

namespace testsupport {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    if (getrlimit(RLIMIT_FSIZE, &m_saved) != 0) return;
    m_previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_saved;
    limit.rlim_cur = bytes;
    m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() { Lift(); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  // False when the limit could not be set.
  bool IsSet() const { return m_set; }
  void Lift() {
    if (m_set) setrlimit(RLIMIT_FSIZE, &m_saved);
    if (m_previous != SIG_ERR) std::signal(SIGXFSZ, m_previous);
    m_set = false;
    m_previous = SIG_ERR;
  }

 private:
  rlimit m_saved{};
  bool m_set = false;
  void (*m_previous)(int) = SIG_ERR;
};

}  // namespace testsupport
