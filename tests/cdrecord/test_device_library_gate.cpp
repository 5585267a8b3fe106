// The device library's gate on its own: one user at a time, the holder again from any thread,
// another user refused at once on the holder's thread, waited for on another thread (answering
// that thread's windows meanwhile) and refused after the bound.
#include <gtest/gtest.h>

#include <chrono>

#include "cdrecord/action_window.h"
#include "cdrecord/device_library_gate.h"
#include "platform/event.h"
#include "platform/thread.h"

namespace {

using cdrecord::CDeviceLibraryGate;

// Users are told apart by address, as recorders are.
struct GateUsers {
  int first = 0;
  int second = 0;
};

// A bound no test here should reach: a wait that ran into it would be the fault.
constexpr int64_t kGenerousBoundMs = 60000;

TEST(DeviceLibraryGate, TheHolderEntersAgainFromAnyThreadAndTheLastLeaveLetsOthersIn) {
  CDeviceLibraryGate gate(kGenerousBoundMs);
  GateUsers users;
  ASSERT_TRUE(gate.Enter(&users.first));
  ASSERT_TRUE(gate.Enter(&users.first));
  // A recording's write thread: the same user on another thread.
  bool enteredThere = false;
  platform::Thread other;
  ASSERT_TRUE(other.Start([&] {
    enteredThere = gate.Enter(&users.first);
    if (enteredThere) gate.Leave(&users.first);
  }));
  ASSERT_TRUE(other.Join(kGenerousBoundMs));
  EXPECT_TRUE(enteredThere);
  // A leave by a user that does not hold the gate changes nothing.
  gate.Leave(&users.second);
  gate.Leave(&users.first);
  EXPECT_TRUE(gate.IsHeldBy(&users.first));
  gate.Leave(&users.first);
  EXPECT_FALSE(gate.IsHeldBy(&users.first));
  ASSERT_TRUE(gate.Enter(&users.second));
  EXPECT_TRUE(gate.IsHeldBy(&users.second));
  gate.Leave(&users.second);
}

TEST(DeviceLibraryGate, AnotherUserOnTheHoldersThreadIsRefusedWithoutWaiting) {
  CDeviceLibraryGate gate(kGenerousBoundMs);
  GateUsers users;
  ASSERT_TRUE(gate.Enter(&users.first));
  // Waiting here would wait for this thread's own caller: the full bound, then a refusal.
  const auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(gate.Enter(&users.second));
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(kGenerousBoundMs / 2));
  EXPECT_TRUE(gate.IsHeldBy(&users.first));
  EXPECT_FALSE(gate.IsHeldBy(&users.second));
  gate.Leave(&users.first);
}

TEST(DeviceLibraryGate, AnotherThreadsUserGetsTheGateOnlyAfterTheHolderLeft) {
  CDeviceLibraryGate gate(kGenerousBoundMs);
  GateUsers users;
  ASSERT_TRUE(gate.Enter(&users.first));
  platform::Event entering(true, false);
  // Written by the holder just before it leaves, read by the waiter once it is in: the gate is
  // all that orders the two (a race otherwise, which TSan names).
  int writtenByHolder = 0;
  int seenByWaiter = -1;
  bool entered = false;
  platform::Thread waiter;
  ASSERT_TRUE(waiter.Start([&] {
    entering.Set();
    entered = gate.Enter(&users.second);
    if (!entered) return;
    seenByWaiter = writtenByHolder;
    gate.Leave(&users.second);
  }));
  ASSERT_EQ(entering.Wait(kGenerousBoundMs), platform::WaitResult::Signaled);
  writtenByHolder = 1;
  gate.Leave(&users.first);
  ASSERT_TRUE(waiter.Join(kGenerousBoundMs));
  EXPECT_TRUE(entered);
  EXPECT_EQ(seenByWaiter, 1);
}

TEST(DeviceLibraryGate, AnotherThreadsUserIsRefusedAfterTheBound) {
  CDeviceLibraryGate gate(20);
  GateUsers users;
  ASSERT_TRUE(gate.Enter(&users.first));
  bool entered = true;
  platform::Thread waiter;
  ASSERT_TRUE(waiter.Start([&] { entered = gate.Enter(&users.second); }));
  ASSERT_TRUE(waiter.Join(kGenerousBoundMs));
  EXPECT_FALSE(entered);
  EXPECT_TRUE(gate.IsHeldBy(&users.first));
  gate.Leave(&users.first);
}

// The holder on another thread lets go only when a window of the waiting thread has answered a
// message: a waiter that did not dispatch would reach its bound and be refused.
TEST(DeviceLibraryGate, AWindowThreadAnswersItsWindowsWhileItWaits) {
  CDeviceLibraryGate gate(kGenerousBoundMs / 2);
  GateUsers users;
  platform::Event held(true, false);
  platform::Event answered(true, false);
  platform::Thread holder;
  ASSERT_TRUE(holder.Start([&] {
    if (!gate.Enter(&users.first)) return;
    held.Set();
    answered.Wait(kGenerousBoundMs);
    gate.Leave(&users.first);
  }));
  ASSERT_EQ(held.Wait(kGenerousBoundMs), platform::WaitResult::Signaled);
  cdrtest::ActionWindow window([&answered] { answered.Set(); });
  ASSERT_TRUE(window.Post());
  EXPECT_TRUE(gate.Enter(&users.second));
  EXPECT_EQ(answered.Wait(0), platform::WaitResult::Signaled);
  gate.Leave(&users.second);
  answered.Set();
  ASSERT_TRUE(holder.Join(kGenerousBoundMs));
}

}  // namespace
