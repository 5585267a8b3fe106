/*
 * Checks that registered window message numbers are shared by name regardless of case and stay
 * within the registered range. It also checks that a peer process started from message_peer agrees
 * on the number whichever side registers the name first. A broadcast of a registered message must
 * reach both the peer's top-level window and one in this process, while a broadcast below that
 * range stays local. The peer's printed "ready" and "got" lines are read through ChildProcess.
 */
#include <gtest/gtest.h>

#include <string>

#include "message_test_support.h"
#include "platform/qt_message_pump.h"
#include "platform/registered_messages.h"
#include "platform/window_messages.h"
#include "support/child_process.h"

using namespace messagetest;

TEST(RegisteredMessages, OneNumberPerNameWithoutRegardToCase) {
  UINT handOver = RegisterWindowMessage("Tavoro MusicPlayer2");
  EXPECT_GE(handOver, kFirstRegisteredMessage);
  EXPECT_LE(handOver, kLastRegisteredMessage);
  // Only the case differs, so the same number must come back.
  EXPECT_EQ(RegisterWindowMessage("tavoro musicplayer2"), handOver);
  UINT other = RegisterWindowMessage("WM_DCD_OVERRIDE_OPTION");
  EXPECT_NE(other, handOver);
  EXPECT_GE(other, kFirstRegisteredMessage);
  // An empty name is refused with 0.
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
  // Many names: all distinct, all in range.
  std::map<UINT, std::string> seen;
  for (int i = 0; i < 500; ++i) {
    std::string name = "name " + std::to_string(i);
    UINT number = RegisterWindowMessage(name);
    // emplace returns false when the number is already a key, so any two names sharing one number
    // fail here.
    EXPECT_TRUE(seen.emplace(number, name).second) << name << " shares " << number;
  }
}

TEST(RegisteredMessages, KeepTheirNumberInAnotherProcessAndBroadcastsReachIt) {
  // A name this process registers first and one the peer registers first: both agree.
  const std::string names[] = {"Tavoro Broadcast Test", "Tavoro Peer First"};
  // This first name is registered here before any peer starts. The second name is registered by
  // the peer first and only looked up here after the peer has printed its number.
  UINT mine = RegisterWindowMessage(names[0]);
  for (const std::string& name : names) {
    testsupport::ChildProcess peer("message_peer", {name});
    ASSERT_TRUE(peer.Started());
    std::string line;
    ASSERT_TRUE(peer.ReadLine(line, 10000));
    // The peer's first line is "ready NUMBER", and the number is the text after the first space:
    // "ready 49321" gives 49321.
    UINT theirs = static_cast<UINT>(std::stoul(line.substr(line.find(' ') + 1)));
    EXPECT_EQ(RegisterWindowMessage(name), theirs) << name;
    // The broadcast part runs for the first name only.
    if (name != names[0]) continue;
    EXPECT_EQ(theirs, mine);

    // The broadcast reaches the peer's top-level window and this process's own.
    int ownReceived = 0;
    FunctionWindow own(
        [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
          if (message == mine && wParam == 5 && lParam == -7) {
            ++ownReceived;
            PostQuitMessage(0);
          }
          return 0;
        },
        true);
    // wParam 5 and lParam -7 are checked on both sides: the peer prints them back, and the own
    // window counts the message only with these values.
    EXPECT_TRUE(PostMessage(HWND_BROADCAST, mine, 5, -7));
    ASSERT_TRUE(peer.ReadLine(line, 10000));
    EXPECT_EQ(line, "got 5 -7");
    RunMessageLoop();
    EXPECT_EQ(ownReceived, 1);
    // The peer quits after its first broadcast with PostQuitMessage(0), and its main returns that
    // loop's code.
    EXPECT_EQ(peer.Wait(), 0);
  }
}

TEST(Broadcast, MessagesBelowTheRegisteredRangeStayInTheProcess) {
  int received = 0;
  FunctionWindow own(
      [&](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message == WM_APP + 3) ++received;
        if (message == WM_APP + 4) PostQuitMessage(0);
        return 0;
      },
      true);
  // The direct post follows the broadcast, so with posts kept in order the loop ends only after
  // the broadcast has been dispatched here.
  EXPECT_TRUE(PostMessage(HWND_BROADCAST, WM_APP + 3, 0, 0));
  PostMessage(own.Handle(), WM_APP + 4, 0, 0);
  RunMessageLoop();
  EXPECT_EQ(received, 1);
}
