// File walks over a tree with links (one of them a loop), names with spaces and non-ASCII
// characters, masks in any case; compared with what find(1) lists for the same tree.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "foundation/file_walk.h"
#include "platform/ansi_text.h"
#include "platform/window_messages.h"
#include "platform/window_registry.h"
#include "support/command_output.h"
#include "support/registry_sandbox.h"
#include "support/run_without_root.h"
#include "support/scoped_locale.h"

namespace {

// Paths here are the player's, in its code page (Windows-1252); the disk holds UTF-8 names.
void Touch(const std::string& path) { std::ofstream(platform::FileSystemPath(path)) << "x"; }

class FileWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = temp.Path() + "music/";
    for (const char* folder : {"", "Rock Band/", "Rock Band/Live 1999/", "\xC4rger & Co/", "empty/", "recycled/"}) {
      ASSERT_TRUE(platform::CreateFolder(root + folder));
    }
    for (const char* file : {"a.qv1", "B.QV1", "notes.txt", "Rock Band/track one.qv1", "Rock Band/Live 1999/encore.Qv1",
                             "\xC4rger & Co/\xDC\x62\x65rmut.qv1", "recycled/old.qv1"}) {
      Touch(root + file);
    }
    // A folder outside the tree reached through a link, a link to a file and a link back up
    // that would loop.
    ASSERT_TRUE(platform::CreateFolder(temp.Path() + "elsewhere/"));
    Touch(temp.Path() + "elsewhere/linked.qv1");
    ASSERT_EQ(symlink((temp.Path() + "elsewhere").c_str(), (root + "to elsewhere").c_str()), 0);
    ASSERT_EQ(symlink((root + "a.qv1").c_str(), (root + "Rock Band/alias.qv1").c_str()), 0);
    ASSERT_EQ(symlink(root.c_str(), (root + "Rock Band/loop").c_str()), 0);
  }

  // The paths find(1) lists for the mask below root, links followed (it reports the loop and
  // leaves it).
  std::set<std::string> FoundByFind(const std::string& mask) {
    const std::string command = "find -L '" + root + "' -iname '" + mask + "' 2>/dev/null";
    std::set<std::string> found;
    for (const std::string& path : testsupport::CommandOutputLines(command)) found.insert(platform::Utf8ToAnsi(path));
    return found;
  }

  testsupport::ScopedLocale locale{"en_US"};
  testsupport::TempFolder temp;
  std::string root;
};

TEST_F(FileWalkTest, ForEachFileListsOneFolderSortedWithFoldersThatMatch) {
  std::vector<std::string> names;
  EXPECT_EQ(foundation::ForEachFile(root + "*.qv1", [&](const std::string& n) { names.push_back(n); return 1; }, false), 1);
  EXPECT_EQ(names, (std::vector<std::string>{"B.QV1", "a.qv1"}));

  names.clear();
  foundation::ForEachFile(root + "*", [&](const std::string& n) { names.push_back(n); return 1; }, true);
  EXPECT_EQ(names.size(), 8u);
  EXPECT_NE(std::find(names.begin(), names.end(), root + "Rock Band"), names.end());

  int calls = 0;
  EXPECT_EQ(foundation::ForEachFile(root + "*", [&](const std::string&) { return ++calls < 3 ? 1 : 0; }, false), 0);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(foundation::ForEachFile(root + "nothing*", [&](const std::string&) { return 0; }, false), 1);
}

TEST_F(FileWalkTest, ForEachFileWithoutAFolderWalksTheCurrentOne) {
  const std::string previous = platform::GetCurrentFolder();
  ASSERT_TRUE(platform::SetCurrentFolder(root + "\xC4rger & Co"));
  std::vector<std::string> names;
  foundation::ForEachFile("*.QV1", [&](const std::string& n) { names.push_back(n); return 1; }, true);
  platform::SetCurrentFolder(previous);
  EXPECT_EQ(names, (std::vector<std::string>{root + "\xC4rger & Co/\xDC\x62\x65rmut.qv1"}));
}

TEST_F(FileWalkTest, RecursiveSearchFindsWhatFindFindsEachFolderOnce) {
  std::multiset<std::string> walked;
  const std::string previous = platform::GetCurrentFolder();
  foundation::SearchFilesRecursive(root + "*.qv1", [&](const std::string& p) { walked.insert(p); return 1; }, true, true, true);
  EXPECT_EQ(platform::GetCurrentFolder(), previous) << "the walk leaves the current folder alone";

  // find lists the tree's folder again below the loop link; the walk enters it once. Links to
  // files are files like any other.
  std::set<std::string> expected;
  for (const std::string& p : FoundByFind("*.qv1")) {
    if (p.find("/loop/") == std::string::npos) expected.insert(p);
  }
  ASSERT_EQ(expected.size(), 8u);
  EXPECT_EQ(std::set<std::string>(walked.begin(), walked.end()), expected);
  EXPECT_EQ(walked.size(), expected.size()) << "no file twice";
}

TEST_F(FileWalkTest, RecursionFlagAndStopsEndTheWholeWalk) {
  int calls = 0;
  foundation::SearchFilesRecursive(root + "*.qv1", [&](const std::string&) { return ++calls, 1; }, false, false, false);
  EXPECT_EQ(calls, 2);

  calls = 0;
  foundation::SearchFilesRecursive(root + "*.qv1", [&](const std::string&) { return ++calls < 4 ? 1 : 0; }, true, false, false);
  EXPECT_EQ(calls, 4);
}

TEST_F(FileWalkTest, CancelableSearchWithoutAFlagWalksOnlyItsFolder) {
  std::vector<std::string> names;
  foundation::SearchFilesCancelable(root + "*.qv1", [&](const std::string& n) { names.push_back(n); return 1; }, nullptr,
                                    true, false, false);
  EXPECT_EQ(names, (std::vector<std::string>{"B.QV1", "a.qv1"}));

  std::atomic<bool> cancel{false};
  names.clear();
  foundation::SearchFilesCancelable(root + "*.qv1", [&](const std::string& n) { names.push_back(n); return 1; }, &cancel,
                                    true, false, true);
  EXPECT_EQ(names.size(), 8u) << "a recycle folder below the root of the walk is no drive's recycle folder";
}

// A window on the walking thread whose message sets the cancel flag: the walk delivers it
// between files and stops.
class CancelWindow : public platform::WindowProcedure {
 public:
  explicit CancelWindow(std::atomic<bool>& cancel) : m_cancel(cancel) {}
  platform::LRESULT WindowProc(platform::HWND, platform::UINT message, platform::WPARAM, platform::LPARAM) override {
    if (message == platform::WM_USER + 7) m_cancel = true;
    return 0;
  }

 private:
  std::atomic<bool>& m_cancel;
};

TEST_F(FileWalkTest, AMessageDeliveredDuringTheWalkCancelsIt) {
  std::atomic<bool> cancel{false};
  CancelWindow procedure(cancel);
  const platform::HWND window = platform::CreateMessageWindow(&procedure, false);
  ASSERT_NE(window, nullptr);
  std::vector<std::string> seen;
  foundation::SearchFilesCancelable(
      root + "*.qv1",
      [&](const std::string& p) {
        seen.push_back(p);
        if (seen.size() == 1) platform::PostMessage(window, platform::WM_USER + 7, 0, 0);
        return 1;
      },
      &cancel, true, true, false);
  platform::DestroyWindow(window);
  EXPECT_TRUE(cancel);
  // The message arrives before the second file; the rest of the tree is never entered.
  EXPECT_EQ(seen.size(), 2u);
}

// The walk's full paths, one a line, as a user who cannot read "Rock Band" sees them.
std::set<std::string> WalkWithoutRights(const std::string& root) {
  const std::string text = testsupport::RunWithoutRoot([&root] {
    std::string lines;
    foundation::SearchFilesRecursive(root + "*.qv1", [&](const std::string& p) { lines += p + "\n"; return 1; }, true, true, false);
    return lines;
  });
  std::set<std::string> walked;
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) walked.insert(text.substr(start, end - start));
  return walked;
}

TEST_F(FileWalkTest, UnreadableFoldersAreSkipped) {
  // Everyone may enter the tree, no one may read "Rock Band".
  for (const std::string& folder : {temp.Path(), root, root + "\xC4rger & Co", root + "empty", root + "recycled", temp.Path() + "elsewhere"}) {
    ASSERT_EQ(chmod(platform::FileSystemPath(folder).c_str(), 0755), 0);
  }
  ASSERT_EQ(chmod((root + "Rock Band").c_str(), 0), 0);
  const std::set<std::string> walked = WalkWithoutRights(root);
  chmod((root + "Rock Band").c_str(), 0755);
  EXPECT_EQ(walked, (std::set<std::string>{root + "B.QV1", root + "a.qv1", root + "\xC4rger & Co/\xDC\x62\x65rmut.qv1",
                                           root + "recycled/old.qv1", root + "to elsewhere/linked.qv1"}));
}

}  // namespace
