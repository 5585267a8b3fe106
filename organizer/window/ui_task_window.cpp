/*
 * Worker threads hand a task to Run, which queues a Job, posts kRunQueued and waits on the job's
 * event. The window procedure drains the queue on the window's thread, marks each job ran and sets
 * its event. Close stops the draining and sets the event of every queued job with ran still false,
 * so each Run still waiting on a queued job returns false.
 */
#include "organizer/window/ui_task_window.h"

#include "platform/event.h"
#include "platform/thread.h"
#include "platform/window_messages.h"
#include "platform/window_registry.h"

namespace organizer {
namespace {

constexpr platform::UINT kRunQueued = platform::WM_APP + 1;
constexpr platform::UINT kWake = platform::WM_APP + 2;
// How often a waiting Run looks whether the window closed meanwhile.
constexpr int64_t kCloseCheckMs = 200;

}  // namespace

struct CUiTaskWindow::Job {
  // Points at the caller's function, which stays alive because Run does not return before the
  // event is set.
  const std::function<void()>* task = nullptr;
  platform::Event done{true, false};
  bool ran = false;
};

CUiTaskWindow::CUiTaskWindow() : m_thread(platform::CurrentThreadId()) { m_window = platform::CreateMessageWindow(this, false); }

CUiTaskWindow::~CUiTaskWindow() { Close(); }

void CUiTaskWindow::Close() {
  std::vector<std::shared_ptr<Job>> abandoned;
  {
    platform::ScopedLock lock(m_lock);
    if (m_closed) return;
    m_closed = true;
    abandoned.swap(m_queue);
  }
  for (const std::shared_ptr<Job>& job : abandoned) job->done.Set();
  if (m_window && platform::CurrentThreadId() == m_thread) platform::DestroyWindow(m_window);
  m_window = nullptr;
}

bool CUiTaskWindow::Run(const std::function<void()>& task) {
  // On the window's own thread the task runs directly, because waiting for its own queue would
  // never end.
  if (platform::CurrentThreadId() == m_thread) {
    task();
    return true;
  }
  auto job = std::make_shared<Job>();
  job->task = &task;
  {
    platform::ScopedLock lock(m_lock);
    if (m_closed || !m_window) return false;
    m_queue.push_back(job);
    if (!platform::PostMessage(m_window, kRunQueued, 0, 0)) {
      // A job whose message was not posted would never run, so it leaves the queue.
      m_queue.pop_back();
      return false;
    }
  }
  // A dialog may wait for the user as long as it likes; the wait ends early only when the
  // window closes, which releases every job.
  while (job->done.Wait(kCloseCheckMs) != platform::WaitResult::Signaled) {
  }
  platform::ScopedLock lock(m_lock);
  return job->ran;
}

void CUiTaskWindow::Wake() {
  platform::ScopedLock lock(m_lock);
  if (!m_closed && m_window) platform::PostMessage(m_window, kWake, 0, 0);
}

void CUiTaskWindow::RunQueued() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      platform::ScopedLock lock(m_lock);
      if (m_closed || m_queue.empty()) return;
      job = m_queue.front();
      m_queue.erase(m_queue.begin());
    }
    (*job->task)();
    {
      platform::ScopedLock lock(m_lock);
      job->ran = true;
    }
    job->done.Set();
  }
}

platform::LRESULT CUiTaskWindow::WindowProc(platform::HWND hwnd, platform::UINT message, platform::WPARAM wParam,
                                            platform::LPARAM lParam) {
  (void)hwnd;
  (void)wParam;
  (void)lParam;
  if (message == kRunQueued) RunQueued();
  return 0;
}

}  // namespace organizer
