#pragma once
// Test helper: a limit on the size of the files this process writes, which makes writes fail
// past it (EFBIG) as a nearly full disk does, which root cannot write past either. SIGXFSZ,
// which would end the process, only counts the failed writes meanwhile. The limit and the
// signal's handling are as before once the helper goes.
#include <signal.h>
#include <sys/resource.h>

#include <atomic>

namespace testsupport {

class FileSizeLimit {
 public:
  // bytes: the largest file size writes may reach; 0 refuses every write that adds data.
  explicit FileSizeLimit(rlim_t bytes = 0) {
    if (getrlimit(RLIMIT_FSIZE, &m_savedLimit) != 0) return;
    struct sigaction count {};
    count.sa_handler = [](int) { failedWrites.fetch_add(1); };
    if (sigaction(SIGXFSZ, &count, &m_savedAction) != 0) return;
    m_handled = true;
    rlimit limit = m_savedLimit;
    limit.rlim_cur = bytes;
    m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() { Lift(); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  // False when the limit could not be set.
  bool IsSet() const { return m_set; }
  void Lift() {
    if (m_set) setrlimit(RLIMIT_FSIZE, &m_savedLimit);
    if (m_handled) sigaction(SIGXFSZ, &m_savedAction, nullptr);
    m_set = m_handled = false;
  }

  // The writes that failed so far, in this object's life and any earlier one's.
  static inline std::atomic<int> failedWrites{0};

 private:
  rlimit m_savedLimit{};
  struct sigaction m_savedAction {};
  bool m_handled = false;
  bool m_set = false;
};

}  // namespace testsupport
