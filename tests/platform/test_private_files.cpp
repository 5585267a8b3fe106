// The scratch folder and files that are never reached through a planted link.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/private_files.h"
#include "support/file_bytes.h"
#include "support/registry_sandbox.h"
#include "support/scoped_locale.h"

namespace {

void WriteAll(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

unsigned ModeOf(const std::string& path) {
  struct stat info {};
  lstat(path.c_str(), &info);
  return info.st_mode & 0777;
}

TEST(PrivateFiles, ScratchFolderIsMadeClosedToOthersAndNeverThroughALink) {
  testsupport::TempFolder folder;
  const std::string made = folder.Path() + "made/";
  ASSERT_TRUE(platform::MakePrivateFolder(made));
  EXPECT_EQ(ModeOf(folder.Path() + "made"), 0700u);

  const std::string wide = folder.Path() + "wide";
  std::filesystem::create_directory(wide);
  chmod(wide.c_str(), 0777);
  EXPECT_TRUE(platform::MakePrivateFolder(wide + "/"));
  EXPECT_EQ(ModeOf(wide), 0700u);

  const std::string target = folder.Path() + "target";
  std::filesystem::create_directory(target);
  chmod(target.c_str(), 0755);
  const std::string link = folder.Path() + "link";
  std::filesystem::create_directory_symlink(target, link);
  EXPECT_FALSE(platform::MakePrivateFolder(link + "/"));
  EXPECT_EQ(ModeOf(target), 0755u);

  const std::string file = folder.Path() + "file";
  WriteAll(file, "x");
  EXPECT_FALSE(platform::MakePrivateFolder(file + "/"));
  EXPECT_EQ(platform::UserScratchFolder(), platform::GetTempFolder() + "tavoro-" + std::to_string(getuid()) + "/");
}

TEST(PrivateFiles, ExclusiveCreationAndWipingLeaveLinksAndTheirTargetsAlone) {
  testsupport::TempFolder folder;
  const std::string target = folder.Path() + "precious";
  WriteAll(target, "keep me");
  const std::string planted = folder.Path() + "image";
  std::filesystem::create_symlink(target, planted);

  EXPECT_FALSE(platform::CreateFileExclusively(planted));
  EXPECT_FALSE(platform::IsPlainFile(planted));
  EXPECT_FALSE(platform::WipeAndDeleteFile(planted, 1024));
  EXPECT_TRUE(std::filesystem::is_symlink(planted));
  EXPECT_EQ(testsupport::ReadFileText(target), "keep me");

  const std::string fresh = folder.Path() + "fresh";
  ASSERT_TRUE(platform::CreateFileExclusively(fresh));
  EXPECT_EQ(ModeOf(fresh), 0600u);
  EXPECT_FALSE(platform::CreateFileExclusively(fresh));
  EXPECT_TRUE(platform::IsPlainFile(fresh));
  EXPECT_FALSE(platform::IsPlainFile(folder.Path()));

  // A file longer than a block, its last block short: every byte is overwritten before the
  // name goes. A second name for the same file shows what was written.
  WriteAll(fresh, std::string(2500, 'A'));
  const std::string other = folder.Path() + "other-name";
  ASSERT_EQ(::link(fresh.c_str(), other.c_str()), 0);
  EXPECT_TRUE(platform::WipeAndDeleteFile(fresh, 1024));
  EXPECT_FALSE(std::filesystem::exists(fresh));
  EXPECT_EQ(testsupport::ReadFileText(other), std::string(2500, '\0'));
  EXPECT_FALSE(platform::WipeAndDeleteFile(fresh, 1024));
}

// A path is given in the user's code page, as every file function takes it: a name with a
// character outside ASCII is found under the name the file system holds (UTF-8).
TEST(PrivateFiles, APlainFileIsFoundByItsNameInTheCodePage) {
  testsupport::ScopedLocale locale("en_US");
  testsupport::TempFolder folder;
  WriteAll(folder.Path() + "Caf\xC3\xA9.vqt", "partial");
  EXPECT_TRUE(platform::IsPlainFile(folder.Path() + "Caf\xE9.vqt"));
}

}  // namespace
