/*
 * Runs a procedure on a std::thread whose shared State is held both by the Thread object and by
 * the thread's own lambda. Because of that, detaching or destroying the owner while the procedure
 * still runs leaves the state alive until the procedure ends. The procedure clears running and
 * then signals finished. Join waits on that event before joining, and SetPriority reads the kernel
 * thread id that the new thread publishes.
 */
#include "platform/thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/event.h"

namespace platform {

struct Thread::State {
  std::thread thread;
  Event finished{true, false};
  std::atomic<bool> running{false};
  std::atomic<pid_t> tid{0};
};

Thread::~Thread() {
  if (!m_state) return;
  if (m_state->thread.joinable()) {
    if (m_state->running.load())
      m_state->thread.detach();  // the procedure keeps its state alive through its own reference
    else
      m_state->thread.join();
  }
}

bool Thread::Start(std::function<void()> procedure) {
  if (IsRunning()) return false;
  // A finished thread is joined before its state is replaced, since destroying a joinable
  // std::thread terminates the process.
  if (m_state && m_state->thread.joinable()) m_state->thread.join();
  auto state = std::make_shared<State>();
  // Set before the thread exists, so IsRunning is already true when Start returns, even if the
  // procedure has not begun.
  state->running = true;
  try {
    state->thread = std::thread([state, procedure = std::move(procedure)] {
      state->tid = static_cast<pid_t>(syscall(SYS_gettid));
      procedure();
      state->running = false;
      state->finished.Set();
    });
  } catch (const std::system_error&) {
    return false;
  }
  m_state = std::move(state);
  return true;
}

bool Thread::IsRunning() const { return m_state && m_state->running.load(); }

bool Thread::Join(int64_t timeoutMs) {
  if (!m_state) return true;
  // Waiting on the event allows a timeout; the join that follows only waits out the steps after
  // Set.
  if (m_state->finished.Wait(timeoutMs) != WaitResult::Signaled) return false;
  if (m_state->thread.joinable()) m_state->thread.join();
  return true;
}

bool Thread::SetPriority(ThreadPriority priority) {
  if (!IsRunning()) return false;
  // Wait briefly for the new thread to publish its id.
  for (int i = 0; i < 100 && m_state->tid.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::microseconds(100));
  pid_t tid = m_state->tid.load();
  if (tid == 0) return false;
  // Highest (2) gives nice -4; TimeCritical (15) gives -30, clamped to -20; Idle (-15) gives 30,
  // clamped to 19.
  int nice = -static_cast<int>(priority) * 2;
  if (nice < -20) nice = -20;
  if (nice > 19) nice = 19;
  return setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0;
}

void Thread::Detach() {
  if (m_state && m_state->thread.joinable()) m_state->thread.detach();
  m_state.reset();
}

void SleepMs(int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

uint64_t CurrentThreadId() { return static_cast<uint64_t>(syscall(SYS_gettid)); }

void NameCurrentThread(const char* name) {
  char shortName[16] = {};
  std::strncpy(shortName, name, sizeof shortName - 1);
  pthread_setname_np(pthread_self(), shortName);
}

}  // namespace platform
