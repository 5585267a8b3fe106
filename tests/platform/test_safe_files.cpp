// Names from outside made plain, files opened for writing without following links, and the
// private runtime folder: attacks planted in a sandbox leave every file outside the target folder
// byte-identical.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>

#include "platform/dde.h"
#include "platform/instance_broadcast.h"
#include "platform/named_mutex.h"
#include "platform/process_windows.h"
#include "platform/safe_files.h"
#include "support/child_process.h"
#include "support/file_bytes.h"
#include "support/registry_sandbox.h"
#include "support/tree_digest.h"

namespace {

namespace fs = std::filesystem;
using platform::WriteOpen;


TEST(PlainFileName, NamesFromOutsideBecomeOneEntryOfAFolder) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Song", "Song"},
      {"../../etc/passwd", ".._.._etc_passwd"},
      {"..", ""},
      {".", ""},
      {"...", ""},
      {"", ""},
      {"/", "_"},
      {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
      {"tab\there\nnew\x7f", "tab_here_new_"},
      {std::string("nul\0byte", 8), "nul_byte"},
      {".hidden list", ".hidden list"},
      {"Ünïcödé — ok", "Ünïcödé — ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(platform::MakePlainFileName(c.in), c.out);
    EXPECT_EQ(platform::IsPlainFileName(c.in), !c.in.empty() && c.in == c.out);
    if (!c.out.empty()) {
      EXPECT_TRUE(platform::IsPlainFileName(c.out));
    }
  }
}

TEST(PlainFileName, ALongNameIsCutNeverInsideACharacter) {
  std::string name;
  for (int i = 0; i < 150; ++i) name += "\xC3\xA9";
  const std::string plain = platform::MakePlainFileName(name);
  EXPECT_LE(plain.size(), platform::kMaxPlainFileNameBytes);
  EXPECT_EQ(plain.size() % 2, 0u);
  EXPECT_EQ(plain.find_first_not_of("\xC3\xA9"), std::string::npos);
}

class SafeOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_root.Path().empty());
    fs::create_directories(Target());
    fs::create_directories(m_root.Path() + "outside");
    testsupport::WriteFileText(Victim(), "the user's own file\n");
  }
  std::string Target() const { return m_root.Path() + "target/"; }
  std::string Victim() const { return m_root.Path() + "outside/victim"; }
  testsupport::TreeDigest Outside() const { return testsupport::DigestTree(m_root.Path(), "target"); }

  testsupport::TempFolder m_root;
};

// Every way of opening meets every thing planted at the name: nothing outside changes, nothing
// is created through a dangling link, and a FIFO does not block the open.
TEST_F(SafeOpen, APlantedLinkOrFifoIsNeverWrittenThrough) {
  const struct {
    const char* plant;
    std::function<void(const std::string&, const std::string&)> make;
  } plants[] = {
      {"link to a file", [](const std::string& at, const std::string& victim) { fs::create_symlink(victim, at); }},
      {"dangling link", [](const std::string& at, const std::string& victim) { fs::create_symlink(victim + "-new", at); }},
      {"link to a folder", [](const std::string& at, const std::string& victim) { fs::create_symlink(fs::path(victim).parent_path(), at); }},
      {"fifo", [](const std::string& at, const std::string&) { mkfifo(at.c_str(), 0600); }},
  };
  const WriteOpen kinds[] = {WriteOpen::kCreateNew, WriteOpen::kCreateOrTruncate, WriteOpen::kCreateOrKeep, WriteOpen::kExisting};
  for (const auto& plant : plants) {
    for (WriteOpen how : kinds) {
      SCOPED_TRACE(std::string(plant.plant) + ", open kind " + std::to_string(static_cast<int>(how)));
      const std::string at = Target() + "song.vqt";
      fs::remove(at);
      plant.make(at, Victim());
      const testsupport::TreeDigest before = Outside();
      for (bool readToo : {false, true}) {
        const int byPath = platform::OpenForWriting(at, how, readToo);
        EXPECT_LT(byPath, 0);
        if (byPath >= 0) close(byPath);
        const int inFolder = platform::OpenInFolder(Target(), "song.vqt", how, readToo);
        EXPECT_LT(inFolder, 0);
        if (inFolder >= 0) close(inFolder);
      }
      EXPECT_EQ(Outside(), before);
      EXPECT_FALSE(fs::exists(Victim() + "-new"));
    }
  }
}

TEST_F(SafeOpen, TheUsersOwnFilesAreCreatedEmptiedOrKept) {
  const std::string path = Target() + "list.qsl";
  int fd = platform::OpenForWriting(path, WriteOpen::kExisting);
  EXPECT_LT(fd, 0);
  EXPECT_EQ(errno, ENOENT);
  fd = platform::OpenForWriting(path, WriteOpen::kCreateNew, false, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(platform::WriteAllTo(fd, "abc", 3));
  EXPECT_TRUE(platform::SyncAndClose(fd));
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_LT(platform::OpenForWriting(path, WriteOpen::kCreateNew), 0);
  EXPECT_EQ(errno, EEXIST);

  fd = platform::OpenForWriting(path, WriteOpen::kCreateOrKeep);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(testsupport::ReadFileText(path), "abc");
  fd = platform::OpenForWriting(path, WriteOpen::kCreateOrTruncate);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(testsupport::ReadFileText(path), "");

  // A device the user names (an output of /dev/null) is no planted file.
  fd = platform::OpenForWriting("/dev/null", WriteOpen::kCreateOrTruncate);
  EXPECT_GE(fd, 0);
  if (fd >= 0) close(fd);
  // Names that are not plain never reach the folder.
  for (const char* name : {"..", "a/b", "", "../outside/victim"}) {
    SCOPED_TRACE(name);
    EXPECT_LT(platform::OpenInFolder(Target(), name, WriteOpen::kCreateOrTruncate), 0);
    EXPECT_EQ(errno, EINVAL);
  }
  EXPECT_EQ(testsupport::ReadFileText(Victim()), "the user's own file\n");
}

TEST_F(SafeOpen, AnotherUsersFileIsNotWritten) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
  const std::string path = Target() + "theirs";
  testsupport::WriteFileText(path, "theirs\n");
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  for (WriteOpen how : {WriteOpen::kCreateOrTruncate, WriteOpen::kCreateOrKeep, WriteOpen::kExisting}) {
    const int fd = platform::OpenForWriting(path, how);
    EXPECT_LT(fd, 0);
    EXPECT_EQ(errno, EPERM);
    if (fd >= 0) close(fd);
  }
  EXPECT_EQ(testsupport::ReadFileText(path), "theirs\n");
}

// Without XDG_RUNTIME_DIR the runtime folder sits in the shared temporary folder, where another
// user can make it first.
class RuntimeFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) m_savedRuntime = runtime;
    if (const char* temp = std::getenv("TMPDIR")) m_savedTemp = temp;
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", m_shared.Path().c_str(), 1);
  }
  void TearDown() override {
    if (m_savedRuntime.empty()) unsetenv("XDG_RUNTIME_DIR"); else setenv("XDG_RUNTIME_DIR", m_savedRuntime.c_str(), 1);
    if (m_savedTemp.empty()) unsetenv("TMPDIR"); else setenv("TMPDIR", m_savedTemp.c_str(), 1);
  }
  std::string Wanted() const { return m_shared.Path() + "tavoro-" + std::to_string(geteuid()); }
  static bool IsPrivate(const std::string& folder) {
    struct stat info {};
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 0777) == 0700;
  }

  testsupport::TempFolder m_shared;
  testsupport::TempFolder m_elsewhere;
  std::string m_savedRuntime, m_savedTemp;
};

TEST_F(RuntimeFolder, IsMadePrivateWhenMissing) {
  EXPECT_EQ(platform::NamedMutex::RuntimeFolder(), Wanted() + "/");
  EXPECT_TRUE(IsPrivate(Wanted()));
}

TEST_F(RuntimeFolder, OneSomeoneElseMadeIsNotUsed) {
  const struct {
    const char* plant;
    std::function<void(const std::string& at, const std::string& elsewhere)> make;
  } plants[] = {
      {"link to a folder", [](const std::string& at, const std::string& elsewhere) { fs::create_symlink(elsewhere, at); }},
      {"folder open to all", [](const std::string& at, const std::string&) { fs::create_directory(at); chmod(at.c_str(), 0777); }},
      {"folder of another user", [](const std::string& at, const std::string&) {
         fs::create_directory(at);
         chmod(at.c_str(), 0700);
         // Only root can give a folder away; as another user the case stands as a plain folder.
         [[maybe_unused]] const int given = chown(at.c_str(), 65534, 65534);
       }},
  };
  for (const auto& plant : plants) {
    SCOPED_TRACE(plant.plant);
    fs::remove_all(Wanted());
    plant.make(Wanted(), m_elsewhere.Path());
    testsupport::WriteFileText(m_elsewhere.Path() + "mutex-Tavoro MusicPlayer", "planted\n");
    const testsupport::TreeDigest before = testsupport::DigestTree(m_elsewhere.Path());
    const testsupport::TreeDigest plantedBefore = testsupport::DigestTree(Wanted());

    testing::internal::CaptureStderr();
    const std::string folder = platform::NamedMutex::RuntimeFolder();
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder, Wanted() + "/");
    EXPECT_TRUE(IsPrivate(folder.substr(0, folder.size() - 1)));
    EXPECT_NE(said.find(Wanted()), std::string::npos) << said;
    auto mutex = platform::NamedMutex::Create("Tavoro MusicPlayer");
    ASSERT_TRUE(mutex);
    EXPECT_FALSE(mutex->AlreadyExisted());
    EXPECT_EQ(testsupport::DigestTree(m_elsewhere.Path()), before);
    EXPECT_EQ(testsupport::DigestTree(Wanted()), plantedBefore);
    mutex.reset();
    fs::remove_all(folder);
  }
}

// Every start in one environment comes to the same folder (the fixed one in the temporary
// folder when XDG_RUNTIME_DIR cannot serve, with the reason said), and a process keeps its folder
// when the disk changes under it, as when the toolkit makes a missing XDG_RUNTIME_DIR.
TEST_F(RuntimeFolder, EveryStartInOneEnvironmentComesToTheSameFolderAndKeepsIt) {
  const bool root = geteuid() == 0;
  const struct {
    const char* what;
    bool applies;
    const char* runtime;  // XDG_RUNTIME_DIR within the case's folder; null for unset
    std::function<void(const std::string& runtime, const std::string& elsewhere)> prepare;
    bool inRuntime;      // the folder is $XDG_RUNTIME_DIR/tavoro/, else the fixed one
    std::string reason;  // said on standard error; empty when nothing is
  } cases[] = {
      {"unset", true, nullptr, [](const std::string&, const std::string&) {}, false, ""},
      {"set and missing", true, "run", [](const std::string&, const std::string&) {}, true, ""},
      {"set under a regular file", true, "file/run",
       [](const std::string& runtime, const std::string&) { testsupport::WriteFileText(fs::path(runtime).parent_path(), ""); }, false,
       std::strerror(ENOTDIR)},
      // Root writes in any folder.
      {"set and read-only", !root, "run", [](const std::string& runtime, const std::string&) { fs::create_directory(runtime); chmod(runtime.c_str(), 0500); },
       false, std::strerror(EACCES)},
      // Only root can give a folder away.
      {"its folder another user's", root, "run",
       [](const std::string& runtime, const std::string&) {
         fs::create_directories(runtime + "/tavoro");
         chmod((runtime + "/tavoro").c_str(), 0700);
         ASSERT_EQ(chown((runtime + "/tavoro").c_str(), 65534, 65534), 0);
       },
       false, "belongs to another user"},
      {"its folder a link", true, "run",
       [](const std::string& runtime, const std::string& elsewhere) {
         fs::create_directory(runtime);
         fs::create_directory_symlink(elsewhere, runtime + "/tavoro");
       },
       false, "is a link"},
      {"its folder open to others", true, "run",
       [](const std::string& runtime, const std::string&) {
         fs::create_directories(runtime + "/tavoro");
         chmod((runtime + "/tavoro").c_str(), 0777);
       },
       false, "other users may write in it"},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.applies) continue;
    const std::string folderOfCase = m_elsewhere.Path() + "case" + std::to_string(++number) + "/";
    const std::string target = m_elsewhere.Path() + "target" + std::to_string(number);
    fs::create_directory(folderOfCase);
    fs::create_directory(target);
    const std::string runtime = c.runtime ? folderOfCase + c.runtime : std::string();
    if (c.runtime) {
      setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    c.prepare(runtime, target);

    testing::internal::CaptureStderr();
    const std::string folder = platform::NamedMutex::RuntimeFolder();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(folder, c.inRuntime ? runtime + "/tavoro/" : Wanted() + "/");
    EXPECT_TRUE(IsPrivate(folder.substr(0, folder.size() - 1)));
    EXPECT_TRUE(!c.inRuntime || IsPrivate(runtime)) << "XDG_RUNTIME_DIR is made private";
    if (c.reason.empty()) {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_NE(said.find(runtime + "/tavoro/ cannot be used"), std::string::npos) << said;
      EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    }

    // Another start in the same environment finds the lock this one holds.
    auto mutex = platform::NamedMutex::Create("Tavoro MusicPlayer2");
    ASSERT_TRUE(mutex);
    ASSERT_FALSE(mutex->AlreadyExisted());
    {
      testsupport::ChildProcess other("mutex_holder", {"Tavoro MusicPlayer2"});
      std::string line;
      ASSERT_TRUE(other.ReadLine(line, 10000));
      EXPECT_EQ(line, "existed");
    }
    mutex.reset();

    // XDG_RUNTIME_DIR made usable while the process runs: it keeps the folder it has.
    if (c.runtime) {
      fs::remove_all(folderOfCase + fs::path(c.runtime).begin()->string());
      fs::create_directories(runtime + "/tavoro");
      chmod(runtime.c_str(), 0700);
      chmod((runtime + "/tavoro").c_str(), 0700);
      EXPECT_EQ(platform::NamedMutex::RuntimeFolder(), folder);
    }
  }
}


// With no runtime folder to be had (no XDG_RUNTIME_DIR, and a read-only temporary folder, a
// tmpfs of its own; without the right to mount one the case is skipped), the sockets' folders
// are not made in the working folder instead, and a user's own "windows" folder there is
// neither read as the window listeners' nor emptied.
TEST_F(RuntimeFolder, WithoutOneNothingLandsInTheWorkingFolder) {
  const std::string readOnly = m_elsewhere.Path() + "readonly";
  fs::create_directory(readOnly);
  if (mount("none", readOnly.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0) GTEST_SKIP() << "a tmpfs cannot be mounted here";
  setenv("TMPDIR", readOnly.c_str(), 1);
  const std::string work = m_shared.Path() + "work";
  fs::create_directories(work + "/windows");
  testsupport::WriteFileText(work + "/windows/notes.txt", "the user's own\n");
  const testsupport::TreeDigest before = testsupport::DigestTree(work);
  const fs::path savedWorkingFolder = fs::current_path();
  fs::current_path(work);

  testing::internal::CaptureStderr();
  const std::string folder = platform::NamedMutex::RuntimeFolder();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(folder, "");
  EXPECT_NE(said.find("no runtime folder can be made"), std::string::npos) << said;
  EXPECT_FALSE(platform::BroadcastToOtherProcesses(platform::kFirstRegisteredMessage, 0, 0));
  EXPECT_FALSE(platform::DdeService::Register("TavoroTest", {}));
  EXPECT_TRUE(platform::EnumOtherProcessWindows(100).empty());
  EXPECT_FALSE(platform::SendMessageToOtherProcess({getpid(), 1, ""}, 1, platform::kFirstRegisteredMessage, 0, 0, 100));

  fs::current_path(savedWorkingFolder);
  umount2(readOnly.c_str(), MNT_DETACH);
  EXPECT_EQ(testsupport::DigestTree(work), before);
}

}  // namespace
