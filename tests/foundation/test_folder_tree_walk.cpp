// The walk of the organizer's scans over a tree with a link loop, a link to a folder outside,
// a link to a file, an unreadable folder, trash folders and names in mixed case; compared with
// what find(1) lists for the same tree when told the same rules.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "foundation/file_walk.h"
#include "support/command_output.h"
#include "support/registry_sandbox.h"
#include "support/run_without_root.h"
#include "support/scoped_locale.h"

namespace {

void TouchTreeFile(const std::string& path) { std::ofstream(path) << "x"; }

std::set<std::string> WalkFindLines(const std::string& command) {
  const std::vector<std::string> lines = testsupport::CommandOutputLines(command);
  return {lines.begin(), lines.end()};
}

std::string WalkJoined(const std::set<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) text += path + "\n";
  return text;
}

const char* RefusalWord(foundation::StartRefusal why) {
  switch (why) {
    case foundation::StartRefusal::kNotFullPath: return "relative";
    case foundation::StartRefusal::kMissing: return "missing";
    case foundation::StartRefusal::kNotAFolder: return "file";
    case foundation::StartRefusal::kUnreadable: return "unreadable";
  }
  return "?";
}

class FolderTreeWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = temp.Path() + "disk/";
    // The home folder's trash lies inside the tree, as it does on a real disk.
    home = root + "home/";
    for (const char* folder : {"", "home/", "home/.local/share/Trash/files/", "Music/", "Music/Live/", ".Trash-1000/files/",
                               "Music/.trash/", "closed/", "outside/"}) {
      std::filesystem::create_directories(root + folder);
    }
    for (const char* file : {"a.mp3", "B.MP3", "notes.txt", "Music/one.Mp3", "Music/Live/two.WAV", "Music/Live/three.qsl",
                             "home/.local/share/Trash/files/gone.mp3", ".Trash-1000/files/old.mp3", "Music/.trash/x.mp3",
                             "closed/hidden.mp3", "outside/far.mp3"}) {
      TouchTreeFile(root + file);
    }
    ASSERT_EQ(symlink(root.c_str(), (root + "Music/loop").c_str()), 0);
    ASSERT_EQ(symlink((root + "outside").c_str(), (root + "Music/to outside").c_str()), 0);
    ASSERT_EQ(symlink((root + "a.mp3").c_str(), (root + "Music/alias.mp3").c_str()), 0);
    std::filesystem::permissions(temp.Path(), std::filesystem::perms::all);
    chmod((root + "closed").c_str(), 0);
    setenv("HOME", home.c_str(), 1);
  }
  void TearDown() override {
    chmod((root + "closed").c_str(), 0755);
    if (savedHome) {
      setenv("HOME", savedHome->c_str(), 1);
    } else {
      unsetenv("HOME");
    }
  }

  // What find lists under the same rules: no links followed (a link to a file is a file), the
  // trash folders and anything unreadable left out.
  std::set<std::string> FoundByFind(const std::string& mask) {
    return WalkFindLines("find -P '" + root + "' \\( -iname '.trash*' -o -path '" + home + ".local/share/Trash' \\) -prune -o -xtype f -iname '" +
                 mask + "' -print 2>/dev/null");
  }
  std::string Walked(const std::string& mask) {
    return testsupport::RunWithoutRoot([&] {
      std::set<std::string> walked;
      foundation::FolderTreeWalk walk(mask, [&](const std::string& path) {
        walked.insert(path);
        return 1;
      }, nullptr);
      const foundation::TreeWalkEnd end = walk.Walk(root);
      return WalkJoined(walked) + (end == foundation::TreeWalkEnd::kFinished ? "finished" : "not finished");
    });
  }

  std::optional<std::string> savedHome = getenv("HOME") ? std::optional<std::string>(getenv("HOME")) : std::nullopt;
  testsupport::TempFolder temp;
  std::string root;
  std::string home;
};

TEST_F(FolderTreeWalkTest, ListsWhatFindListsUnderTheSameRules) {
  for (const char* mask : {"*", "*.mp3", "*.qsl"}) {
    SCOPED_TRACE(mask);
    const std::string expected = testsupport::RunWithoutRoot([&] { return WalkJoined(FoundByFind(mask)); });
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Walked(mask), expected + "finished");
  }
  // Spelled out once, so that find and the walk cannot agree on a wrong rule.
  const std::string mp3 = Walked("*.mp3");
  EXPECT_NE(mp3.find(root + "B.MP3\n"), std::string::npos);
  EXPECT_NE(mp3.find(root + "Music/alias.mp3\n"), std::string::npos);
  for (const char* never : {"gone.mp3", "old.mp3", "x.mp3", "hidden.mp3", "to outside", "loop"}) EXPECT_EQ(mp3.find(never), std::string::npos) << never;
}

TEST_F(FolderTreeWalkTest, StartsThatCannotBeEnteredAreReportedAndCancelStops) {
  const std::string ends = testsupport::RunWithoutRoot([&] {
    std::string text;
    int calls = 0;
    std::atomic<bool> cancel{false};
    foundation::FolderTreeWalk walk("*", [&](const std::string&) {
      cancel.store(++calls == 2);
      return 1;
    }, &cancel);
    for (const std::string& start : {root + "closed/", root + "missing/", std::string("relative/"), root + "a.mp3",
                                     root + "a.mp3/", root + "Music/"})
      text += std::to_string(static_cast<int>(walk.Walk(start))) + " ";
    text += std::to_string(calls) + "\n";
    for (const foundation::UnenteredStart& start : walk.Unentered())
      text += start.folder + " " + RefusalWord(start.why) + "\n";
    return text;
  });
  // Not entered five times, then the walk that the callback cancelled after its second file;
  // each start not entered with why.
  EXPECT_EQ(ends, "3 3 3 3 3 2 2\n" + root + "closed/ unreadable\n" + root + "missing/ missing\nrelative/ relative\n" + root +
                      "a.mp3 file\n" + root + "a.mp3/ file\n");
}

TEST_F(FolderTreeWalkTest, EachFolderIsWalkedOnceOverSeveralStartsAndSystemFoldersNever) {
  std::multiset<std::string> walked;
  foundation::FolderTreeWalk walk("*.mp3", [&](const std::string& path) {
    walked.insert(path);
    return 1;
  }, nullptr);
  EXPECT_EQ(walk.Walk(root + "Music/"), foundation::TreeWalkEnd::kFinished);
  EXPECT_EQ(walk.Walk(root), foundation::TreeWalkEnd::kFinished);
  EXPECT_EQ(walked.count(root + "Music/one.Mp3"), 1u);
  EXPECT_EQ(walked.count(root + "a.mp3"), 1u);
  std::vector<std::string> system;
  foundation::FolderTreeWalk none("*", [&](const std::string& path) {
    system.push_back(path);
    return 0;
  }, nullptr);
  for (const char* folder : {"/proc/", "/sys/", "/dev/", "/run/"}) none.Walk(folder);
  EXPECT_TRUE(system.empty()) << system.front();
}

}  // namespace

namespace {

// Names in five scripts, and one that is not UTF-8 (written by another program in Latin-1).
const char* const kScriptNames[] = {
    "001 Dvo\xC5\x99\xC3\xA1k \xC3\x87" "a va.mp3",       // Czech
    "002 \xC5\x81\xC3\xB3" "d\xC5\xBA.mp3",               // Polish
    "003 \xCE\x9A\xCE\xB1\xCE\xBB\xCE\xB7\xCE\xBC\xCE\xAD\xCF\x81\xCE\xB1.mp3",  // Greek
    "006 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 Summer.mp3",          // Russian
    "007 \xE6\x9D\xB1\xE4\xBA\xAC.mp3",                                         // Japanese
    "008 Caf\xC3\xA9.mp3",
};

struct ScriptWalk {
  std::set<std::string> found;
  std::vector<std::string> unrepresentable;
};

ScriptWalk WalkScripts(const std::string& root) {
  ScriptWalk walk;
  foundation::FolderTreeWalk walker(
      "*.mp3", [&](const std::string& path) { walk.found.insert(path); return 1; }, nullptr);
  walker.Walk(root);
  walk.unrepresentable = walker.Unrepresentable();
  return walk;
}

// In a UTF-8 locale a scan finds every file find(1) finds, by the name the disk holds; the one
// name that is not UTF-8 is reported, not passed over in silence.
TEST(FolderTreeWalkScripts, EveryLetterIsFoundUnderUtf8AndWhatCannotBeHeldIsReported) {
  testsupport::ScopedLocale locale("C.UTF-8");
  testsupport::TempFolder temp;
  const std::string root = temp.Path() + "Musik \xC5\xBD/";
  std::filesystem::create_directories(root);
  for (const char* name : kScriptNames) TouchTreeFile(root + name);
  TouchTreeFile(root + "009 Latin1 \xE9.mp3");
  const std::set<std::string> byFind = WalkFindLines("find '" + root + "' -type f -name '*.mp3' ! -name '009*'");
  ASSERT_EQ(byFind.size(), std::size(kScriptNames));
  const ScriptWalk walk = WalkScripts(root);
  EXPECT_EQ(walk.found, byFind) << WalkJoined(walk.found);
  ASSERT_EQ(walk.unrepresentable.size(), 1u);
  EXPECT_EQ(walk.unrepresentable[0].substr(root.size(), 11), "009 Latin1 ");
}

// In a legacy locale (no character set named: Windows-1252) what the code page holds is found
// and the rest is reported by name.
TEST(FolderTreeWalkScripts, ALegacyLocaleReportsTheNamesItCannotHold) {
  testsupport::ScopedLocale locale("en_US");
  testsupport::TempFolder temp;
  const std::string root = temp.Path();
  for (const char* name : kScriptNames) TouchTreeFile(root + name);
  const ScriptWalk walk = WalkScripts(root);
  EXPECT_EQ(walk.found, (std::set<std::string>{root + "008 Caf\xE9.mp3"}));
  const std::set<std::string> reported(walk.unrepresentable.begin(), walk.unrepresentable.end());
  EXPECT_EQ(reported, (std::set<std::string>{root + "001 Dvo?\xE1k \xC7" "a va.mp3", root + "002 ?\xF3" "d?.mp3",
                                             root + "003 ????????.mp3", root + "006 ?????? Summer.mp3", root + "007 ??.mp3"}))
      << WalkJoined(reported);
}

}  // namespace
