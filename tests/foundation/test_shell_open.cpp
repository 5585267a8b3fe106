// Shell opening: a stand-in xdg-open first on PATH records what it was handed and answers with
// the exit status the test chose.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "platform/event.h"
#include "platform/shell_open.h"
#include "support/file_bytes.h"
#include "support/registry_sandbox.h"
#include "support/scoped_locale.h"

namespace {

class ShellOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    m_oldPath = path ? path : "";
    setenv("PATH", (folder.Path() + ":" + m_oldPath).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", m_oldPath.c_str(), 1); }

  void InstallOpener(int exitStatus) {
    const std::string script = folder.Path() + "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << Record() << "'\nexit " << exitStatus << "\n";
    chmod(script.c_str(), 0755);
  }
  std::string Record() const { return folder.Path() + "opened.txt"; }
  std::string Recorded() const { return testsupport::ReadFileText(Record()); }

  testsupport::TempFolder folder;
  std::string m_oldPath;
};

TEST_F(ShellOpenTest, HandsTheTargetOverAsOneArgument) {
  InstallOpener(0);
  // The player's texts are in its code page (Windows-1252 here); the desktop gets UTF-8.
  testsupport::ScopedLocale locale("en_US");
  const struct {
    std::string target, handed;
  } cases[] = {{"https://example.test/a?b=1&c=$HOME", "https://example.test/a?b=1&c=$HOME"},
               {folder.Path() + "My Songs/\xC4rger; rm -rf x.qsl", folder.Path() + "My Songs/Ärger; rm -rf x.qsl"}};
  for (const auto& c : cases) {
    EXPECT_TRUE(platform::ShellOpen(c.target)) << c.target;
    EXPECT_EQ(Recorded(), "1\n" + c.handed + "\n");
  }
}

TEST_F(ShellOpenTest, FailuresOfTheOpenerAreFailures) {
  InstallOpener(3);
  EXPECT_FALSE(platform::ShellOpen("https://example.test/"));
  EXPECT_FALSE(platform::ShellOpen(""));
  setenv("PATH", (folder.Path() + "nothing-here").c_str(), 1);
  EXPECT_FALSE(platform::ShellOpen("https://example.test/"));
}

// Without a desktop xdg-open runs the browser and waits for it: the start is taken as made
// while it still runs, and the window that asked gets on.
TEST_F(ShellOpenTest, AnOpenerStillRunningAfterTheWaitIsTakenAsStarted) {
  const std::string release = folder.Path() + "release";
  ASSERT_EQ(mkfifo(release.c_str(), 0600), 0);
  const std::string script = folder.Path() + "xdg-open";
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" << Record() << "'\nread line < '" << release << "'\nexit 4\n";
  chmod(script.c_str(), 0755);
  // Shared with the thread that hears the end, which may still hold it after the test has.
  const auto failedLater = std::make_shared<platform::Event>(true, false);
  EXPECT_TRUE(platform::ShellOpen("https://example.test/slow", [failedLater] { failedLater->Set(); }));
  EXPECT_EQ(Recorded(), "https://example.test/slow\n");
  EXPECT_NE(failedLater->Wait(0), platform::WaitResult::Signaled);
  // The opener ends with a failure; its end is collected off the caller's thread, which hears it.
  std::ofstream(release) << "go\n";
  EXPECT_EQ(failedLater->Wait(20000), platform::WaitResult::Signaled);
}

}  // namespace
