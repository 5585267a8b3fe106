/*
 * Runs one procedure on a platform::Thread, wakes it through a lazily created event and stops it
 * through an atomic flag. Start clears the flag before the thread begins. RequestStop sets the
 * flag and signals, so a worker blocked in Wait wakes, sees IsStopRequested and returns; Terminate
 * and the destructor then join it.
 */
#include "foundation/worker_thread.h"

#include <new>

namespace foundation {

CWorkerThread::~CWorkerThread() {
  // With a running thread, the join has no time limit, so the destructor blocks until the
  // procedure returns.
  if (!m_thread.IsRunning()) return;
  RequestStop();
  m_thread.Join(platform::kInfinite);
}

int CWorkerThread::Start(Procedure procedure, void* argument) {
  if (!procedure || m_thread.IsRunning()) return -1;
  // Cleared before the thread starts so that a stop left from a previous run does not end the new
  // one at once.
  m_stop = false;
  return m_thread.Start([procedure, argument] { procedure(argument); }) ? 0 : -1;
}

int CWorkerThread::SetPriority(platform::ThreadPriority priority) {
  if (!m_thread.IsRunning()) return 0;
  return m_thread.SetPriority(priority) ? 1 : 0;
}

std::shared_ptr<platform::Event> CWorkerThread::EnsureEvent() {
  platform::MutexLock lock(m_eventMutex);
  // Created by whichever of Wait and Signal comes first, so that a Signal given before the
  // worker first waits is kept rather than lost.
  if (!m_event) m_event = std::shared_ptr<platform::Event>(new (std::nothrow) platform::Event(false, false));
  return m_event;
}

int CWorkerThread::Wait(int64_t ms) {
  std::shared_ptr<platform::Event> event = EnsureEvent();
  if (!event) return -1;
  // An ms of 0 or less waits without limit rather than not at all. The wait's own result is not
  // passed on, so a timeout also returns 0.
  event->Wait(ms > 0 ? ms : platform::kInfinite);
  return 0;
}

int CWorkerThread::Signal() {
  std::shared_ptr<platform::Event> event = EnsureEvent();
  if (!event) return -1;
  event->Set();
  return 0;
}

int CWorkerThread::IsRunning() const { return m_thread.IsRunning() ? 1 : 0; }

void CWorkerThread::RequestStop() {
  m_stop = true;
  Signal();
}

int CWorkerThread::Terminate(int64_t timeoutMs) {
  if (!m_thread.IsRunning()) return 0;
  RequestStop();
  return m_thread.Join(timeoutMs) ? 1 : 0;
}

void CWorkerThread::CloseEvent() {
  platform::MutexLock lock(m_eventMutex);
  m_event.reset();
}

}  // namespace foundation
