#include <gtest/gtest.h>

#include <atomic>

#include "platform/clock.h"
#include "platform/critical_section.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "platform/thread_annotations.h"

using namespace platform;

TEST(Event, AutoResetReleasesOneWaitAndResets) {
  Event event(false, false);
  EXPECT_EQ(event.Wait(0), WaitResult::Timeout);
  event.Set();
  EXPECT_EQ(event.Wait(0), WaitResult::Signaled);
  EXPECT_EQ(event.Wait(0), WaitResult::Timeout);
}

TEST(Event, ManualResetStaysSetUntilReset) {
  Event event(true, true);
  EXPECT_EQ(event.Wait(0), WaitResult::Signaled);
  EXPECT_EQ(event.Wait(0), WaitResult::Signaled);
  event.Reset();
  EXPECT_EQ(event.Wait(5), WaitResult::Timeout);
}

TEST(Event, NamedEventsAreSharedWithinTheProcess) {
  auto a = Event::OpenNamed("TrackPoolThread-test", true, false);
  auto b = Event::OpenNamed("TrackPoolThread-test", false, true);  // exists: keeps its kind and state
  EXPECT_EQ(a.get(), b.get());
  EXPECT_TRUE(b->IsManualReset());
  EXPECT_EQ(b->Wait(0), WaitResult::Timeout);
}

TEST(Thread, RunsJoinsAndReportsRunning) {
  Event release(true, false);
  std::atomic<int> ran{0};
  Thread thread;
  ASSERT_TRUE(thread.Start([&] {
    release.Wait(kInfinite);
    ran = 1;
  }));
  EXPECT_TRUE(thread.IsRunning());
  EXPECT_FALSE(thread.Join(10));
  release.Set();
  EXPECT_TRUE(thread.Join(kInfinite));
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(ran.load(), 1);
}

// Entering a section the thread holds is what these helpers test, so the analysis, which takes
// every section for a plain mutex, is off for them.
void EnterThreeTimes(CriticalSection& section) NO_THREAD_SAFETY_ANALYSIS {
  ScopedLock outer(section);
  ScopedLock inner(section);
  EXPECT_TRUE(section.TryEnter());
  section.Leave();
}

void IncrementHoldingTwice(CriticalSection& section, long& counter) NO_THREAD_SAFETY_ANALYSIS {
  ScopedLock lock(section);
  ScopedLock again(section);
  ++counter;
}

TEST(CriticalSection, IsRecursive) {
  for (int spinCount : {0, 1000}) {
    SCOPED_TRACE(spinCount);
    CriticalSection section(spinCount);
    EnterThreeTimes(section);
  }
}

// Two threads increment a plain counter under the section: a lost update shows an entry that
// did not exclude the other thread, whether it got in while spinning or after sleeping.
TEST(CriticalSection, ExcludesOtherThreadsWithOrWithoutSpinning) {
  for (int spinCount : {0, 1, 1000}) {
    SCOPED_TRACE(spinCount);
    CriticalSection section(spinCount);
    constexpr int kRounds = 20000;
    long counter = 0;
    auto work = [&] {
      for (int round = 0; round < kRounds; ++round) IncrementHoldingTwice(section, counter);
    };
    Thread other;
    ASSERT_TRUE(other.Start(work));
    work();
    ASSERT_TRUE(other.Join(kInfinite));
    EXPECT_EQ(counter, 2L * kRounds);
  }
}

TEST(Clock, AdvancesWithSleep) {
  uint32_t start = TickCountMs();
  SleepMs(20);
  EXPECT_GE(static_cast<uint32_t>(TickCountMs() - start), 15u);
}
