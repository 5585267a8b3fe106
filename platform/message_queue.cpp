#include "platform/message_queue.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "platform/clock.h"
#include "platform/qt_message_pump.h"
#include "platform/thread.h"
#include "platform/window_registry.h"

namespace platform {

namespace {

struct QueueDirectory {
  Mutex mutex;
  std::map<uint64_t, std::weak_ptr<ThreadMessageQueue>> queues GUARDED_BY(mutex);
};

QueueDirectory& Directory() {
  static QueueDirectory* directory = new QueueDirectory();  // outlives every thread at exit
  return *directory;
}

// Closes the thread's queue when the thread ends.
struct QueueHolder {
  std::shared_ptr<ThreadMessageQueue> queue;
  ~QueueHolder() {
    if (queue) queue->Close();
  }
};

thread_local QueueHolder t_holder;

// A thread that keeps finding posted messages still looks at its wait set this often, so that
// its sockets are not starved by messages it posts to itself.
constexpr uint32_t kPeeksPerCollect = 64;
constexpr int kEventsPerCollect = 16;

std::atomic<ThreadMessageQueue::ReadyHandler> g_readyHandler{nullptr};

}  // namespace

ThreadMessageQueue::ThreadMessageQueue(uint64_t threadId) : m_threadId(threadId) {}

ThreadMessageQueue::~ThreadMessageQueue() {
  int set = m_waitSet.exchange(-1);
  if (set >= 0) close(set);
  int fd = m_wakeFd.exchange(-1);
  if (fd >= 0) close(fd);
}

std::shared_ptr<ThreadMessageQueue> ThreadMessageQueue::ForCurrentThread() {
  if (!t_holder.queue) {
    auto queue = std::make_shared<ThreadMessageQueue>(CurrentThreadId());
    {
      QueueDirectory& directory = Directory();
      MutexLock guard(directory.mutex);
      directory.queues[queue->ThreadId()] = queue;
    }
    t_holder.queue = queue;
    InstallQtPumpIfRunning(*queue);
  }
  return t_holder.queue;
}

std::shared_ptr<ThreadMessageQueue> ThreadMessageQueue::ForThread(uint64_t threadId) {
  QueueDirectory& directory = Directory();
  MutexLock guard(directory.mutex);
  auto found = directory.queues.find(threadId);
  return found == directory.queues.end() ? nullptr : found->second.lock();
}

bool ThreadMessageQueue::IsCurrentThread() const { return t_holder.queue.get() == this; }

bool ThreadMessageQueue::Post(const MSG& message) {
  {
    MutexLock guard(m_mutex);
    if (m_closed) return false;
    m_posted.push_back(message);
    m_posted.back().time = TickCountMs();
  }
  // Posted by the thread itself while it takes what its wait set holds: it looks at its messages
  // next, so nothing has to wake it.
  if (IsCurrentThread() && m_collecting) return true;
  // The message went in under the lock, so a waiter either saw it or is waiting already: it is
  // notified after the lock is let go, or it would wake only to wait for the lock.
  m_changed.NotifyAll();
  WakePump();
  return true;
}

bool ThreadMessageQueue::QueueSent(const std::shared_ptr<SentMessage>& sent) {
  {
    MutexLock guard(m_mutex);
    if (m_closed) return false;
    m_sent.push_back(sent);
  }
  Wake();
  return true;
}

bool ThreadMessageQueue::Withdraw(const SentMessage* sent) {
  MutexLock guard(m_mutex);
  auto found = std::find_if(m_sent.begin(), m_sent.end(), [&](auto& waiting) { return waiting.get() == sent; });
  if (found == m_sent.end()) return false;
  m_sent.erase(found);
  return true;
}

void ThreadMessageQueue::PostQuit(int exitCode) {
  {
    MutexLock guard(m_mutex);
    m_quitPosted = true;
    m_quitCode = exitCode;
  }
  Wake();
}

bool ThreadMessageQueue::SetTimer(HWND hwnd, uintptr_t id, uint32_t intervalMs) {
  {
    MutexLock guard(m_mutex);
    if (m_closed) return false;
    auto interval = std::chrono::milliseconds(std::max<uint32_t>(intervalMs, 1));
    Timer timer{hwnd, id, interval, Clock::now() + interval};
    auto found = std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (found != m_timers.end())
      *found = timer;
    else
      m_timers.push_back(timer);
  }
  Wake();
  return true;
}

bool ThreadMessageQueue::KillTimer(HWND hwnd, uintptr_t id) {
  MutexLock guard(m_mutex);
  auto found = std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (found == m_timers.end()) return false;
  m_timers.erase(found);
  return true;
}

void ThreadMessageQueue::ForgetWindow(HWND hwnd) {
  std::vector<std::shared_ptr<SentMessage>> unanswered;
  {
    MutexLock guard(m_mutex);
    std::erase_if(m_posted, [&](const MSG& m) { return m.hwnd == hwnd; });
    std::erase_if(m_timers, [&](const Timer& t) { return t.hwnd == hwnd; });
    for (auto it = m_sent.begin(); it != m_sent.end();) {
      if ((*it)->msg.hwnd == hwnd) {
        unanswered.push_back(*it);
        it = m_sent.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& sent : unanswered) Complete(*sent, 0);
}

void ThreadMessageQueue::Wake() {
  {
    // Notified under the lock so that a waiter between its test and its wait cannot miss it.
    MutexLock guard(m_mutex);
    m_changed.NotifyAll();
  }
  WakePump();
}

void ThreadMessageQueue::WakePump() {
  int fd = m_wakeFd.load();
  if (fd >= 0) {
    uint64_t one = 1;
    ssize_t written = write(fd, &one, sizeof one);
    (void)written;  // a full counter already wakes the pump
  }
}

void ThreadMessageQueue::Complete(SentMessage& sent, LRESULT result) {
  sent.result = result;
  sent.done.store(true);
  if (sent.sender) sent.sender->Wake();
}

void ThreadMessageQueue::DeferToNextTurn(void (*task)()) {
  if (std::find(m_turnTasks.begin(), m_turnTasks.end(), task) == m_turnTasks.end()) m_turnTasks.push_back(task);
}

void ThreadMessageQueue::RunTurnTasks() {
  if (m_turnTasks.empty()) return;
  std::vector<void (*)()> tasks;
  tasks.swap(m_turnTasks);
  for (auto task : tasks) task();
}

void ThreadMessageQueue::DispatchSent() {
  for (;;) {
    std::shared_ptr<SentMessage> sent;
    {
      MutexLock guard(m_mutex);
      if (m_sent.empty()) return;
      sent = std::move(m_sent.front());
      m_sent.pop_front();
    }
    LRESULT result = 0;
    if (WindowProcedure* procedure = WindowProcedureOf(sent->msg.hwnd))
      result = procedure->WindowProc(sent->msg.hwnd, sent->msg.message, sent->msg.wParam, sent->msg.lParam);
    Complete(*sent, result);
  }
}

bool ThreadMessageQueue::Peek(MSG& message, HWND filter, bool remove, bool takeQuit) {
  RunTurnTasks();
  if (++m_peeksSinceCollect >= kPeeksPerCollect) CollectReady(0);
  DispatchSent();
  if (PeekLocked(message, filter, remove, takeQuit)) return true;
  // Right after a look at the wait set that found events, the first peek that finds nothing
  // else does not look again: a loop that waits next looks there (a wait returns at once when
  // events are ready), and one that peeks again looks then. So a thread that takes a
  // notification, handles it and waits makes one look per notification, not two.
  if (m_skipNextEmptyLook) {
    m_skipNextEmptyLook = false;
    return false;
  }
  // Nothing waits: what the wait set holds becomes messages, looked at once more.
  if (!CollectReady(0)) return false;
  DispatchSent();
  return PeekLocked(message, filter, remove, takeQuit);
}

bool ThreadMessageQueue::TakePosted(MSG& message, HWND hwnd, UINT id, LPARAM lParam) {
  MutexLock guard(m_mutex);
  const auto found = std::find_if(m_posted.begin(), m_posted.end(), [&](const MSG& m) {
    return m.hwnd == hwnd && m.message == id && m.lParam == lParam;
  });
  if (found == m_posted.end()) return false;
  message = *found;
  m_posted.erase(found);
  return true;
}

bool ThreadMessageQueue::PeekLocked(MSG& message, HWND filter, bool remove, bool takeQuit) {
  MutexLock guard(m_mutex);
  for (auto it = m_posted.begin(); it != m_posted.end(); ++it) {
    if (filter && it->hwnd != filter) continue;
    message = *it;
    if (remove) m_posted.erase(it);
    return true;
  }
  auto now = Clock::now();
  for (auto& timer : m_timers) {
    if (filter && timer.hwnd != filter) continue;
    if (timer.due > now) continue;
    message = MSG{timer.hwnd, WM_TIMER, timer.id, 0, TickCountMs()};
    if (remove) timer.due = now + timer.interval;
    return true;
  }
  if (m_quitPosted && !filter && takeQuit) {
    message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(m_quitCode), 0, TickCountMs()};
    if (remove) {
      m_quitPosted = false;
      m_quitTaken = true;
    }
    return true;
  }
  return false;
}

bool ThreadMessageQueue::WorkWaitingLocked(Clock::time_point now) const {
  if (!m_posted.empty() || !m_sent.empty() || m_quitPosted || m_closed) return true;
  for (auto& timer : m_timers)
    if (timer.due <= now) return true;
  return false;
}

bool ThreadMessageQueue::WaitForWork(int64_t timeoutMs) {
  RunTurnTasks();
  auto limit = timeoutMs < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // The wait set may be made by another thread while this one waits without it: making it
    // wakes this thread, which then waits in it.
    const bool inSet = m_waitSet.load() >= 0;
    int waitMs = -1;
    {
      MutexLock lock(m_mutex);
      auto now = Clock::now();
      if (WorkWaitingLocked(now)) return true;
      if (now >= limit) return false;
      auto until = limit;
      for (auto& timer : m_timers) until = std::min(until, timer.due);
      if (!inSet) {
        if (until == Clock::time_point::max())
          m_changed.Wait(lock);
        else
          m_changed.WaitUntil(lock, until);
        continue;
      }
      if (until != Clock::time_point::max()) {
        auto ms = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
        waitMs = static_cast<int>(std::min<int64_t>(ms, 1 << 30));
      }
    }
    // A post from another thread writes the wake descriptor, so one that comes after the look
    // above still ends this wait.
    CollectReady(waitMs);
  }
}

bool ThreadMessageQueue::WaitForReply(const SentMessage& sent, Clock::time_point deadline) {
  for (;;) {
    DispatchSent();
    MutexLock lock(m_mutex);
    if (sent.done.load()) return true;
    if (!m_sent.empty()) continue;
    if (Clock::now() >= deadline) return false;
    m_changed.WaitUntil(lock, deadline);
  }
}

int64_t ThreadMessageQueue::MsUntilNextTimer() {
  MutexLock guard(m_mutex);
  if (m_timers.empty()) return -1;
  auto next = Clock::time_point::max();
  for (auto& timer : m_timers) next = std::min(next, timer.due);
  auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
  return wait < 0 ? 0 : wait;
}

bool ThreadMessageQueue::QuitTaken(int& exitCode) const {
  MutexLock guard(m_mutex);
  exitCode = m_quitCode;
  return m_quitTaken;
}

void ThreadMessageQueue::ClearQuit() {
  MutexLock guard(m_mutex);
  m_quitTaken = false;
}

int ThreadMessageQueue::WakeDescriptor() {
  int fd = m_wakeFd.load();
  if (fd >= 0) return fd;
  fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0) return -1;
  int expected = -1;
  if (!m_wakeFd.compare_exchange_strong(expected, fd)) {
    close(fd);
    return expected;
  }
  return fd;
}

int ThreadMessageQueue::WaitSet() {
  int set = m_waitSet.load();
  if (set >= 0) return set;
  const int wake = WakeDescriptor();
  if (wake < 0) return -1;
  set = epoll_create1(EPOLL_CLOEXEC);
  if (set < 0) return -1;
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = kWakeKey;
  if (epoll_ctl(set, EPOLL_CTL_ADD, wake, &event) != 0) {
    close(set);
    return -1;
  }
  int expected = -1;
  if (!m_waitSet.compare_exchange_strong(expected, set)) {
    close(set);
    return expected;
  }
  Wake();  // a wait that began without the set goes on in it
  return set;
}

void ThreadMessageQueue::SetReadyHandler(ReadyHandler handler) { g_readyHandler.store(handler); }

bool ThreadMessageQueue::CollectReady(int timeoutMs) {
  m_peeksSinceCollect = 0;
  const int set = m_waitSet.load();
  if (set < 0) return false;
  epoll_event events[kEventsPerCollect];
  const int count = epoll_wait(set, events, kEventsPerCollect, timeoutMs);
  bool any = false;
  const ReadyHandler handler = g_readyHandler.load();
  m_collecting = true;
  for (int i = 0; i < count; ++i) {
    if (events[i].data.u64 == kWakeKey) {
      uint64_t wakes;
      while (read(m_wakeFd.load(), &wakes, sizeof wakes) > 0) {
      }
      continue;
    }
    if (handler) handler(events[i].data.u64, events[i].events);
    any = true;
  }
  m_collecting = false;
  // A full batch may have left events behind: then the next peek looks at once.
  m_skipNextEmptyLook = any && count < kEventsPerCollect;
  return any;
}

void ThreadMessageQueue::SetPump(std::shared_ptr<void> pump) { m_pump = std::move(pump); }

std::shared_ptr<void> ThreadMessageQueue::Pump() { return m_pump; }

void ThreadMessageQueue::Close() {
  std::deque<std::shared_ptr<SentMessage>> unanswered;
  {
    MutexLock guard(m_mutex);
    if (m_closed) return;
    m_closed = true;
    unanswered.swap(m_sent);
    m_posted.clear();
    m_timers.clear();
  }
  for (auto& sent : unanswered) Complete(*sent, 0);
  ForgetWindowsOf(this);
  m_pump.reset();
  QueueDirectory& directory = Directory();
  MutexLock guard(directory.mutex);
  auto found = directory.queues.find(m_threadId);
  if (found != directory.queues.end() && found->second.lock().get() == this) directory.queues.erase(found);
}

}  // namespace platform
