#pragma once
// Runs a job on whichever thread asks for it, but never on two threads at once and never
// nested: a request made while the job runs (from inside it or from another thread) makes the
// running thread run the job once more before it lets go. This is how a pump that several
// threads wake (a source's push, a sink's drain) stays single-threaded without holding a lock
// across the buffer notifications it causes.
#include <atomic>

namespace engine {

class SerialRunner {
 public:
  template <class Job>
  void Run(Job&& job) {
    m_requests.fetch_add(1);
    while (!m_running.exchange(true)) {
      while (m_requests.exchange(0) != 0) job();
      m_running = false;
      // A request that came after the last round but before the release is ours to run.
      if (m_requests.load() == 0) break;
    }
  }

 private:
  std::atomic<int> m_requests{0};
  std::atomic<bool> m_running{false};
};

}  // namespace engine
