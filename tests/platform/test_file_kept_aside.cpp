// A file kept aside while it is written over: put back, it is the file it was; let go, the new
// file stays; either way no second name is left. Keeping needs no room to write in.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/file_kept_aside.h"
#include "platform/file_system.h"
#include "platform/unfinished_writes.h"
#include "support/file_bytes.h"
#include "support/file_size_limit.h"
#include "support/registry_sandbox.h"
#include "support/tree_digest.h"

namespace {

using testsupport::DigestTree;
using testsupport::TreeDigest;

std::string FileOf(const std::string& bytes) { return "file " + testsupport::Sha256Hex(bytes); }

TEST(FileKeptAside, PutBackRestoresTheFileAsItWasAndLettingGoKeepsTheNewOne) {
  struct Case {
    const char* name;
    bool fileBefore;
    bool putBack;
    const char* after;  // the file's bytes afterwards; null: no file
  } const cases[] = {
      {"a file, put back", true, true, "old"},
      {"a file, let go", true, false, "new"},
      {"no file, put back", false, true, nullptr},
      {"no file, let go", false, false, "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempFolder folder;
    const std::string path = folder.Path() + "Mix.qsl";
    if (c.fileBefore) testsupport::WriteFileText(path, "old");
    {
      platform::FileKeptAside kept;
      {
        // Not a byte may be written: a full disk still lets a file be kept.
        testsupport::FileSizeLimit full(0);
        ASSERT_TRUE(full.IsSet());
        ASSERT_TRUE(kept.Keep(path));
      }
      const TreeDigest keeping = DigestTree(folder.Path());
      ASSERT_EQ(keeping.size(), c.fileBefore ? 2u : 0u);
      for (const auto& [name, digest] : keeping) {
        if (name == "Mix.qsl") continue;
        EXPECT_EQ(digest, FileOf("old"));
        // A process killed now leaves a name the clean-up takes for its own.
        const auto temporary = platform::ParseTemporaryFileName(name);
        ASSERT_TRUE(temporary) << name;
        EXPECT_EQ(temporary->target, "Mix.qsl");
        EXPECT_EQ(temporary->writer, getpid());
      }
      ASSERT_TRUE(platform::ReplaceFileContents(path, "new"));
      if (c.putBack) {
        EXPECT_TRUE(kept.PutBack());
      }
    }
    const TreeDigest expected = c.after ? TreeDigest{{"Mix.qsl", FileOf(c.after)}} : TreeDigest{};
    EXPECT_EQ(DigestTree(folder.Path()), expected);
  }
}

TEST(FileKeptAside, WithoutAKeepNothingIsPutBack) {
  testsupport::TempFolder folder;
  const std::string path = folder.Path() + "Mix.qsl";
  testsupport::WriteFileText(path, "mine");
  platform::FileKeptAside never;
  EXPECT_TRUE(never.PutBack());
  EXPECT_EQ(testsupport::ReadFileText(path), "mine");
}

}  // namespace
