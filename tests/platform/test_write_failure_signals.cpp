// Write failures: once the sound layer ignores SIGPIPE and the file writers SIGXFSZ, a program the
// player starts (the desktop's opener, a helper) still gets the default actions, as it would
// from a shell.
#include <gtest/gtest.h>
#include <signal.h>

#include <optional>

#include "platform/child_program.h"
#include "platform/write_failure_signals.h"

namespace {

TEST(WriteFailureSignals, AProgramStartedAfterwardsHasTheDefaultActions) {
  platform::IgnoreBrokenPipes();
  platform::IgnoreFileSizeLimitSignal();
  for (const int signal : {SIGPIPE, SIGXFSZ}) {
    struct sigaction own {};
    ASSERT_EQ(sigaction(signal, nullptr, &own), 0);
    EXPECT_EQ(own.sa_handler, SIG_IGN) << signal;
  }
  // The child's ignored signals, from the kernel: bit 13 - 1 is SIGPIPE, bit 25 - 1 SIGXFSZ.
  const char* check = "ignored=$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/self/status); "
                      "[ $(( 0x$ignored & 0x1001000 )) -eq 0 ]";
  EXPECT_EQ(platform::RunProgram({"sh", "-c", check}, 10000), std::optional<int>(0));
}

}  // namespace
