// How windows' pixels reach the X server is the player's own choice: a program it starts (the
// desktop's opener, a browser, a desktop tool) gets the user's environment, and a choice the
// user made already stands, here and in those programs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/child_program.h"
#include "platform/window_system_paints.h"

namespace {

// True when the started program sees the variable as expected ("unset" for none).
bool ChildSees(const char* expected) {
  const char* check = "[ \"${QT_XCB_NO_MITSHM-unset}\" = \"$0\" ]";
  return platform::RunProgram({"sh", "-c", check, expected}, 10000) == std::optional<int>(0);
}

TEST(WindowSystemPaints, TheChoiceStaysInThisProcessAndTheUsersOwnStands) {
  setenv("QT_XCB_NO_MITSHM", "0", 1);
  platform::SendWindowPixelsThroughConnection();
  EXPECT_STREQ(std::getenv("QT_XCB_NO_MITSHM"), "0");
  EXPECT_TRUE(ChildSees("0"));

  unsetenv("QT_XCB_NO_MITSHM");
  ASSERT_TRUE(ChildSees("unset"));
  platform::SendWindowPixelsThroughConnection();
  EXPECT_STREQ(std::getenv("QT_XCB_NO_MITSHM"), "1");
  EXPECT_TRUE(ChildSees("unset"));
  unsetenv("QT_XCB_NO_MITSHM");
}

}  // namespace
