#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/ansi_text.h"
#include "platform/file_system.h"
#include "platform/named_mutex.h"
#include "platform/shared_library.h"
#include "support/child_process.h"
#include "support/registry_sandbox.h"
#include "support/scoped_locale.h"

using namespace platform;

namespace {

void Touch(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(FileSystem, FoldersAreCreatedListedAndRemoved) {
  testsupport::TempFolder temp;
  const std::string base = temp.Path();
  EXPECT_TRUE(CreateFolder(base + "Tracks"));
  EXPECT_TRUE(CreateFolder(base + "Tracks"));  // existing: no error
  Touch(base + "file", "x");
  EXPECT_FALSE(CreateFolder(base + "file"));  // a file of that name is in the way
  EXPECT_FALSE(CreateFolder(base + "missing/child"));
  EXPECT_TRUE(CreateFolderTree(base + "a/b/c"));
  EXPECT_TRUE(FolderExists(base + "a/b/c"));
  EXPECT_FALSE(FileExists(base + "a/b/c"));
  EXPECT_FALSE(RemoveFolder(base + "a/b"));  // not empty
  EXPECT_TRUE(RemoveFolder(base + "a/b/c"));

  Touch(base + "Tracks/One.VQT", "12345");
  Touch(base + "Tracks/two.vqt", "1");
  Touch(base + "Tracks/three.mp3", "");
  CreateFolder(base + "Tracks/Sub.vqt");
  auto all = ListFolder(base + "Tracks");
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].name, "One.VQT");
  EXPECT_EQ(all[0].size, 5u);
  auto tracks = ListFolder(base + "Tracks", "*.vqt");
  ASSERT_EQ(tracks.size(), 3u);  // matched without regard to case, folders included
  EXPECT_TRUE(tracks[1].isFolder);
  EXPECT_EQ(tracks[1].name, "Sub.vqt");
  EXPECT_TRUE(ListFolder(base + "none").empty());
}

TEST(FileSystem, FilesMoveCopyAndDelete) {
  testsupport::TempFolder temp;
  const std::string a = temp.Path() + "a", b = temp.Path() + "b", c = temp.Path() + "c";
  Touch(a, "alpha");
  Touch(b, "beta");
  EXPECT_FALSE(MoveFile(a, b, false));  // the target exists
  EXPECT_EQ(FileSize(b), 4u);
  EXPECT_TRUE(MoveFile(a, c, false));
  EXPECT_FALSE(FileExists(a));
  EXPECT_TRUE(MoveFile(c, b, true));
  EXPECT_EQ(FileSize(b), 5u);

  EXPECT_TRUE(CopyFile(b, a, true));
  EXPECT_FALSE(CopyFile(b, a, true));
  Touch(c, "a much longer text");
  EXPECT_TRUE(CopyFile(b, c, false));  // replaces and truncates
  EXPECT_EQ(FileSize(c), 5u);
  EXPECT_FALSE(CopyFile(temp.Path() + "none", c, false));
  EXPECT_EQ(FileSize(c), 5u);

  EXPECT_TRUE(DeleteFile(a));
  EXPECT_FALSE(DeleteFile(a));
  EXPECT_FALSE(FileSize(a));
  EXPECT_FALSE(FileSize(temp.Path()));  // a folder has no file size
}

// A copy over a file is written beside it and takes its place only once whole: a copy that fails
// part-way (its source a folder, whose read fails) leaves the file there as it was, a file copied
// onto itself stays whole, and a replaced file keeps its permissions.
TEST(FileSystem, ACopyOverAFileLeavesItWholeUntilItIsDone) {
  testsupport::TempFolder temp;
  const std::string base = temp.Path();
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  Touch(base + "list.qsl", "the user's list");
  ASSERT_EQ(chmod((base + "list.qsl").c_str(), 0640), 0);
  ASSERT_TRUE(CreateFolder(base + "folder"));
  const struct {
    const char* from;
    bool copied;
    const char* after;
  } cases[] = {
      {"folder", false, "the user's list"},
      {"list.qsl", true, "the user's list"},
      {"missing", false, "the user's list"},
      {"other", true, "another list"},
  };
  Touch(base + "other", "another list");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(CopyFile(base + c.from, base + "list.qsl", false), c.copied);
    EXPECT_EQ(read(base + "list.qsl"), c.after);
    struct stat info;
    ASSERT_EQ(stat((base + "list.qsl").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
  }
  const std::vector<FolderEntry> left = ListFolder(base);
  EXPECT_EQ(left.size(), 3u) << "no temporary file is left beside them";
}

// A delete of a read-only file clears its state first; a link among such files must not lend
// that change to the file it names, wherever that is.
TEST(FileSystem, OnlyARegularFileItselfIsMadeWritable) {
  testsupport::TempFolder temp;
  const std::string base = temp.Path();
  Touch(base + "file", "mine");
  Touch(base + "elsewhere", "not mine");
  ASSERT_EQ(symlink((base + "elsewhere").c_str(), (base + "link").c_str()), 0);
  ASSERT_EQ(mkdir((base + "folder").c_str(), 0555), 0);
  ASSERT_EQ(mkfifo((base + "fifo").c_str(), 0444), 0);
  for (const char* name : {"file", "elsewhere", "fifo"}) ASSERT_EQ(chmod((base + name).c_str(), 0444), 0);
  struct WritableCase {
    const char* path;      // handed to MakeFileWritable
    bool made;             // its answer
    const char* modeOf;    // whose mode is checked afterwards; nothing: none
    unsigned modeAfter;
  };
  const WritableCase cases[] = {
      {"file", true, "file", 0644},        {"link", false, "elsewhere", 0444}, {"folder", false, "folder", 0555},
      {"fifo", false, "fifo", 0444},       {"missing", false, nullptr, 0},
  };
  for (const WritableCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(MakeFileWritable(base + c.path), c.made);
    if (!c.modeOf) continue;
    struct stat info {};
    ASSERT_EQ(lstat((base + c.modeOf).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777u, c.modeAfter);
  }
  std::ifstream in(base + "elsewhere", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "not mine");
  EXPECT_FALSE(MakeFileWritable(""));
}

TEST(FileSystem, AWholeFileIsReadOnlyWithinItsBound) {
  testsupport::TempFolder temp;
  const std::string path = temp.Path() + "ten";
  Touch(path, "0123456789");
  struct BoundCase {
    std::optional<uint64_t> maxBytes;
    WholeFileRead result;
    const char* bytes;  // read, when it is
  };
  const BoundCase cases[] = {{std::nullopt, WholeFileRead::kRead, "0123456789"},
                             {10, WholeFileRead::kRead, "0123456789"},
                             {9, WholeFileRead::kFailed, nullptr},
                             {0, WholeFileRead::kFailed, nullptr}};
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(c.maxBytes ? std::to_string(*c.maxBytes) : "none");
    std::string bytes;
    int error = 0;
    ASSERT_EQ(ReadWholeFile(path, bytes, error, c.maxBytes), c.result);
    if (c.result == WholeFileRead::kRead) {
      EXPECT_EQ(bytes, c.bytes);
    } else {
      EXPECT_EQ(error, EFBIG);
    }
  }
  std::string bytes;
  int error = 0;
  EXPECT_EQ(ReadWholeFile(temp.Path() + "none", bytes, error, 10), WholeFileRead::kMissing);
  EXPECT_EQ(ReadWholeFile(temp.Path(), bytes, error, 10), WholeFileRead::kNotAFile);
}

// The hand-over file is replaced without waiting for the disk; readers must still see only a
// whole file, with the asked-for permissions, and no temporary file may be left behind.
TEST(FileSystem, FilesForProcessesAreReplacedWhole) {
  testsupport::TempFolder temp;
  const std::string path = temp.Path() + "handed";
  const std::string lengths[] = {"", "/music/a track.qv1", std::string(4096, 'x'), "short"};
  for (const std::string& text : lengths) {
    ASSERT_TRUE(ReplaceFileContentsForProcesses(path, text, 0600u));
    std::ifstream in(path, std::ios::binary);
    const std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(read, text);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777u, 0600u);
  }
  EXPECT_EQ(ListFolder(temp.Path(), "*").size(), 1u);
  EXPECT_FALSE(ReplaceFileContentsForProcesses(temp.Path() + "no such folder/handed", "text", 0600u));
  EXPECT_EQ(ListFolder(temp.Path(), "*").size(), 1u);
}

TEST(FileSystem, WellKnownFolders) {
  const std::string program = GetProgramFolder();
  EXPECT_EQ(program.back(), '/');
  EXPECT_TRUE(FileExists(program + "platform_tests"));

  const char* saved = std::getenv("TMPDIR");
  const std::string savedValue = saved ? saved : "";
  testsupport::TempFolder temp;
  setenv("TMPDIR", temp.Path().substr(0, temp.Path().size() - 1).c_str(), 1);
  EXPECT_EQ(GetTempFolder(), temp.Path());
  setenv("TMPDIR", (temp.Path() + "missing").c_str(), 1);
  EXPECT_EQ(GetTempFolder(), "/tmp/");
  if (saved) setenv("TMPDIR", savedValue.c_str(), 1); else unsetenv("TMPDIR");

  auto space = GetFreeDiskSpace(temp.Path());
  ASSERT_TRUE(space);
  EXPECT_GT(*space, 0u);
  EXPECT_FALSE(GetFreeDiskSpace(temp.Path() + "missing"));

  const std::string before = GetCurrentFolder();
  ASSERT_TRUE(SetCurrentFolder(temp.Path()));
  EXPECT_EQ(GetCurrentFolder(), temp.Path());
  EXPECT_FALSE(SetCurrentFolder(temp.Path() + "missing"));
  EXPECT_EQ(GetCurrentFolder(), temp.Path());
  // Relative paths are taken from the current folder; absolute ones and nothing stay as they are.
  const struct {
    const char* path;
    std::string absolute;
  } paths[] = {{"a.vqt", temp.Path() + "a.vqt"},  {"./a.vqt", temp.Path() + "a.vqt"},
               {".//./d/a.vqt", temp.Path() + "d/a.vqt"}, {"d/../a.vqt", temp.Path() + "d/../a.vqt"},
               {"/x/./a.vqt", "/x/./a.vqt"},      {"", ""}};
  for (const auto& path : paths) EXPECT_EQ(AbsolutePath(path.path), path.absolute) << path.path;
  SetCurrentFolder(before);
}

class NamedMutexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    m_saved = runtime ? runtime : "";
    m_hadRuntime = runtime != nullptr;
    setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
  }
  void TearDown() override {
    if (m_hadRuntime) setenv("XDG_RUNTIME_DIR", m_saved.c_str(), 1); else unsetenv("XDG_RUNTIME_DIR");
  }
  testsupport::TempFolder m_runtime;
  std::string m_saved;
  bool m_hadRuntime = false;
};

TEST_F(NamedMutexTest, TheFirstCreatorHoldsItUntilItLetsGo) {
  const std::string name = "Tavoro MusicPlayer2";
  EXPECT_FALSE(NamedMutex::Exists(name));
  auto first = NamedMutex::Create(name);
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->AlreadyExisted());
  EXPECT_EQ(NamedMutex::RuntimeFolder(), m_runtime.Path() + "tavoro/");
  EXPECT_TRUE(NamedMutex::Exists(name));

  auto second = NamedMutex::Create(name);
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->AlreadyExisted());
  EXPECT_FALSE(NamedMutex::Create("another/name")->AlreadyExisted());

  // Another process sees it too.
  {
    testsupport::ChildProcess other("mutex_holder", {name});
    std::string line;
    ASSERT_TRUE(other.ReadLine(line, 10000));
    EXPECT_EQ(line, "existed");
  }

  first.reset();
  EXPECT_FALSE(NamedMutex::Exists(name));
  EXPECT_FALSE(NamedMutex::Create(name)->AlreadyExisted());
}

TEST_F(NamedMutexTest, AKilledHolderLeavesNothingBehind) {
  const std::string name = "held by a child";
  testsupport::ChildProcess holder("mutex_holder", {name});
  std::string line;
  ASSERT_TRUE(holder.ReadLine(line, 10000));
  EXPECT_EQ(line, "created");
  EXPECT_TRUE(NamedMutex::Exists(name));
  EXPECT_TRUE(NamedMutex::Create(name)->AlreadyExisted());
  holder.Kill();
  holder.Wait();
  EXPECT_FALSE(NamedMutex::Exists(name));
}

TEST(SharedLibrary, LoadsByNameFromTheProgramFolder) {
  for (const char* name : {"tavoro_sample", "tavoro_sample.dll", "tavoro_sample.DLL", "libtavoro_sample.so",
                           "libtavoro_sample"}) {
    std::string error;
    auto library = SharedLibrary::Load(name, &error);
    ASSERT_TRUE(library) << name << ": " << error;
    auto twice = library->Function<int(int)>("tavoro_sample_twice");
    ASSERT_TRUE(twice) << name;
    EXPECT_EQ(twice(21), 42);
    EXPECT_FALSE(library->Symbol("no_such_symbol"));
  }
  EXPECT_TRUE(SharedLibrary::Load(GetProgramFolder() + "libtavoro_sample.so"));
  EXPECT_FALSE(SharedLibrary::Load("TAVORO_SAMPLE"));  // file names keep their case here
}

// A path is held in the user's code page: a folder named with a letter beyond ASCII (UTF-8 on
// the disk, one byte in code page 1252) is found all the same.
TEST(SharedLibrary, LoadsFromAFolderWhoseNameIsBeyondAscii) {
  testsupport::ScopedLocale locale("en_US");
  testsupport::TempFolder temp;
  const std::string folder = temp.Path() + "biblioth\xE8que/";
  ASSERT_TRUE(CreateFolder(folder));
  // On the disk the name is UTF-8.
  ASSERT_TRUE(std::filesystem::is_directory(temp.Path() + "biblioth\xC3\xA8que"));
  std::filesystem::copy_file(FileSystemPath(GetProgramFolder() + "libtavoro_sample.so"),
                             FileSystemPath(folder + "libtavoro_sample.so"));
  std::string error;
  auto library = SharedLibrary::Load(folder + "libtavoro_sample.so", &error);
  ASSERT_TRUE(library) << error;
  auto twice = library->Function<int(int)>("tavoro_sample_twice");
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice(21), 42);
}

// A system library named by its versioned file name is loaded as named, not as "name.so".
TEST(SharedLibrary, VersionedNamesAreFileNames) {
  std::string error;
  auto library = SharedLibrary::Load("libm.so.6", &error);
  ASSERT_TRUE(library) << error;
  auto cosine = library->Function<double(double)>("cos");
  ASSERT_TRUE(cosine);
  EXPECT_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(SharedLibrary::Candidates("libm.so.6").back(), "libm.so.6");
}

TEST(SharedLibrary, FailuresSayWhy) {
  std::string error;
  // A name no library of the build has (wnaspi32.dll now lies beside the tests).
  EXPECT_FALSE(SharedLibrary::Load("nosuchlib32.dll", &error));
  EXPECT_NE(error.find("nosuchlib32"), std::string::npos) << error;
  EXPECT_FALSE(SharedLibrary::Load("", &error));
  EXPECT_FALSE(error.empty());

  testsupport::TempFolder temp;
  Touch(temp.Path() + "libjunk.so", "not a library");
  error.clear();
  EXPECT_FALSE(SharedLibrary::Load(temp.Path() + "libjunk.so", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
