#include "cdrecord/page/record_tracks_threads.h"

#include <chrono>

#include "cdrecord/disc_tree.h"
#include "platform/qt_message_pump.h"
#include "platform/window_messages.h"

namespace cdrecord {

bool WaitDispatching(platform::Event& event, int64_t timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (event.Wait(0) != platform::WaitResult::Signaled) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    platform::WaitAndPumpMessages(left);
  }
  return true;
}

// ---- Device list ----

CDeviceListThread::CDeviceListThread() = default;

CDeviceListThread::~CDeviceListThread() { Stop(); }

bool CDeviceListThread::Start(platform::HWND page, platform::HWND owner, bool demoMode) {
  Stop();
  auto job = std::make_shared<Job>();
  const uint32_t generation = ++m_generation;
  const bool started = m_thread.Start([job, page, owner, demoMode, generation] {
    platform::NameCurrentThread("record devices");
    std::unique_ptr<CCDRecorder> made = CDiscTree::MakeRecorder(owner, demoMode, true);
    bool abandoned = false;
    {
      platform::MutexLock lock(job->lock);
      abandoned = job->abandoned;
      if (!abandoned) job->recorder = std::move(made);
    }
    // A page that stopped waiting is gone: what was made goes with this thread.
    made.reset();
    job->done.Set();
    if (!abandoned) platform::PostMessage(page, WM_RECORD_DEVICES_MADE, generation, 0);
  });
  if (!started) return false;
  m_job = std::move(job);
  return true;
}

bool CDeviceListThread::IsRunning() const { return m_job && m_job->done.Wait(0) != platform::WaitResult::Signaled; }

std::unique_ptr<CCDRecorder> CDeviceListThread::Take() {
  if (!m_job) return nullptr;
  platform::MutexLock lock(m_job->lock);
  return std::move(m_job->recorder);
}

void CDeviceListThread::Stop() {
  // The wait dispatches: a handler reached from it may stop again, and finds nothing left.
  const std::shared_ptr<Job> job = std::move(m_job);
  if (!job) return;
  if (WaitDispatching(job->done, kRecordThreadStopWaitMs)) {
    m_thread.Join(platform::kInfinite);
  } else {
    platform::MutexLock lock(job->lock);
    job->abandoned = true;
    m_thread.Detach();
  }
  // A recorder made but never taken goes here, on this thread.
  std::unique_ptr<CCDRecorder> untaken;
  {
    platform::MutexLock lock(job->lock);
    untaken = std::move(job->recorder);
  }
}

// ---- Track tree ----

CTrackTreeThread::CTrackTreeThread() : m_event(platform::Event::OpenNamed(kRecordTreeEventName, true, true)) {}

CTrackTreeThread::~CTrackTreeThread() { Stop(); }

bool CTrackTreeThread::Start(platform::HWND page, std::function<void(const std::atomic<bool>& running)> fill) {
  Stop();
  m_event->Reset();
  m_done.Reset();
  m_running.store(true);
  const uint32_t generation = ++m_generation;
  const bool started = m_thread.Start([this, page, fill = std::move(fill), generation] {
    platform::NameCurrentThread("record tree");
    fill(m_running);
    m_running.store(false);
    m_event->Set();
    m_done.Set();
    // Wakes a stop that waits on the user-interface thread, and tells the page.
    platform::PostMessage(page, WM_RECORD_TREE_FILLED, generation, 0);
  });
  if (!started) {
    m_running.store(false);
    m_event->Set();
    m_done.Set();
    return false;
  }
  m_thread.SetPriority(platform::ThreadPriority::BelowNormal);
  return true;
}

bool CTrackTreeThread::IsRunning() const { return m_thread.IsRunning(); }

void CTrackTreeThread::Stop() {
  m_running.store(false);
  if (!WaitDispatching(m_done, kRecordThreadStopWaitMs)) {
    // Still inside a call on the tree: its answer needs this thread, so it keeps dispatching.
    while (!WaitDispatching(m_done, kRecordThreadStopWaitMs)) {
    }
  }
  m_thread.Join(platform::kInfinite);
}

}  // namespace cdrecord
