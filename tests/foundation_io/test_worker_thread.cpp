#include "foundation/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/event.h"
#include "platform/thread.h"

using foundation::CWorkerThread;

namespace {

// A worker that counts the signals it is woken by until it is asked to stop. It tells the test
// through events when it is about to wait and when it has been woken.
struct Counter {
  CWorkerThread worker;
  std::atomic<int> wakeups{0};
  platform::Event waiting{false, false};
  platform::Event woken{false, false};
  int64_t waitMs = 0;

  static void Run(void* self) {
    auto* counter = static_cast<Counter*>(self);
    while (true) {
      counter->waiting.Set();
      counter->worker.Wait(counter->waitMs);
      if (counter->worker.IsStopRequested()) break;
      ++counter->wakeups;
      counter->woken.Set();
    }
    counter->worker.Exit();
  }
};

constexpr int64_t kBoundMs = 5000;

TEST(WorkerThread, WithoutAThread) {
  CWorkerThread worker;
  EXPECT_EQ(worker.IsRunning(), 0);
  EXPECT_EQ(worker.Terminate(), 0);
  EXPECT_EQ(worker.SetPriority(platform::ThreadPriority::Normal), 0);
  EXPECT_EQ(worker.Start(nullptr, nullptr), -1);
}

TEST(WorkerThread, EachSignalWakesOneWait) {
  Counter counter;
  ASSERT_EQ(counter.worker.Start(&Counter::Run, &counter), 0);
  EXPECT_EQ(counter.worker.IsRunning(), 1);
  for (int i = 1; i <= 3; ++i) {
    ASSERT_EQ(counter.waiting.Wait(kBoundMs), platform::WaitResult::Signaled);
    EXPECT_EQ(counter.worker.Signal(), 0);
    ASSERT_EQ(counter.woken.Wait(kBoundMs), platform::WaitResult::Signaled);
    EXPECT_EQ(counter.wakeups, i);
  }
  EXPECT_EQ(counter.worker.Terminate(5000), 1);
  EXPECT_EQ(counter.worker.IsRunning(), 0);
  EXPECT_EQ(counter.wakeups, 3);
}

// A signal given before the worker first waits is kept: the worker cannot miss its stop.
TEST(WorkerThread, ASignalBeforeTheFirstWaitIsKept) {
  CWorkerThread worker;
  EXPECT_EQ(worker.Signal(), 0);
  EXPECT_EQ(worker.Wait(0), 0);  // returns at once instead of waiting without limit
}

// A wait without limit outlasts a limited wait begun after it: the limited worker's timeout is
// the event that shows time has passed, and the unlimited worker's count is read after it.
TEST(WorkerThread, ZeroAndNegativeWaitsHaveNoLimit) {
  for (int64_t ms : {0, -5}) {
    SCOPED_TRACE(ms);
    Counter unlimited;
    unlimited.waitMs = ms;
    ASSERT_EQ(unlimited.worker.Start(&Counter::Run, &unlimited), 0);
    ASSERT_EQ(unlimited.waiting.Wait(kBoundMs), platform::WaitResult::Signaled);
    Counter limited;
    limited.waitMs = 20;
    ASSERT_EQ(limited.worker.Start(&Counter::Run, &limited), 0);
    ASSERT_EQ(limited.woken.Wait(kBoundMs), platform::WaitResult::Signaled) << "a limited wait ran out";
    EXPECT_EQ(unlimited.wakeups, 0);
    // Still waiting, not gone: the signal is what ends the wait.
    EXPECT_EQ(unlimited.worker.Signal(), 0);
    ASSERT_EQ(unlimited.woken.Wait(kBoundMs), platform::WaitResult::Signaled);
    EXPECT_EQ(unlimited.wakeups, 1);
    EXPECT_EQ(limited.worker.Terminate(5000), 1);
    EXPECT_EQ(unlimited.worker.Terminate(5000), 1);
  }
}

// Terminate never kills: a worker that ignores its stop flag keeps running past the bounded
// wait, and ends by itself later.
TEST(WorkerThread, TerminateIsABoundedWaitNotAKill) {
  struct Busy {
    CWorkerThread worker;
    platform::Event release{true, false};
    static void Run(void* self) {
      // Ignores its stop flag until released.
      static_cast<Busy*>(self)->release.Wait(kBoundMs);
    }
  } busy;
  ASSERT_EQ(busy.worker.Start(&Busy::Run, &busy), 0);
  EXPECT_EQ(busy.worker.Terminate(20), 0);
  EXPECT_EQ(busy.worker.IsRunning(), 1);
  EXPECT_TRUE(busy.worker.IsStopRequested());
  busy.release.Set();
  // Released, it ends by itself: Terminate waits for that (and answers 0 when it has ended
  // before the call).
  busy.worker.Terminate(kBoundMs);
  EXPECT_EQ(busy.worker.IsRunning(), 0);
}

TEST(WorkerThread, AProcedureThatReturnedIsNotRunning) {
  // Declared before the worker, whose destructor joins the second run, which writes it.
  std::atomic<bool> ran{false};
  CWorkerThread worker;
  struct Job {
    static void Run(void* flag) { *static_cast<std::atomic<bool>*>(flag) = true; }
  };
  ASSERT_EQ(worker.Start(&Job::Run, &ran), 0);
  // The bounded wait for the end; the job has nothing to stop.
  worker.Terminate(kBoundMs);
  EXPECT_EQ(worker.IsRunning(), 0);
  EXPECT_TRUE(ran);
  EXPECT_EQ(worker.Terminate(), 0);
  // A new start clears the stop flag of the last run.
  worker.RequestStop();
  ASSERT_EQ(worker.Start(&Job::Run, &ran), 0);
  EXPECT_FALSE(worker.IsStopRequested());
}

}  // namespace
