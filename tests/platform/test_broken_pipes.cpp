// Broken pipes: once the sound layer ignores SIGPIPE, a program the player starts (the desktop's
// opener, a helper) still gets the default action, as it would from a shell.
#include <gtest/gtest.h>
#include <signal.h>

#include <optional>

#include "platform/broken_pipes.h"
#include "platform/child_program.h"

namespace {

TEST(BrokenPipes, AProgramStartedAfterwardsHasTheDefaultAction) {
  platform::IgnoreBrokenPipes();
  struct sigaction own {};
  ASSERT_EQ(sigaction(SIGPIPE, nullptr, &own), 0);
  EXPECT_EQ(own.sa_handler, SIG_IGN);
  // The child's ignored signals, from the kernel: bit 13 - 1 is SIGPIPE.
  const char* check = "ignored=$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/self/status); "
                      "[ $(( 0x$ignored & 0x1000 )) -eq 0 ]";
  EXPECT_EQ(platform::RunProgram({"sh", "-c", check}, 10000), std::optional<int>(0));
}

}  // namespace
