// A window thread's queue under every side at once, 100 rounds: one thread posts numbered
// messages, one sends and checks each answer, one sets and kills timers, and one keeps sending
// until the window's thread has ended, racing its close. Each round checks that the posts
// arrived in order and whole, that every answer came from the window, and that the racing
// sender was answered 0 only once the window was gone. Run under ThreadSanitizer, it shows any
// queue member touched outside the queue's lock.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "message_test_support.h"
#include "platform/event.h"
#include "platform/thread.h"
#include "platform/window_messages.h"

using namespace messagetest;

namespace {

constexpr int kStressQueueRounds = 100;
constexpr int kStressMessages = 200;
constexpr int64_t kStressJoinMs = 30000;
constexpr UINT WM_STRESS_POST = WM_APP + 31;
constexpr UINT WM_STRESS_ASK = WM_APP + 32;
constexpr UINT WM_STRESS_DONE = WM_APP + 33;
constexpr WPARAM kStressWorkers = 3;  // the poster, the sender and the timer thread

struct StressRound {
  Event windowReady{true, false};
  std::atomic<HWND> window{nullptr};
  std::atomic<bool> windowGone{false};
  // Owned by the window thread until it has been joined.
  int nextPost = 0;
  bool postsInOrder = true;
  int timerTicks = 0;
  int answered = 0;
  // The racing sender's findings.
  std::atomic<int> racerAnswers{0};
  std::atomic<bool> racerWrongAnswer{false};
  std::atomic<bool> racerZeroWhileAlive{false};
};

void RunStressWindow(StressRound& round) {
  WPARAM done = 0;
  {
    FunctionWindow window([&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      switch (message) {
        case WM_STRESS_POST:
          round.postsInOrder &= lParam == round.nextPost++;
          return 0;
        case WM_STRESS_ASK:
          ++round.answered;
          return static_cast<LRESULT>(wParam) * 2 + 1;
        case WM_TIMER:
          ++round.timerTicks;
          return 0;
        case WM_STRESS_DONE:
          if (++done == kStressWorkers) PostQuitMessage(0);
          return 0;
        default:
          return 0;
      }
    });
    round.window = window.Handle();
    round.windowReady.Set();
    MSG message;
    while (GetMessage(message, nullptr)) DispatchMessage(message);
    round.windowGone = true;
  }
}

TEST(MessageQueueStress, PostSendTimersAndCloseFromEverySide) {
  for (int index = 0; index < kStressQueueRounds; ++index) {
    SCOPED_TRACE(index);
    StressRound round;
    Thread owner, poster, sender, timers, racer;
    ASSERT_TRUE(owner.Start([&] { RunStressWindow(round); }));
    ASSERT_EQ(round.windowReady.Wait(kStressJoinMs), WaitResult::Signaled);
    const HWND target = round.window;
    ASSERT_TRUE(racer.Start([&] {
      for (WPARAM i = 0;; ++i) {
        const LRESULT answer = SendMessage(target, WM_STRESS_ASK, i, 0);
        if (answer == 0) {
          if (!round.windowGone && IsWindow(target)) round.racerZeroWhileAlive = true;
          return;
        }
        if (answer != static_cast<LRESULT>(i) * 2 + 1) round.racerWrongAnswer = true;
        ++round.racerAnswers;
      }
    }));
    ASSERT_TRUE(poster.Start([&] {
      for (int i = 0; i < kStressMessages; ++i) EXPECT_TRUE(PostMessage(target, WM_STRESS_POST, 0, i));
      PostMessage(target, WM_STRESS_DONE, 0, 0);
    }));
    ASSERT_TRUE(sender.Start([&] {
      for (int i = 0; i < kStressMessages; ++i) EXPECT_EQ(SendMessage(target, WM_STRESS_ASK, i, 0), i * 2 + 1);
      PostMessage(target, WM_STRESS_DONE, 0, 0);
    }));
    ASSERT_TRUE(timers.Start([&] {
      for (uintptr_t i = 0; i < kStressMessages; ++i) {
        EXPECT_EQ(SetTimer(target, 1 + i % 4, 1), 1 + i % 4);
        if (i % 2) KillTimer(target, 1 + i % 4);
      }
      PostMessage(target, WM_STRESS_DONE, 0, 0);
    }));
    for (Thread* thread : {&poster, &sender, &timers, &owner, &racer}) ASSERT_TRUE(thread->Join(kStressJoinMs));
    EXPECT_TRUE(round.postsInOrder);
    EXPECT_EQ(round.nextPost, kStressMessages);
    EXPECT_EQ(round.answered, kStressMessages + round.racerAnswers.load());
    EXPECT_FALSE(round.racerWrongAnswer);
    EXPECT_FALSE(round.racerZeroWhileAlive);
    EXPECT_FALSE(IsWindow(target));
  }
}

}  // namespace
