// The bookmark store: records written byte by byte by the test, the store's operations, damaged
// stores, and saves interrupted by SIGKILL at every stage.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "foundation/program_folders.h"
#include "foundation/user_texts.h"
#include "media/bookmark_store.h"
#include "song_list_bytes.h"
#include "support/file_bytes.h"
#include "support/registry_sandbox.h"
#include "support/run_without_root.h"

namespace {

using testsupport::PutU32;

struct Mark {
  int32_t position;
  std::string name;
};

std::string StoreBytes(const std::vector<Mark>& marks) {
  std::string bytes;
  for (const Mark& m : marks) {
    PutU32(bytes, static_cast<uint32_t>(m.position));
    PutU32(bytes, static_cast<uint32_t>(m.name.size()));
    bytes += m.name;
  }
  return bytes;
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class BookmarkStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    foundation::SetUserMessageSink([this](const foundation::UserMessage& m) { messages.push_back(foundation::FormatUserMessage(m)); });
  }
  void TearDown() override { foundation::SetUserMessageSink(nullptr); }
  std::string StorePath() const { return folder.Path() + "QVBookmarks.bmk"; }

  testsupport::TempFolder folder;
  media::CBookmarkStore store{folder.Path()};
  std::vector<std::string> messages;
};

TEST_F(BookmarkStoreTest, LivesInTheSongListFolderWithItsCompanion) {
  const std::string root = folder.Path() + "player";
  setenv(foundation::kProgramDirVariable, root.c_str(), 1);
  media::CBookmarkStore programs;
  unsetenv(foundation::kProgramDirVariable);
  EXPECT_EQ(programs.GetPath(), root + "/SongList/QVBookmarks.bmk");
  EXPECT_EQ(programs.GetTempPath(), root + "/SongList/tempbook.bmk");

  setenv(foundation::kProgramDirVariable, "nowhere", 1);
  media::CBookmarkStore current;
  unsetenv(foundation::kProgramDirVariable);
  EXPECT_EQ(current.GetPath(), platform::GetCurrentFolder() + "QVBookmarks.bmk");
}

// No folder is made by hand: the first save of a new user finds its folder there, wherever the
// program is installed.
TEST_F(BookmarkStoreTest, TheFirstSaveOfANewUserWorks) {
  const std::string data = folder.Path() + "data";
  struct Case {
    const char* programDir;  // null: the program's own folder, where nothing is written
    std::string songs;
  };
  const Case cases[] = {{nullptr, data + "/tavoro/SongList/"}, {"fresh", folder.Path() + "fresh/SongList/"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.songs);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    if (c.programDir) setenv(foundation::kProgramDirVariable, (folder.Path() + c.programDir).c_str(), 1);
    media::CBookmarkStore fresh;
    unsetenv(foundation::kProgramDirVariable);
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(fresh.GetPath(), c.songs + "QVBookmarks.bmk");
    EXPECT_EQ(fresh.SavePosition("/music/a.qv1", 1500), 0);
    int32_t position = 0;
    EXPECT_TRUE(media::CBookmarkStore(c.songs).LoadPosition("/music/a.qv1", &position));
    EXPECT_EQ(position, 1500);
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(BookmarkStoreTest, SaveWritesTheRecordLayoutAndTheFirstSaveMakesAnOrdinaryFile) {
  EXPECT_EQ(store.SavePosition("/music/a.qv1", 1500), 0);
  EXPECT_EQ(store.SavePosition("/music/b.mp3", -7), 0);
  EXPECT_EQ(testsupport::ReadFileText(StorePath()), StoreBytes({{1500, "/music/a.qv1"}, {-7, "/music/b.mp3"}}));
  struct stat info;
  ASSERT_EQ(stat(StorePath().c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  EXPECT_FALSE(platform::FileExists(folder.Path() + "tempbook.bmk"));
  EXPECT_TRUE(messages.empty());
}

// A name is a file's: saving it again updates its one record in place. "Song.mp3" and "song.mp3"
// side by side are two files with a place each; two spellings are one name only where they lead
// to one file, as on a file system that ignores case (here: a link in another case).
TEST_F(BookmarkStoreTest, SavingAFileAgainUpdatesItsOneRecordAndANameInAnotherCaseIsAnotherFile) {
  const std::string upper = folder.Path() + "Song.mp3", lower = folder.Path() + "song.mp3", link = folder.Path() + "SONG.mp3";
  WriteAll(upper, "one");
  WriteAll(lower, "two");
  ASSERT_EQ(symlink(upper.c_str(), link.c_str()), 0);
  store.SavePosition("first", 1);
  store.SavePosition(upper, 10);
  store.SavePosition("last", 3);
  store.SavePosition(lower, 20);
  store.SavePosition(upper, 30);
  EXPECT_EQ(testsupport::ReadFileText(StorePath()), StoreBytes({{1, "first"}, {30, upper}, {3, "last"}, {20, lower}}));
  store.SavePosition(link, 40);
  struct Case {
    std::string name;
    int32_t position;
  };
  for (const Case& c : {Case{upper, 40}, Case{link, 40}, Case{lower, 20}, Case{"first", 1}}) {
    int32_t position = -1;
    EXPECT_TRUE(store.LoadPosition(c.name, &position)) << c.name;
    EXPECT_EQ(position, c.position) << c.name;
  }
  int32_t position = -1;
  EXPECT_FALSE(store.LoadPosition("FIRST", &position)) << "no file: the name as written";
}

TEST_F(BookmarkStoreTest, LoadTellsAMissingNameFromAMissingStore) {
  int32_t position = 77;
  EXPECT_FALSE(store.LoadPosition("anything", &position));
  EXPECT_EQ(position, 77);  // no store: untouched
  store.SavePosition("known", 5);
  EXPECT_FALSE(store.LoadPosition("unknown", &position));
  EXPECT_EQ(position, 0);
  EXPECT_FALSE(store.LoadPosition("know", &position));  // a prefix is another name
  EXPECT_TRUE(store.LoadPosition("known", &position));
  EXPECT_EQ(position, 5);
}

TEST_F(BookmarkStoreTest, RemoveKeepsEveryOtherRecordInOrder) {
  EXPECT_EQ(store.RemovePosition("none yet"), 0);
  EXPECT_FALSE(platform::FileExists(StorePath()));
  for (int i = 0; i < 5; ++i) store.SavePosition("n" + std::to_string(i), i * 100);
  EXPECT_EQ(store.RemovePosition("N2"), 0);  // another name
  EXPECT_EQ(store.RemovePosition("n2"), 1);
  EXPECT_EQ(store.RemovePosition("n2"), 0);
  EXPECT_EQ(testsupport::ReadFileText(StorePath()), StoreBytes({{0, "n0"}, {100, "n1"}, {300, "n3"}, {400, "n4"}}));
  for (const char* name : {"n0", "n1", "n3", "n4"}) EXPECT_EQ(store.RemovePosition(name), 1);
  EXPECT_TRUE(platform::FileExists(StorePath()));
  EXPECT_EQ(testsupport::ReadFileText(StorePath()), "");
}

TEST_F(BookmarkStoreTest, NamesOfEveryLengthAndManyRecords) {
  std::map<std::string, int32_t> expected;
  // Lengths from the empty name to a path buffer's 260 characters and far past it, with
  // spaces, bars and bytes outside ASCII.
  for (size_t length : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{255}, size_t{259}, size_t{260}, size_t{4096}}) {
    std::string name;
    for (size_t i = 0; i < length; ++i) name += "ab |\xC3\xA9/"[i % 7];
    expected[name] = static_cast<int32_t>(length * 3);
  }
  for (int i = 0; i < 300; ++i) expected["/music/Ärger " + std::to_string(i) + ".qv1"] = i;
  for (const auto& [name, position] : expected) store.SavePosition(name, position);
  const media::BookmarkRecords walk = media::ReadBookmarkRecords(testsupport::ReadFileText(StorePath()));
  EXPECT_EQ(walk.records.size(), expected.size());
  for (const auto& [name, position] : expected) {
    int32_t found = -1;
    ASSERT_TRUE(store.LoadPosition(name, &found)) << name.size();
    EXPECT_EQ(found, position);
  }
}

TEST_F(BookmarkStoreTest, DamagedHeadsEndTheRecordsWithoutReadingPastTheStore) {
  struct Case {
    const char* what;
    std::string tail;
  };
  std::string negative, pastEnd, cutHead;
  PutU32(negative, 9);
  PutU32(negative, 0xFFFFFFF0u);
  negative += "hidden-after-a-negative-length";
  PutU32(pastEnd, 9);
  PutU32(pastEnd, 100);
  pastEnd += "short";
  cutHead = "\x01\x02\x03\x04\x05";
  const Case cases[] = {{"negative length", negative}, {"length past the end", pastEnd}, {"cut head", cutHead}};
  for (const Case& c : cases) {
    const std::string good = StoreBytes({{1, "one"}, {2, "two"}});
    WriteAll(StorePath(), good + c.tail);
    const media::BookmarkRecords walk = media::ReadBookmarkRecords(testsupport::ReadFileText(StorePath()));
    ASSERT_EQ(walk.records.size(), 2u) << c.what;
    EXPECT_EQ(walk.end, good.size()) << c.what;
    int32_t position = -1;
    EXPECT_TRUE(store.LoadPosition("two", &position)) << c.what;
    EXPECT_FALSE(store.LoadPosition("hidden-after-a-negative-length", &position)) << c.what;
    // Playing a track that has no record changes nothing.
    EXPECT_EQ(store.RemovePosition("not there"), 0) << c.what;
    EXPECT_EQ(testsupport::ReadFileText(StorePath()), good + c.tail) << c.what;

    // A new record goes where the walk finds it; the damaged store is first kept aside whole,
    // with whatever the bytes after the damage hold.
    store.SavePosition("three", 3);
    EXPECT_EQ(testsupport::ReadFileText(StorePath()), StoreBytes({{1, "one"}, {2, "two"}, {3, "three"}})) << c.what;
    EXPECT_TRUE(store.LoadPosition("three", &position)) << c.what;
    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
      if (entry.path().filename().string().rfind("QVBookmarks.bmk.unreadable-", 0) == 0) aside.push_back(entry.path().string());
    ASSERT_EQ(aside.size(), 1u) << c.what;
    EXPECT_EQ(testsupport::ReadFileText(aside[0]), good + c.tail) << c.what;
    std::filesystem::remove(aside[0]);
    // A store read whole is not set aside again.
    store.SavePosition("four", 4);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()), 1) << c.what;
  }
}

TEST_F(BookmarkStoreTest, FindRecordStartsWhereItIsToldAndStopsAtTheHeadOfTheMatch) {
  const std::string bytes = StoreBytes({{1, "x"}, {2, "y"}, {3, "X"}, {4, "x"}});
  size_t offset = 0;
  ASSERT_TRUE(media::CBookmarkStore::FindRecord(bytes, offset, "X"));
  EXPECT_EQ(offset, 18u);  // "x" is another name
  offset = 0;
  ASSERT_TRUE(media::CBookmarkStore::FindRecord(bytes, offset, "x"));
  EXPECT_EQ(offset, 0u);
  offset = 9;
  ASSERT_TRUE(media::CBookmarkStore::FindRecord(bytes, offset, "x"));
  EXPECT_EQ(offset, 27u);
  offset = 19;  // inside a record: the walk reads garbage and ends
  EXPECT_FALSE(media::CBookmarkStore::FindRecord(bytes, offset, "x"));
  offset = bytes.size() + 100;
  EXPECT_FALSE(media::CBookmarkStore::FindRecord(bytes, offset, "x"));
}

TEST_F(BookmarkStoreTest, AStoreThatCannotBeWrittenIsReportedAndKept) {
  store.SavePosition("kept", 1);
  const std::string before = testsupport::ReadFileText(StorePath());
  ASSERT_EQ(chmod(folder.Path().c_str(), 0555), 0);
  const std::string seen = testsupport::RunWithoutRoot([&] {
    std::string text;
    text += std::to_string(store.SavePosition("new", 2)) + " " + std::to_string(store.RemovePosition("kept")) + "\n";
    for (const std::string& m : messages) text += m + "\n";
    return text;
  });
  chmod(folder.Path().c_str(), 0755);
  EXPECT_EQ(seen, "0 0\nError accessing resume data file\n");
  EXPECT_EQ(testsupport::ReadFileText(StorePath()), before);
}

TEST_F(BookmarkStoreTest, AStoreThatIsAFolderIsReported) {
  ASSERT_TRUE(platform::CreateFolder(StorePath()));
  EXPECT_EQ(store.SavePosition("name", 1), 0);
  ASSERT_EQ(messages.size(), 1u);
  int32_t position = 5;
  EXPECT_FALSE(store.LoadPosition("name", &position));
  EXPECT_EQ(position, 5);
}

std::string SongName(int step) { return "/tracks/song " + std::string(static_cast<size_t>(1 + step % 9), 'x') + ".qv1"; }

// Each step saves a name; every fifth step also removes the oldest record.
bool StepRemoves(int step) { return step % 5 == 4; }

// The store after every operation of the first steps, computed by the test alone; stateOfStep[n]
// indexes the state after n whole steps.
struct StoreHistory {
  std::vector<std::string> states{std::string()};
  std::vector<size_t> stateOfStep{0};
};

StoreHistory HistoryOf(int steps) {
  StoreHistory history;
  std::vector<Mark> marks;
  for (int i = 0; i < steps; ++i) {
    const std::string name = SongName(i);
    auto found = std::find_if(marks.begin(), marks.end(), [&](const Mark& m) { return m.name == name; });
    if (found != marks.end()) found->position = i;
    else marks.push_back({i, name});
    history.states.push_back(StoreBytes(marks));
    if (StepRemoves(i)) {
      marks.erase(marks.begin());
      history.states.push_back(StoreBytes(marks));
    }
    history.stateOfStep.push_back(history.states.size() - 1);
  }
  return history;
}

TEST_F(BookmarkStoreTest, AKilledWriterLeavesTheOldStoreOrTheNewOneWhole) {
  constexpr int kSteps = 400;
  const StoreHistory history = HistoryOf(kSteps);

  // Kill the writer after a growing number of acknowledged steps; it is then somewhere inside a
  // later step (reading, writing the companion, syncing, renaming).
  for (int killAfter = 0; killAfter < 90; killAfter += 7) {
    std::remove(StorePath().c_str());
    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(acks[0]);
      media::CBookmarkStore writer(folder.Path());
      for (int i = 0; i < kSteps; ++i) {
        writer.SavePosition(SongName(i), i);
        if (StepRemoves(i)) writer.RemovePosition(media::ReadBookmarkRecords(testsupport::ReadFileText(writer.GetPath())).records.front().name);
        const char ack = 1;
        if (write(acks[1], &ack, 1) != 1) _exit(1);
      }
      _exit(0);
    }
    close(acks[1]);
    int acknowledged = 0;
    char ack;
    while (acknowledged < killAfter && read(acks[0], &ack, 1) == 1) ++acknowledged;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    while (read(acks[0], &ack, 1) == 1) ++acknowledged;
    close(acks[0]);

    // Every acknowledged step is in the store, and of the step after it only whole operations.
    const std::string left = testsupport::ReadFileText(StorePath());
    const size_t first = history.stateOfStep[static_cast<size_t>(acknowledged)];
    const size_t last = acknowledged < kSteps ? history.stateOfStep[static_cast<size_t>(acknowledged) + 1] : first;
    bool known = false;
    for (size_t s = first; s <= last; ++s) known |= left == history.states[s];
    EXPECT_TRUE(known) << "killed after " << acknowledged << " steps";
    const media::BookmarkRecords walk = media::ReadBookmarkRecords(left);
    EXPECT_EQ(walk.end, left.size()) << "killed after " << acknowledged << " steps";
  }
}

}  // namespace
