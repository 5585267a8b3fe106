// The wait for files that another process makes: it sees files made after it began, in a folder
// made after it began, whether created in place or renamed into place, and it gives up at its
// bound when a file never comes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/child_process.h"
#include "support/files_appearing.h"
#include "support/registry_sandbox.h"

namespace {

TEST(FilesAppearing, FilesMadeLaterInAFolderMadeLaterAreSeenAndAFileNeverMadeEndsTheWaitAtItsBound) {
  testsupport::TempFolder work;
  const std::filesystem::path folder = work.Path() + "later/inner/";
  // The pause only lets the wait begin first; the result is the same when it does not.
  testsupport::ChildProcess maker("/bin/sh", {"-c", "sleep 0.3; mkdir -p \"$0\" && printf x > \"$0/renamed.tmp\" && mv \"$0/renamed.tmp\" \"$0/renamed\" && : > \"$0/created\"",
                                              folder.string()});
  ASSERT_TRUE(maker.Started());
  EXPECT_TRUE(testsupport::WaitForFilesToExist({folder / "renamed", folder / "created"}, 30000));
  EXPECT_EQ(maker.ReadAllLines(30000), std::vector<std::string>{});
  EXPECT_EQ(maker.Wait(), 0);
  EXPECT_EQ(std::filesystem::file_size(folder / "renamed"), 1u);

  EXPECT_FALSE(testsupport::WaitForFilesToExist({folder / "created", folder / "never"}, 300));
  EXPECT_FALSE(testsupport::WaitForFilesToExist({work.Path() + "missing/also/never"}, 300));
}

}  // namespace
