// Windows of other processes found by title and sent messages: window_holder processes stand in
// for programs with top-level windows, each in the runtime folder of the test.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "platform/process_windows.h"
#include "support/child_process.h"
#include "support/registry_sandbox.h"

namespace {

using testsupport::RuntimeSandbox;

// Starts a window_holder with one window per title, in the sandbox's environment, and waits for
// its "ready" line so the windows exist before anyone lists them; EXPECT rather than ASSERT still
// hands back the holder if no line comes.
std::unique_ptr<testsupport::ChildProcess> StartHolder(const RuntimeSandbox& sandbox, const std::vector<std::string>& titles) {
  auto holder = std::make_unique<testsupport::ChildProcess>("window_holder", titles, sandbox.Environment());
  std::string line;
  EXPECT_TRUE(holder->ReadLine(line, 30000) && line == "ready");
  return holder;
}

// Keeps the listed windows of one process; other holders in the same sandbox are left out.
std::vector<platform::OtherProcessWindow> WindowsOf(pid_t process) {
  std::vector<platform::OtherProcessWindow> found;
  for (const auto& window : platform::EnumOtherProcessWindows(10000)) {
    if (window.process == process) found.push_back(window);
  }
  return found;
}

TEST(ProcessWindows, EveryProcessAnswersWithItsTitledWindows) {
  RuntimeSandbox sandbox;
  const std::string longTitle(300, 'x');
  auto first = StartHolder(sandbox, {"Tavoro Player - a.qv1", "Other"});
  auto second = StartHolder(sandbox, {longTitle});

  std::multiset<std::string> titles;
  std::set<pid_t> processes;
  for (const auto& window : platform::EnumOtherProcessWindows(10000)) {
    titles.insert(window.title);
    processes.insert(window.process);
  }
  // A title reaches the asker cut to its examined length.
  EXPECT_EQ(titles, (std::multiset<std::string>{"Tavoro Player - a.qv1", "Other", longTitle.substr(0, 253)}));
  // Three windows from two holders must give exactly two process ids.
  EXPECT_EQ(processes.size(), 2u);
}

TEST(ProcessWindows, APostedCloseReachesOnlyItsWindowAndOrderIsKept) {
  RuntimeSandbox sandbox;
  auto holder = StartHolder(sandbox, {"first", "second"});
  const auto windows = WindowsOf(holder->Pid());
  ASSERT_EQ(windows.size(), 2u);
  // Nothing depends on the order of the list: the two windows are told apart by title.
  const auto& first = windows[0].title == "first" ? windows[0] : windows[1];
  const auto& second = windows[0].title == "first" ? windows[1] : windows[0];

  // WM_CLOSE arrives at the holder as "10", so the holder prints the message number in hex after
  // the window's title.
  ASSERT_TRUE(platform::PostMessageToOtherProcess(first, platform::WM_CLOSE, 0, 0));
  // A message whose parameters could be pointers does not cross.
  EXPECT_FALSE(platform::PostMessageToOtherProcess(second, platform::WM_USER + 1, 0, 0));
  // The refused WM_USER + 1 leaves no line, and c123 printed before the close shows that posts
  // reach the second window in the order they were sent.
  ASSERT_TRUE(platform::PostMessageToOtherProcess(second, 0xC123, 0, 0));
  ASSERT_TRUE(platform::PostMessageToOtherProcess(second, platform::WM_CLOSE, 0, 0));

  std::vector<std::string> lines;
  // Reads until ReadLine fails; the expected list shows that only after the last close, followed
  // by a zero exit status.
  for (std::string line; holder->ReadLine(line, 30000);) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"message first 10", "message second c123", "message second 10"}));
  const int status = holder->Wait();
  EXPECT_EQ(testsupport::ExitCode(status), 0);
}

TEST(ProcessWindows, AHandleThatIsNoWindowThereIsPassedOver) {
  RuntimeSandbox sandbox;
  auto holder = StartHolder(sandbox, {"only"});
  const auto windows = WindowsOf(holder->Pid());
  ASSERT_EQ(windows.size(), 1u);
  platform::OtherProcessWindow stranger = windows[0];
  // A handle shifted by 12345 still reports true, yet the next line read is the c001 message and
  // no close, so the post reached no window of the holder.
  stranger.handle += 12345;
  EXPECT_TRUE(platform::PostMessageToOtherProcess(stranger, platform::WM_CLOSE, 0, 0));
  ASSERT_TRUE(platform::PostMessageToOtherProcess(windows[0], 0xC001, 0, 0));
  std::string line;
  ASSERT_TRUE(holder->ReadLine(line, 30000));
  EXPECT_EQ(line, "message only c001");
  // The holder's only window was never closed, so it is killed and reaped here.
  holder->Kill();
  holder->Wait();
}

TEST(ProcessWindows, AProcessThatEndedIsNotWaitedFor) {
  RuntimeSandbox sandbox;
  auto holder = StartHolder(sandbox, {"gone"});
  const pid_t gone = holder->Pid();
  holder->Kill();
  holder->Wait();
  EXPECT_TRUE(platform::EnumOtherProcessWindows(10000).empty());
  // Post to the pid of a process already reaped, with handle 1, is refused.
  EXPECT_FALSE(platform::PostMessageToOtherProcess({gone, 1, "gone"}, platform::WM_CLOSE, 0, 0));
}

}  // namespace
