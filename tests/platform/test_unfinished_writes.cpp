// The temporary files of crash-safe writes: only names the program makes are ever removed, only
// once their writer has ended, and a user's own files beside a store ("…ini.backup") survive its
// flushes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/unfinished_writes.h"
#include "support/ended_process.h"
#include "support/file_bytes.h"
#include "support/registry_sandbox.h"

namespace {


using testsupport::EndedProcess;

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const platform::FolderEntry& entry : platform::ListFolder(folder)) names.push_back(entry.name);
  return names;
}

TEST(UnfinishedWrites, OnlyTheProgramsOwnNamesAreTemporaryFiles) {
  const struct {
    const char* name;
    const char* target;  // nullptr: not a temporary file
    pid_t writer;
  } cases[] = {
      {"MASTER.QSI.tavoro-tmp-4242-aB3xY9", "MASTER.QSI", 4242},
      {"Party.qsl.tavoro-tmp-1-000000", "Party.qsl", 1},
      {"a.tavoro-tmp-7.qsl.tavoro-tmp-77-zzzzzz", "a.tavoro-tmp-7.qsl", 77},
      {"MASTER.QSI.backup", nullptr, 0},
      {"MASTER.QSI.aB3xY9", nullptr, 0},
      {"HKEY_CURRENT_USER.ini.backup", nullptr, 0},
      {"MASTER.QSI.tavoro-tmp-4242-aB3xY", nullptr, 0},    // five letters
      {"MASTER.QSI.tavoro-tmp-4242-aB3xY9z", nullptr, 0},  // seven
      {"MASTER.QSI.tavoro-tmp-4242-aB3x.9", nullptr, 0},
      {"MASTER.QSI.tavoro-tmp--aB3xY9", nullptr, 0},        // no writer
      {"MASTER.QSI.tavoro-tmp-04242-aB3xY9", nullptr, 0},   // not as the program writes ids
      {"MASTER.QSI.tavoro-tmp-12a4-aB3xY9", nullptr, 0},
      {"MASTER.QSI.tavoro-tmp-99999999999-aB3xY9", nullptr, 0},  // beyond any process id
      {".tavoro-tmp-4242-aB3xY9", nullptr, 0},              // no target
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = platform::ParseTemporaryFileName(c.name);
    ASSERT_EQ(parsed.has_value(), c.target != nullptr);
    if (!parsed) continue;
    EXPECT_EQ(parsed->target, c.target);
    EXPECT_EQ(parsed->writer, c.writer);
  }
  // What a write makes is read back as this process's file of that target.
  std::string made = platform::TemporaryFileTemplate("Party.qsl");
  made.replace(made.size() - 6, 6, "Qz09aB");
  const auto parsed = platform::ParseTemporaryFileName(made);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->target, "Party.qsl");
  EXPECT_EQ(parsed->writer, getpid());
}

// A write killed before its rename leaves a file that the next clean-up removes; a write still
// in progress (this process's) and everything a person could have named keep theirs.
TEST(UnfinishedWrites, ACleanUpRemovesOnlyWhatAnEndedWriterLeft) {
  testsupport::TempFolder folder;
  const std::string ended = std::to_string(EndedProcess());
  const std::string running = std::to_string(getpid());
  const struct {
    std::string name;
    bool removed;
  } cases[] = {
      {"MASTER.QSI.tavoro-tmp-" + ended + "-aB3xY9", true},
      {"Party.qsl.tavoro-tmp-" + ended + "-000000", true},
      {"Party.qsl.tavoro-tmp-" + running + "-000000", false},
      {"Notes.txt.tavoro-tmp-" + ended + "-000000", false},  // not a file of the store's
      {"MASTER.QSI.backup", false},
      {"MASTER.QSI.aB3xY9", false},
      {"Party.qsl.backup", false},
      {"Party.qsl.tavoro-tmp-" + ended + "-00000", false},
  };
  std::vector<std::string> expected = {"MASTER.QSI", "Party.qsl"};
  for (const std::string& name : expected) testsupport::WriteFileText(folder.Path() + name, "kept");
  for (const auto& c : cases) {
    testsupport::WriteFileText(folder.Path() + c.name, "left");
    if (!c.removed) expected.push_back(c.name);
  }
  platform::RemoveUnfinishedWrites(folder.Path(), [](const std::string& name) { return name == "MASTER.QSI" || name.ends_with(".qsl"); });
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(folder.Path()), expected);
}

// One file's clean-up takes only that file's leftovers by ended writers.
TEST(UnfinishedWrites, AFilesCleanUpTakesOnlyItsOwnLeftovers) {
  testsupport::TempFolder folder;
  const std::string ended = std::to_string(EndedProcess());
  const std::vector<std::string> kept = {"face.fpt", "face.fpt.tavoro-tmp-" + std::to_string(getpid()) + "-aB3xY9",
                                         "other.fpt.tavoro-tmp-" + ended + "-aB3xY9"};
  for (const std::string& name : kept) testsupport::WriteFileText(folder.Path() + name, "kept");
  testsupport::WriteFileText(folder.Path() + "face.fpt.tavoro-tmp-" + ended + "-aB3xY9", "left");
  platform::RemoveUnfinishedWritesOf(folder.Path() + "face.fpt");
  std::vector<std::string> expected = kept;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(folder.Path()), expected);
}

// A replacement and a copy make a new file as the user's new files are made (the umask decides;
// a file that was there keeps its own permissions), and a name as long as the file system takes
// is written through a temporary file whose name is cut to fit; a clean-up of that long name
// still finds what a killed writer left.
TEST(UnfinishedWrites, NewFilesFollowTheUmaskAndLongNamesAreWrittenThroughACutTemporaryName) {
  testsupport::TempFolder folder;
  const std::string longName = std::string(225, 'a') + std::string("\xc3\xa9", 2) + std::string(25, 'b');
  ASSERT_EQ(longName.size(), 252u);
  testsupport::WriteFileText(folder.Path() + "source", "copied");
  testsupport::WriteFileText(folder.Path() + "kept", "old");
  ASSERT_EQ(chmod((folder.Path() + "kept").c_str(), 0640), 0);
  const mode_t shared = umask(002);
  const bool madeShared = platform::CopyFile(folder.Path() + "source", folder.Path() + "copied new", true) &&
                          platform::CreateFolder(folder.Path() + "folder");
  umask(077);
  const bool replaced = platform::ReplaceFileContents(folder.Path() + "replaced", "new") &&
                        platform::ReplaceFileContents(folder.Path() + "kept", "new") &&
                        platform::CopyFile(folder.Path() + "source", folder.Path() + "copied", false) &&
                        platform::ReplaceFileContents(folder.Path() + longName, "long");
  umask(shared);
  ASSERT_TRUE(madeShared);
  ASSERT_TRUE(replaced);
  const struct {
    std::string name;
    unsigned mode;
  } made[] = {{"replaced", 0600}, {"kept", 0640}, {"copied", 0600}, {longName, 0600}, {"copied new", 0664}, {"folder", 0775}};
  for (const auto& file : made) {
    struct stat info;
    ASSERT_EQ(stat((folder.Path() + file.name).c_str(), &info), 0) << file.name;
    EXPECT_EQ(info.st_mode & 07777, file.mode) << file.name.substr(0, 20);
  }

  // A killed writer's temporary file of the long name, as a writer names it.
  std::string left = platform::TemporaryFileTemplate(folder.Path() + longName);
  const std::string ended = std::to_string(EndedProcess());
  const size_t pid = left.find(std::to_string(getpid()), left.rfind(platform::kTemporaryFileMark));
  left.replace(pid, std::to_string(getpid()).size(), ended);
  left.replace(left.size() - 6, 6, "aB3xY9");
  const std::string leftName = left.substr(folder.Path().size());
  EXPECT_LE(leftName.size(), static_cast<size_t>(NAME_MAX));
  EXPECT_EQ(leftName.find('\xc3'), std::string::npos) << "the cut falls before a letter, never inside one";
  testsupport::WriteFileText(left, "left");
  platform::RemoveUnfinishedWritesOf(folder.Path() + longName);
  EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{longName, "copied", "copied new", "folder", "kept", "replaced", "source"}));
}

TEST(UnfinishedWrites, ASettingsFlushKeepsTheUsersFilesBesideTheStore) {
  testsupport::RegistrySandbox sandbox;
  auto key = platform::RegistryKey::Create(platform::RegistryRoot::CurrentUser, "Software\\Tavoro Audio");
  ASSERT_TRUE(key && key->SetDword("Volume", 3) && key->Flush());
  const std::string leftover = "HKEY_CURRENT_USER.ini.tavoro-tmp-" + std::to_string(EndedProcess()) + "-aB3xY9";
  const std::vector<std::string> users = {"HKEY_CURRENT_USER.ini.backup", "HKEY_CURRENT_USER.ini.aB3xY9"};
  for (const std::string& name : users) testsupport::WriteFileText(sandbox.Folder() + name, "the user's own copy\n");
  testsupport::WriteFileText(sandbox.Folder() + leftover, "left by a killed flush");
  ASSERT_TRUE(key->SetDword("Volume", 4) && key->Flush());
  sandbox.Reload();
  auto reopened = platform::RegistryKey::Open(platform::RegistryRoot::CurrentUser, "Software\\Tavoro Audio");
  ASSERT_TRUE(reopened && reopened->SetDword("Volume", 5) && reopened->Flush());
  EXPECT_EQ(Names(sandbox.Folder()), (std::vector<std::string>{"HKEY_CURRENT_USER.ini", "HKEY_CURRENT_USER.ini.aB3xY9",
                                                               "HKEY_CURRENT_USER.ini.backup", "HKEY_CURRENT_USER.ini.guard"}));
  for (const std::string& name : users) {
    std::ifstream in(sandbox.Folder() + name);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's own copy\n") << name;
  }
}

}  // namespace
