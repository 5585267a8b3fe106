/*
 * Exercises the window-message layer within one process. It covers posts from several threads
 * arriving in order on the owner thread, through GetMessage and through the Qt loop, and refusals
 * for unknown or ended windows. It also covers same-thread and cross-thread SendMessage, a
 * timed-out send, a send back to the waiting thread, a window destroyed under a waiting sender,
 * timers per window and id, thread messages, and the helpers PumpWaitingMessages,
 * TakePostedMessage and WaitAndPumpMessages. Cross-thread tests hand the window's handle over
 * through an Event set once the window exists, and end a loop from its own handler with
 * PostQuitMessage.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <vector>

#include "message_test_support.h"
#include "platform/event.h"
#include "platform/message_queue.h"
#include "platform/qt_message_pump.h"
#include "platform/thread.h"
#include "platform/window_messages.h"

using namespace messagetest;

namespace {

// Registered during static initialisation, so the Qt application object and the private runtime
// folder are set up before any test here runs.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new MessageTestEnvironment());

// Each test's handler reacts only to the ones of these it uses and answers 0 to everything else.
constexpr UINT WM_TEST_VALUE = WM_APP + 1;
constexpr UINT WM_TEST_DONE = WM_APP + 2;
constexpr UINT WM_TEST_ASK = WM_USER + 7;

// Posts from several threads; the owner thread takes them with the given loop and checks that
// every message arrived on it and each poster's messages came in order.
void CheckPostedInOrder(bool qtLoop) {
  constexpr int kPosters = 4;
  constexpr int kPerPoster = 2000;
  // Poster p sends lParam 0 to 1999 with wParam p, so each arrival must equal next[p], which then
  // advances; a single gap or swap clears inOrder.
  std::vector<int> next(kPosters, 0);
  int done = 0;
  bool inOrder = true;
  uint64_t owner = CurrentThreadId();
  bool onOwner = true;
  FunctionWindow window([&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    // One dispatch on any other thread clears onOwner for good.
    onOwner &= CurrentThreadId() == owner;
    if (message == WM_TEST_VALUE) {
      inOrder &= lParam == next[wParam]++;
    } else if (message == WM_TEST_DONE && ++done == kPosters) {
      PostQuitMessage(7);
    }
    return 0;
  });
  std::vector<std::unique_ptr<Thread>> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.push_back(std::make_unique<Thread>());
    // Posters may run before the loop below starts; their posts wait in the owner's queue
    // meanwhile.
    posters.back()->Start([&, p] {
      for (int i = 0; i < kPerPoster; ++i) EXPECT_TRUE(PostMessage(window.Handle(), WM_TEST_VALUE, p, i));
      PostMessage(window.Handle(), WM_TEST_DONE, p, 0);
    });
  }
  int code;
  if (qtLoop) {
    code = RunMessageLoop();
  } else {
    MSG message;
    while (GetMessage(message, nullptr)) DispatchMessage(message);
    // GetMessage returns false on the quit message and leaves the PostQuitMessage code in wParam,
    // while RunMessageLoop returns that code directly.
    code = static_cast<int>(message.wParam);
  }
  // Joined only after the loop, because the posters finished posting before the last WM_TEST_DONE
  // arrived.
  for (auto& poster : posters) ASSERT_TRUE(poster->Join(10000));
  EXPECT_EQ(code, 7);
  EXPECT_TRUE(inOrder);
  EXPECT_TRUE(onOwner);
  for (int p = 0; p < kPosters; ++p) EXPECT_EQ(next[p], kPerPoster) << p;
}

}  // namespace

TEST(PostMessage, ArrivesOnTheOwnerThreadInOrderThroughGetMessage) { CheckPostedInOrder(false); }

TEST(PostMessage, ArrivesOnTheOwnerThreadInOrderThroughQtEventLoop) { CheckPostedInOrder(true); }

TEST(PostMessage, UnknownWindowAndEndedThreadAreRefused) {
  // A handle value no window was created with must be refused.
  EXPECT_FALSE(PostMessage(reinterpret_cast<HWND>(0x12345), WM_TEST_VALUE, 0, 0));
  HWND stale = nullptr;
  Thread owner;
  owner.Start([&] {
    // The window is destroyed when the thread function returns, so stale names a window already
    // gone once Join succeeds.
    FunctionWindow window(nullptr);
    stale = window.Handle();
  });
  ASSERT_TRUE(owner.Join(10000));
  EXPECT_FALSE(IsWindow(stale));
  EXPECT_FALSE(PostMessage(stale, WM_TEST_VALUE, 0, 0));
  // A send to a destroyed window returns 0 instead of waiting.
  EXPECT_EQ(SendMessage(stale, WM_TEST_ASK, 1, 2), 0);
}

TEST(SendMessage, SameThreadCallsTheWindowDirectly) {
  int calls = 0;
  FunctionWindow window([&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message != WM_TEST_ASK) return 0;
    ++calls;
    // With wParam 4 and lParam 2 the answer is 4*100+2 = 402. calls being 1 shows the handler ran
    // once, inside SendMessage.
    return static_cast<LRESULT>(wParam) * 100 + lParam;
  });
  EXPECT_EQ(SendMessage(window.Handle(), WM_TEST_ASK, 4, 2), 402);
  EXPECT_EQ(calls, 1);
}

TEST(SendMessage, AcrossThreadsBlocksUntilTheOwnerAnswers) {
  Event windowReady(true, false);
  HWND target = nullptr;
  std::atomic<uint64_t> handledOn{0};
  Thread owner;
  owner.Start([&] {
    FunctionWindow window([&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      if (message != WM_TEST_ASK) return 0;
      handledOn = CurrentThreadId();
      // The quit is posted during the send, so the owner's loop ends right after answering. 40 + 2
      // gives 42.
      PostQuitMessage(0);
      return static_cast<LRESULT>(wParam) + lParam;
    });
    target = window.Handle();
    windowReady.Set();
    MSG message;
    while (GetMessage(message, nullptr)) DispatchMessage(message);
  });
  ASSERT_EQ(windowReady.Wait(10000), WaitResult::Signaled);
  uint64_t ownerThread = 0;
  EXPECT_EQ(SendMessage(target, WM_TEST_ASK, 40, 2), 42);
  // Read after SendMessage has returned, when the handler has already stored the id of the thread
  // it ran on.
  ownerThread = handledOn.load();
  EXPECT_NE(ownerThread, 0u);
  EXPECT_NE(ownerThread, CurrentThreadId());
  ASSERT_TRUE(owner.Join(10000));
}

TEST(SendMessage, BoundPassesAndTheUndeliveredMessageIsTakenBack) {
  Event windowReady(true, false);
  Event release(true, false);
  HWND target = nullptr;
  std::atomic<int> asked{0};
  Thread owner;
  owner.Start([&] {
    FunctionWindow window([&](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
      if (message == WM_TEST_ASK) ++asked;
      if (message == WM_TEST_DONE) PostQuitMessage(0);
      return 1;
    });
    target = window.Handle();
    windowReady.Set();
    // While the owner blocks here nothing is taken from its queue, so the 20 ms send bound must
    // pass.
    release.Wait(kInfinite);  // busy: takes no message until released
    MSG message;
    while (GetMessage(message, nullptr)) DispatchMessage(message);
  });
  ASSERT_EQ(windowReady.Wait(10000), WaitResult::Signaled);
  LRESULT result = 99;
  EXPECT_FALSE(SendMessageTimeout(target, WM_TEST_ASK, 0, 0, 20, &result));
  // The failed send also overwrites the result with 0, replacing the 99.
  EXPECT_EQ(result, 0);
  release.Set();
  // Sent after the release. If the timed-out WM_TEST_ASK had stayed queued, it would be dispatched
  // before this and asked would not be 0. The handler answers every message with 1.
  EXPECT_EQ(SendMessage(target, WM_TEST_DONE, 0, 0), 1);
  ASSERT_TRUE(owner.Join(10000));
  EXPECT_EQ(asked.load(), 0);
}

TEST(SendMessage, TwoThreadsSendingToEachOtherBothGetAnswers) {
  // The main thread sends to B; B's handler sends back to the main thread's window, which is
  // answered while the main thread waits.
  FunctionWindow mainWindow([](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
    // Runs on the main thread while that thread is itself blocked sending to B.
    return message == WM_TEST_ASK ? static_cast<LRESULT>(wParam) * 2 : 0;
  });
  Event windowReady(true, false);
  HWND other = nullptr;
  Thread threadB;
  threadB.Start([&] {
    FunctionWindow window([&](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
      if (message != WM_TEST_ASK) return 0;
      PostQuitMessage(0);
      // B receives 10, sends 11 back to the main window, which answers 22 while its own send
      // waits, and B adds 1 to give 23. The quit posted first ends B's loop once this answer
      // returns.
      return SendMessage(mainWindow.Handle(), WM_TEST_ASK, wParam + 1, 0) + 1;
    });
    other = window.Handle();
    windowReady.Set();
    MSG message;
    while (GetMessage(message, nullptr)) DispatchMessage(message);
  });
  ASSERT_EQ(windowReady.Wait(10000), WaitResult::Signaled);
  EXPECT_EQ(SendMessage(other, WM_TEST_ASK, 10, 0), 23);
  ASSERT_TRUE(threadB.Join(10000));
}

TEST(SendMessage, WaitingSenderGetsZeroWhenTheWindowIsDestroyed) {
  Event windowReady(true, false);
  Event sendQueued(true, false);
  HWND target = nullptr;
  Thread owner;
  owner.Start([&] {
    // Held by a unique_ptr so the window can be destroyed at a chosen moment without any message
    // being taken.
    auto window = std::make_unique<FunctionWindow>([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 5; });
    target = window->Handle();
    windowReady.Set();
    // Wait until the sender's message is in this thread's queue, then destroy the window
    // without taking it.
    sendQueued.Wait(kInfinite);
    window.reset();
  });
  ASSERT_EQ(windowReady.Wait(10000), WaitResult::Signaled);
  // The sent message is queued by hand through the window's queue rather than SendMessage, so the
  // test knows it is queued before sendQueued lets the owner destroy the window.
  auto queue = WindowQueue(target);
  ASSERT_TRUE(queue);
  auto sent = std::make_shared<ThreadMessageQueue::SentMessage>();
  sent->msg = MSG{target, WM_TEST_ASK, 0, 0, 0};
  sent->sender = ThreadMessageQueue::ForCurrentThread();
  ASSERT_TRUE(queue->QueueSent(sent));
  sendQueued.Set();
  // The sender is expected to get a reply with result 0, though the handler would have answered 5.
  EXPECT_TRUE(sent->sender->WaitForReply(*sent, std::chrono::steady_clock::now() + std::chrono::seconds(10)));
  EXPECT_EQ(sent->result, 0);
  ASSERT_TRUE(owner.Join(10000));
}

TEST(Timers, FirePerWindowAndIdUntilKilled) {
  std::map<std::pair<HWND, WPARAM>, int> fired;
  HWND first = nullptr;
  // Window a's id 1 fires every 2 ms, its id 2 every 5 ms, and b's id 1 every 3 ms. The third tick
  // of a's id 2 kills a's id 1, and the eighth ends the loop.
  auto handler = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
    if (message != WM_TIMER) return 0;
    int count = ++fired[{hwnd, wParam}];
    if (hwnd == first && wParam == 2 && count == 3) KillTimer(first, 1);
    if (hwnd == first && wParam == 2 && count == 8) PostQuitMessage(0);
    return 0;
  };
  FunctionWindow a(handler), b(handler);
  first = a.Handle();
  ASSERT_EQ(SetTimer(a.Handle(), 1, 2), 1u);
  ASSERT_EQ(SetTimer(a.Handle(), 2, 5), 2u);
  ASSERT_EQ(SetTimer(b.Handle(), 1, 3), 1u);
  // Id 0 and an unknown window are refused with 0 and add no timer, so fired ends up with three
  // keys.
  EXPECT_EQ(SetTimer(a.Handle(), 0, 5), 0u);
  EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(0x999), 1, 5), 0u);
  RunMessageLoop();
  int killedAt = fired[{a.Handle(), 1}];
  EXPECT_GE(killedAt, 1);
  int secondWindow = fired[{b.Handle(), 1}];
  EXPECT_GE(secondWindow, 1);
  EXPECT_EQ(fired.size(), 3u);
  // After the kill the first timer fired no more: run until the second fires five times more.
  fired[{a.Handle(), 2}] = 3;
  RunMessageLoop();
  int afterKill = fired[{a.Handle(), 1}];
  EXPECT_EQ(afterKill, killedAt);
  // The killed timer is already gone, so killing it again fails; the other two are still set.
  EXPECT_FALSE(KillTimer(a.Handle(), 1));
  EXPECT_TRUE(KillTimer(a.Handle(), 2));
  EXPECT_TRUE(KillTimer(b.Handle(), 1));
}

TEST(ThreadMessages, ReachTheThreadQueueAndQuitEndsItsLoop) {
  Event started(true, false);
  std::atomic<uint64_t> threadId{0};
  std::vector<LPARAM> received;
  Thread worker;
  worker.Start([&] {
    threadId = CurrentThreadId();
    // Called before started is set, so the thread's queue exists when the posts below arrive; the
    // thread has no window.
    ThreadMessageQueue::ForCurrentThread();
    started.Set();
    MSG message;
    while (GetMessage(message, nullptr))
      if (message.message == WM_TEST_VALUE && message.hwnd == nullptr) received.push_back(message.lParam);
  });
  ASSERT_EQ(started.Wait(10000), WaitResult::Signaled);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(PostThreadMessage(threadId, WM_TEST_VALUE, 0, i));
  // A WM_QUIT posted as a thread message also ends GetMessage, after the five values queued before
  // it.
  EXPECT_TRUE(PostThreadMessage(threadId, WM_QUIT, 0, 0));
  ASSERT_TRUE(worker.Join(10000));
  EXPECT_EQ(received, (std::vector<LPARAM>{0, 1, 2, 3, 4}));
  // Once the thread has ended, its id no longer accepts posts.
  EXPECT_FALSE(PostThreadMessage(threadId, WM_TEST_VALUE, 0, 0));  // the thread has ended
}

TEST(PumpWaitingMessages, DispatchesWhatWaitsAndKeepsAQuitForTheLoop) {
  int values = 0;
  FunctionWindow window([&](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
    if (message == WM_TEST_VALUE) ++values;
    return 0;
  });
  for (int i = 0; i < 3; ++i) PostMessage(window.Handle(), WM_TEST_VALUE, 0, 0);
  PostQuitMessage(3);
  // Dispatches the three values but leaves the quit queued, so RunMessageLoop returns its code 3
  // at once.
  PumpWaitingMessages();
  EXPECT_EQ(values, 3);
  EXPECT_EQ(RunMessageLoop(), 3);
}

// Only the message of that window, id and lParam leaves the queue; the rest come in their order.
TEST(TakePostedMessage, TakesOneReportOutOfTurnAndLeavesTheRestInOrder) {
  std::vector<std::pair<UINT, LPARAM>> delivered;
  const FunctionWindow::Handler record = [&](HWND, UINT message, WPARAM, LPARAM lParam) -> LRESULT {
    delivered.emplace_back(message, lParam);
    return 0;
  };
  FunctionWindow window(record), other(record);
  PostMessage(window.Handle(), WM_TEST_VALUE, 0, 1);
  PostMessage(other.Handle(), WM_TEST_ASK, 0, 2);
  PostMessage(window.Handle(), WM_TEST_DONE, 0, 2);
  PostMessage(window.Handle(), WM_TEST_ASK, 0, 2);
  PostMessage(window.Handle(), WM_TEST_ASK, 0, 3);
  MSG taken;
  // The match is on window, message and lParam. Only the window's first WM_TEST_ASK with lParam 2
  // is taken; other's WM_TEST_ASK and the WM_TEST_DONE, both with lParam 2, stay queued.
  ASSERT_TRUE(TakePostedMessage(taken, window.Handle(), WM_TEST_ASK, 2));
  EXPECT_EQ(taken.hwnd, window.Handle());
  EXPECT_EQ(taken.message, WM_TEST_ASK);
  EXPECT_EQ(taken.lParam, 2);
  EXPECT_FALSE(TakePostedMessage(taken, window.Handle(), WM_TEST_ASK, 2)) << "taken twice";
  EXPECT_FALSE(TakePostedMessage(taken, window.Handle(), WM_TEST_ASK, 4));
  PumpWaitingMessages();
  // The rest are dispatched in post order with the taken one missing.
  EXPECT_EQ(delivered, (std::vector<std::pair<UINT, LPARAM>>{{WM_TEST_VALUE, 1}, {WM_TEST_ASK, 2}, {WM_TEST_DONE, 2}, {WM_TEST_ASK, 3}}));
}

namespace {

// Another thread posts to a window of the waiting thread while it waits; the wait has a bound far
// beyond the test's time limit, so only the post can end it, and the message is dispatched
// before the call returns.
void CheckWaitEndsAtAPost() {
  Event waiting(true, false);
  int values = 0;
  FunctionWindow window([&](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
    if (message == WM_TEST_VALUE) ++values;
    return 0;
  });
  Thread poster;
  poster.Start([&] {
    // waiting is set just before the wait starts, so the post may land just before or during
    // WaitAndPumpMessages; either way it must be dispatched by it.
    if (waiting.Wait(10000) == WaitResult::Signaled) PostMessage(window.Handle(), WM_TEST_VALUE, 0, 0);
  });
  waiting.Set();
  // An hour's bound means only the post can end this wait within the test's time limit.
  WaitAndPumpMessages(3'600'000);
  EXPECT_EQ(values, 1);
  ASSERT_TRUE(poster.Join(10000));
  // With nothing posted the bound ends the wait.
  WaitAndPumpMessages(1);
  // values staying at 1 shows the 1 ms wait ended without dispatching anything.
  EXPECT_EQ(values, 1);
}

}  // namespace

TEST(WaitAndPumpMessages, APostFromAnotherThreadEndsTheWaitInQtsLoop) { CheckWaitEndsAtAPost(); }

TEST(WaitAndPumpMessages, APostFromAnotherThreadEndsTheWaitWithoutQt) {
  Thread plain;
  // The same check on a fresh thread, which by the test's name waits without Qt's loop.
  plain.Start([] { CheckWaitEndsAtAPost(); });
  ASSERT_TRUE(plain.Join(60000));
}
