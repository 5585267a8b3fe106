#pragma once
// Test helper: writes to regular files fail while the object lives (EFBIG, as on a full disk,
// which root cannot write past either), each failed write counted as it raises SIGXFSZ.
#include <signal.h>
#include <sys/resource.h>

#include <atomic>

namespace testsupport {

class FileSizeLimit {
 public:
  FileSizeLimit() {
    struct sigaction count {};
    count.sa_handler = [](int) { failedWrites.fetch_add(1); };
    sigaction(SIGXFSZ, &count, &m_savedAction);
    getrlimit(RLIMIT_FSIZE, &m_savedLimit);
    const rlimit none{0, m_savedLimit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &none);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_savedLimit);
    sigaction(SIGXFSZ, &m_savedAction, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  // The writes that failed so far, in this object's life and any earlier one's.
  static inline std::atomic<int> failedWrites{0};

 private:
  rlimit m_savedLimit{};
  struct sigaction m_savedAction {};
};

}  // namespace testsupport
