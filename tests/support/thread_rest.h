#pragma once
// Whether threads of this process are at rest, read from the kernel's own account of them: a
// thread parked in a wait without a time limit at one look, and still at a later one, switched
// out as often as before, has not run in between and will not until something else wakes it.
// Tests use it to show that an event cannot come (every thread that could raise it is parked)
// instead of waiting a while for it not to come. A thread in a timed sleep or wait is asleep
// but not at rest: its time may run out and it goes on by itself.
#include <sys/syscall.h>
#include <sys/types.h>
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace testsupport {

// The ids of this process's threads now.
inline std::set<pid_t> ThreadIds() {
  std::set<pid_t> ids;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') ids.insert(static_cast<pid_t>(std::stol(entry->d_name)));
    closedir(dir);
  }
  return ids;
}

// The threads there are now that were not among `before`.
inline std::set<pid_t> ThreadsStartedSince(const std::set<pid_t>& before) {
  std::set<pid_t> started;
  for (pid_t id : ThreadIds())
    if (!before.count(id)) started.insert(id);
  return started;
}

inline pid_t CurrentThreadTid() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

// One look at a thread: its scheduler state ('S' asleep, 'R' running or runnable, 0 when the
// thread is gone) and how often it was switched out, by its own wait or by the scheduler.
struct ThreadLook {
  char state = 0;
  uint64_t voluntarySwitches = 0;
  uint64_t forcedSwitches = 0;
  bool untimedWait = false;  // in a system call that waits for an event without a time limit
  bool operator==(const ThreadLook&) const = default;
};

// Whether the thread is in a system call that waits without a time limit: a futex wait (a lock
// or condition variable) with no timeout, an epoll or poll wait of -1, a blocking read.
inline bool InUntimedWait(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
  std::string number;
  if (!(in >> number) || number == "running") return false;
  uint64_t args[6] = {};
  for (uint64_t& arg : args) {
    std::string hex;
    if (!(in >> hex)) return false;
    arg = std::stoull(hex, nullptr, 16);
  }
  const long call = std::stol(number);
  if (call == SYS_futex) {
    const uint64_t command = args[1] & 0x7F;  // without the private and clock flags
    const bool waits = command == 0 || command == 6 || command == 9 || command == 11;  // WAIT, LOCK_PI, WAIT_BITSET, WAIT_REQUEUE_PI
    return waits && args[3] == 0;
  }
#ifdef SYS_epoll_wait
  if (call == SYS_epoll_wait) return static_cast<int>(args[3]) == -1;
#endif
  if (call == SYS_epoll_pwait) return static_cast<int>(args[3]) == -1;
#ifdef SYS_poll
  if (call == SYS_poll) return static_cast<int>(args[2]) == -1;
#endif
  if (call == SYS_ppoll) return args[2] == 0;
  return call == SYS_read;
}

inline ThreadLook LookAtThread(pid_t tid) {
  // One read of the status file: state and counts come from the same moment.
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/status");
  std::stringstream text;
  text << in.rdbuf();
  ThreadLook look;
  std::string line;
  while (std::getline(text, line)) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon);
    std::istringstream value(line.substr(colon + 1));
    if (key == "State") {
      value >> look.state;
    } else if (key == "voluntary_ctxt_switches") {
      value >> look.voluntarySwitches;
    } else if (key == "nonvoluntary_ctxt_switches") {
      value >> look.forcedSwitches;
    }
  }
  look.untimedWait = look.state == 'S' && InUntimedWait(tid);
  return look;
}

inline bool IsAsleep(const ThreadLook& look) { return look.state == 'S'; }
// Parked in an untimed wait, or ended: either way it does nothing until something else runs.
inline bool IsAtRest(const ThreadLook& look) { return look.untimedWait || look.state == 0; }

// Waits until the thread is asleep; false when it was not within timeoutMs. A thread that
// spins never is, even while it looks for work.
inline bool WaitUntilAsleep(pid_t tid, int timeoutMs = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!IsAsleep(LookAtThread(tid))) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// Runs look() at a moment when none of the threads runs: every thread is at rest before it and
// found so after it, switched out no more often, so none ran meanwhile and nothing they do
// can have happened during look(). Threads still busy are looked at again until they all rest;
// false when that did not come within timeoutMs (look() then ran at a moment that proves
// nothing). Each attempt calls look() again, so it records what it reads rather than judging.
inline bool WhileThreadsRest(const std::set<pid_t>& threads, const std::function<void()>& look, int timeoutMs = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    std::map<pid_t, ThreadLook> before;
    bool resting = true;
    for (pid_t tid : threads) {
      before[tid] = LookAtThread(tid);
      resting = resting && IsAtRest(before[tid]);
    }
    if (resting) {
      look();
      for (pid_t tid : threads) resting = resting && LookAtThread(tid) == before[tid];
      if (resting) return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::yield();
  }
}

}  // namespace testsupport
