#include "platform/qt_pump/qt_pump_entries.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/message_queue.h"
#include "platform/window_messages.h"

namespace platform {

namespace {

// Messages one wake dispatches before Qt gets its turn (painting, input); the rest follow at
// the next turn, so a window that keeps posting to itself cannot starve the event loop.
constexpr int kMessagesPerTurn = 256;

class QueuePump : public QObject {
 public:
  // Watches the queue's wait set (its wake descriptor and whatever else the thread waits on),
  // or the wake descriptor alone when there is no set.
  QueuePump(ThreadMessageQueue& queue, int wakeFd, int watchedFd)
      : m_queue(queue), m_wakeFd(wakeFd), m_notifier(watchedFd, QSocketNotifier::Read) {
    QObject::connect(&m_notifier, &QSocketNotifier::activated, this, [this] { Drain(); });
  }

  void Drain() {
    // Held, the wake stays unread: the loop drains at its next turn.
    if (m_held) return;
    uint64_t count;
    while (read(m_wakeFd, &count, sizeof count) > 0) {
    }
    // A message handled below may run a loop of its own (a modal dialog shown from a timer), and
    // Qt never fires a timer again while that timer's own event is being handled: the timer is
    // armed afresh first, so that the thread's timers keep their time inside such a loop.
    ArmTimer();
    MSG message;
    int dispatched = 0;
    // Without a loop of ours WM_QUIT waits in the queue for the next RunMessageLoop.
    while (dispatched < kMessagesPerTurn && m_queue.Peek(message, nullptr, true, !m_loops.empty())) {
      if (message.message == WM_QUIT) {
        EndLoops(static_cast<int>(message.wParam));
        break;
      }
      DispatchMessage(message);
      ++dispatched;
      ++m_dispatchedTotal;
    }
    if (dispatched == kMessagesPerTurn) m_queue.Wake();
    ArmTimer();
  }

  // Messages this pump has dispatched so far: a waiter tells by it that one came.
  uint64_t DispatchedTotal() const { return m_dispatchedTotal; }

  // Returns whether it was held before (a paint may take window-system news in again).
  bool Hold(bool held) { return std::exchange(m_held, held); }

  void PushLoop(QEventLoop* loop) { m_loops.push_back(loop); }
  void PopLoop() { m_loops.pop_back(); }

 protected:
  void timerEvent(QTimerEvent*) override { Drain(); }

 private:
  void EndLoops(int code) {
    // WM_QUIT ends every loop of this thread, the inner ones first, as nested loops pass it on.
    for (QEventLoop* loop : m_loops) loop->exit(code);
  }

  void ArmTimer() {
    int64_t wait = m_queue.MsUntilNextTimer();
    if (m_timerId) {
      killTimer(m_timerId);
      m_timerId = 0;
    }
    if (wait >= 0) m_timerId = startTimer(static_cast<int>(std::min<int64_t>(wait, 1 << 30)), Qt::PreciseTimer);
  }

  ThreadMessageQueue& m_queue;
  const int m_wakeFd;
  QSocketNotifier m_notifier;
  std::vector<QEventLoop*> m_loops;
  int m_timerId = 0;
  uint64_t m_dispatchedTotal = 0;
  bool m_held = false;
};

QueuePump* PumpOf(ThreadMessageQueue& queue) { return static_cast<QueuePump*>(queue.Pump().get()); }

void Install(ThreadMessageQueue& queue) {
  // Only threads that run Qt's event loop (the application's thread, QThreads) get a pump.
  if (!QCoreApplication::instance() || queue.Pump() || !queue.IsCurrentThread()) return;
  if (!QAbstractEventDispatcher::instance(QThread::currentThread())) return;
  int fd = queue.WakeDescriptor();
  if (fd < 0) return;
  const int set = queue.WaitSet();
  auto pump = std::make_shared<QueuePump>(queue, fd, set >= 0 ? set : fd);
  queue.SetPump(pump);
  // The pump must not outlive the application's event dispatcher of this thread.
  if (QCoreApplication::instance()->thread() == pump->thread()) {
    QObject::connect(QCoreApplication::instance(), &QObject::destroyed, pump.get(),
                     [&queue] { queue.SetPump(nullptr); });
  }
  queue.Wake();  // what was posted before the pump came
}

QueuePump* EnsurePump(ThreadMessageQueue& queue) {
  if (!PumpOf(queue)) Install(queue);
  return PumpOf(queue);
}

bool RunLoop(int& quitCode) {
  auto queue = ThreadMessageQueue::ForCurrentThread();
  QueuePump* pump = EnsurePump(*queue);
  if (!pump) return false;
  QEventLoop loop;
  pump->PushLoop(&loop);
  queue->Wake();
  quitCode = loop.exec();
  pump->PopLoop();
  return true;
}

bool WaitAndPump(int64_t timeoutMs) {
  auto queue = ThreadMessageQueue::ForCurrentThread();
  QueuePump* pump = EnsurePump(*queue);
  if (!pump) return false;
  // Qt's events are dispatched while this waits, but only a message of the queue (the pump's
  // notifier wakes Qt for it) or the bound ends the wait.
  const std::shared_ptr<void> keep = queue->Pump();  // the application may end meanwhile
  const uint64_t before = pump->DispatchedTotal();
  bool timedOut = false;
  QTimer bound;
  bound.setSingleShot(true);
  QObject::connect(&bound, &QTimer::timeout, [&timedOut] { timedOut = true; });
  bound.start(static_cast<int>(std::clamp<int64_t>(timeoutMs, 0, 1 << 30)));
  while (!timedOut && pump->DispatchedTotal() == before) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return true;
}

bool PumpQtEvents() {
  auto queue = ThreadMessageQueue::ForCurrentThread();
  if (!EnsurePump(*queue)) return false;
  QCoreApplication::processEvents();
  return true;
}

bool TakeInWindowSystemEvents(bool withInput) {
  auto queue = ThreadMessageQueue::ForCurrentThread();
  QueuePump* pump = EnsurePump(*queue);
  if (!pump) return false;
  // Qt's GLib dispatcher does not leave socket notifiers out, so the queue's own is held.
  const bool held = pump->Hold(true);
  QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers;
  if (!withInput) flags |= QEventLoop::ExcludeUserInputEvents;
  QCoreApplication::processEvents(flags);
  pump->Hold(held);
  return true;
}

const QtPumpEntries kEntries{Install, RunLoop, WaitAndPump, PumpQtEvents, TakeInWindowSystemEvents};

}  // namespace

}  // namespace platform

extern "C" __attribute__((visibility("default"))) const platform::QtPumpEntries* tavoro_qt_pump_entries() {
  return &platform::kEntries;
}
