#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/files_exist.h"
#include "support/registry_sandbox.h"
#include "support/scoped_locale.h"

namespace {

void MakeExistenceFixtureFile(const std::string& path) { std::ofstream(path, std::ios::binary) << "x"; }

// The answers for many paths at once are the answers FileExists gives one path at a time,
// whether a path's folder is listed (many names asked for) or each name is looked up.
TEST(FilesExist, AnswersAsFileExistsForEachPath) {
  testsupport::ScopedLocale locale("en_US");
  testsupport::TempFolder temp;
  const std::string many = temp.Path() + "many/";
  const std::string few = temp.Path() + "few/";
  ASSERT_TRUE(platform::CreateFolderTree(many + "Sub"));
  ASSERT_TRUE(platform::CreateFolder(few));
  for (int i = 0; i < 300; ++i) MakeExistenceFixtureFile(many + "Song " + std::to_string(i) + ".wav");
  MakeExistenceFixtureFile(many + "Caf\xC3\xA9.wav");  // on disk in UTF-8; asked for in the code page
  ASSERT_EQ(symlink((many + "Song 1.wav").c_str(), (many + "to file").c_str()), 0);
  ASSERT_EQ(symlink((many + "gone.wav").c_str(), (many + "dangling").c_str()), 0);
  ASSERT_EQ(symlink((many + "Sub").c_str(), (many + "to folder").c_str()), 0);
  MakeExistenceFixtureFile(few + "one.wav");

  struct Case {
    std::string path;
    bool exists;
  };
  const std::vector<Case> cases = {
      {many + "Song 0.wav", true},
      {many + "Song 299.wav", true},
      {many + "Song 150.wav", true},
      {many + "Song 150.wav", true},  // asked for twice
      {many + "Caf\xE9.wav", true},
      {many + "song 7.wav", false},  // letter case differs on a file system that keeps it
      {many + "Song 300.wav", false},
      {many + "Sub", false},
      {many + "to file", true},
      {many + "dangling", false},
      {many + "to folder", false},
      {many + ".", false},
      {many + "..", false},
      {many, false},
      {many + "Sub/../Song 3.wav", true},
      {few + "one.wav", true},
      {few + "two.wav", false},
      {temp.Path() + "absent/Song 1.wav", false},
      {"", false},
  };
  std::vector<std::string_view> paths;
  for (const Case& c : cases) paths.push_back(c.path);
  const std::vector<bool> answers = platform::FilesExist(paths);
  ASSERT_EQ(answers.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].path);
    EXPECT_EQ(answers[i], cases[i].exists);
    EXPECT_EQ(answers[i], platform::FileExists(cases[i].path));
  }
}

// A folder of many files from which a few are wanted is listed only so far; the names not met
// by then are still answered.
TEST(FilesExist, NamesBeyondTheListingsBoundAreLookedUp) {
  testsupport::TempFolder temp;
  for (int i = 0; i < 2000; ++i) MakeExistenceFixtureFile(temp.Path() + std::to_string(i));
  std::vector<std::string> wanted;
  for (int i = 0; i < 2000; i += 400) wanted.push_back(temp.Path() + std::to_string(i));
  wanted.push_back(temp.Path() + "2000");
  const std::vector<bool> answers = platform::FilesExist(std::vector<std::string_view>(wanted.begin(), wanted.end()));
  EXPECT_EQ(answers, (std::vector<bool>{true, true, true, true, true, false}));
}

}  // namespace
