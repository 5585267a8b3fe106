// The list of downloads still to finish in the profile: numbering without gaps, exact paths,
// renumbered list files (none lost when a full disk stops the renumbering), locators found
// without case, and the start-up migration.
#include <gtest/gtest.h>

#include <optional>

#include "foundation/app_profile.h"
#include "media/song_list.h"
#include "net/resume_list.h"
#include "net/session_download.h"
#include "platform/registry.h"
#include "support/file_bytes.h"
#include "support/full_volume.h"
#include "support/registry_sandbox.h"
#include "support/tree_digest.h"
#include "tests/net/download_fixtures.h"

namespace {

using namespace downloadtest;

class ResumeListTest : public ::testing::Test {
 protected:
  // A partial session file of the locator.
  std::string Partial(const std::string& name, const std::string& locator = "qvvs://h:1/2/x") {
    const std::string path = m_folder.File(name);
    net::SessionDownloadPlan plan;
    plan.capacity = 2;
    plan.locator = locator;
    net::CSessionDownload download;
    net::SessionStartValues values;
    EXPECT_EQ(download.Start(path, plan, false, &values), 0);
    return path;
  }
  std::string ListFile(const std::string& fileName, const std::string& listName) {
    const std::string path = m_folder.File(fileName);
    media::CSongList list;
    list.SetName(listName);
    songlist_entry_for(list, "qvvs://h:1/2/one");
    songlist_entry_for(list, "qvvs://h:1/2/two");
    EXPECT_EQ(list.Save(&path), 0);
    return path;
  }
  // A pending list under title, of two download entries.
  static media::CSongList PendingList(const std::string& title) {
    media::CSongList pending;
    pending.SetName(title);
    songlist_entry_for(pending, "qvvs://h:1/2/one");
    songlist_entry_for(pending, "qvvs://h:1/2/two");
    return pending;
  }
  // Saves list as the pending list, its current entry the partial file (none for empty): the
  // path of the file it was saved in.
  static std::string SaveAndLocate(net::CResumeList& list, const std::string& partial) {
    EXPECT_TRUE(list.SaveAsResumeList(partial));
    std::string saved;
    EXPECT_TRUE(list.GetListPath(saved));
    return saved;
  }
  static void songlist_entry_for(media::CSongList& list, const std::string& locator) {
    media::songlist_entry record{};
    record.kind = 2;
    std::snprintf(record.path, sizeof record.path, "%s", locator.c_str());
    std::snprintf(record.title, sizeof record.title, "%s", "Title Unknown");
    std::snprintf(record.action, sizeof record.action, "%s", "download");
    list.InsertEntry(list.GetCount(), &record);
  }
  std::string Value(int n) const { return m_profile.GetProfileString(net::kResumableFilesSection, std::to_string(n).c_str(), ""); }
  void Set(int n, const std::string& path) {
    m_profile.WriteProfileString(net::kResumableFilesSection, std::to_string(n).c_str(), path.c_str());
  }

  testsupport::RegistrySandbox m_sandbox;
  CAppProfile m_profile{"Tavoro Audio", "Tavoro MusicPlayer"};
  Folder m_folder{"resume_list"};
};

TEST_F(ResumeListTest, UnregisteringMovesTheLaterValuesDown) {
  const std::string a = Partial("a.vqt"), b = Partial("b.vqt"), c = Partial("c.vqt");
  Set(1, a);
  Set(2, b);
  Set(3, c);
  net::CResumeList list(m_profile);
  list.Unregister(&b);
  EXPECT_EQ(Value(1), a);
  EXPECT_EQ(Value(2), c);
  EXPECT_EQ(Value(3), "");
  EXPECT_EQ(list.GetNextNumber(), 3);
  EXPECT_TRUE(fs::exists(b)) << "a partial track file is not deleted";
}

TEST_F(ResumeListTest, PathsCompareExactlyWhenRegistering) {
  const std::string lower = Partial("song.vqt"), upper = Partial("SONG.vqt");
  net::CResumeList list(m_profile);
  list.Register(lower);
  list.Register(lower);
  EXPECT_EQ(list.GetNextNumber(), 2);
  // Another letter case is another file here.
  list.Register(upper);
  EXPECT_EQ(Value(2), upper);
  list.Unregister(&lower);
  EXPECT_EQ(Value(1), upper);
}

// Values are absolute whatever the caller's folder: registered from the download folder by a
// relative name, found and removed by that name from there and by the absolute one from anywhere.
TEST_F(ResumeListTest, RelativePathsAreRegisteredAndLookedUpAsAbsoluteOnes) {
  const std::string a = Partial("a.vqt"), b = Partial("b.vqt");
  const fs::path testFolder = fs::current_path();
  fs::current_path(m_folder.Path());
  {
    net::CResumeList list(m_profile);
    list.Register("a.vqt");
    list.Register("./b.vqt");
    list.Register(a);
    EXPECT_TRUE(list.IsRegistered("./a.vqt"));
  }
  fs::current_path(testFolder);
  EXPECT_EQ(Value(1), a);
  EXPECT_EQ(Value(2), b);
  EXPECT_EQ(Value(3), "");
  net::CResumeList list(m_profile);
  EXPECT_FALSE(list.IsRegistered("a.vqt")) << "relative to another folder it is another file";
  list.Unregister(&a);
  EXPECT_EQ(Value(1), b);
  EXPECT_EQ(Value(2), "");
}

// A relative value an older version left names a file only from the folder it was written in:
// it is dropped, and no file is deleted or renamed by it, even one reached from the current folder.
TEST_F(ResumeListTest, RelativeValuesAreDroppedWithoutTouchingFiles) {
  const std::string a = Partial("a.vqt");
  const std::string list1 = ListFile("pending.qsl", "My downloads");
  const std::string list2 = ListFile("resumeDownloadList3.qsl", "resumeDownloadList3");
  Set(1, "pending.qsl");
  Set(2, a);
  Set(3, "./a.vqt");
  Set(4, list2);
  const std::vector<uint8_t> listBytes = testsupport::ReadFileBytes(list1), partialBytes = testsupport::ReadFileBytes(a);
  const fs::path testFolder = fs::current_path();
  fs::current_path(m_folder.Path());
  { net::CResumeList list(m_profile); }
  fs::current_path(testFolder);
  EXPECT_EQ(Value(1), a);
  EXPECT_EQ(Value(2), m_folder.File("resumeDownloadList2.qsl")) << "an absolute list file moved down is renumbered";
  EXPECT_EQ(Value(3), "");
  EXPECT_EQ(testsupport::ReadFileBytes(list1), listBytes);
  EXPECT_EQ(testsupport::ReadFileBytes(a), partialBytes);
  EXPECT_FALSE(fs::exists(list2));
}

TEST_F(ResumeListTest, MissingFilesAreDroppedWhenTheListIsMade) {
  const std::string a = Partial("a.vqt"), c = Partial("c.vqt");
  Set(1, m_folder.File("gone1.vqt"));
  Set(2, a);
  Set(3, m_folder.File("gone2.vqt"));
  Set(4, m_folder.File("gone3.vqt"));
  Set(5, c);
  net::CResumeList list(m_profile);
  EXPECT_EQ(Value(1), a);
  EXPECT_EQ(Value(2), c);
  EXPECT_EQ(Value(3), "");
  char buffer[512];
  EXPECT_EQ(list.GetRegisteredFile(buffer, sizeof buffer, 0), static_cast<int>(a.size() + 1));
  EXPECT_EQ(buffer, a);
  EXPECT_EQ(list.GetRegisteredFile(nullptr, 0, 2), static_cast<int>(c.size() + 1));
  EXPECT_EQ(list.GetRegisteredFile(buffer, sizeof buffer, 3), 0);
  // A buffer too small gets nothing but the needed size.
  buffer[0] = 'x';
  EXPECT_EQ(list.GetRegisteredFile(buffer, a.size(), 1), static_cast<int>(a.size() + 1));
  EXPECT_EQ(buffer[0], 'x');
}

TEST_F(ResumeListTest, ListFilesAreDeletedOrRenumbered) {
  const std::string a = Partial("a.vqt");
  const std::string second = ListFile("pending.qsl", "My downloads");
  const std::string third = ListFile("resumeDownloadList3.qsl", "resumeDownloadList3");
  Set(1, a);
  Set(2, second);
  Set(3, third);
  net::CResumeList list(m_profile);
  list.Unregister(&second);
  EXPECT_FALSE(fs::exists(second));
  const std::string renamed = m_folder.File("resumeDownloadList2.qsl");
  EXPECT_EQ(Value(2), renamed);
  EXPECT_EQ(Value(3), "");
  EXPECT_FALSE(fs::exists(third));
  media::CSongList moved;
  moved.Load(renamed);
  EXPECT_EQ(moved.GetName(), "resumeDownloadList2.qsl");
  EXPECT_EQ(moved.GetCount(), 2);
}

// Where a case keeps its lists (the program folder) and its settings, for the life of the object.
class CaseFolders {
 public:
  CaseFolders(const std::string& program, const std::string& settings) {
    fs::create_directories(program + "SongList");
    fs::create_directories(settings);
    setenv("TAVORO_PROGRAM_DIR", program.c_str(), 1);
    platform::CloseRegistryStore();
    setenv("TAVORO_REGISTRY_DIR", settings.c_str(), 1);
  }
  ~CaseFolders() {
    platform::CloseRegistryStore();
    setenv("TAVORO_REGISTRY_DIR", m_registry.c_str(), 1);
    unsetenv("TAVORO_PROGRAM_DIR");
  }

 private:
  const std::string m_registry = std::getenv("TAVORO_REGISTRY_DIR");
};

// The regular files of a folder, by name.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  return names;
}

// A list file moved down cannot always finish its move: the copy fails (a folder holds the new
// name, or the lists' disk is full), the settings take no more (their disk is full), or both.
// Whatever fails, a value names a file that holds the list: the next start, with room again,
// still has it to resume, and a list saved then goes beside it, never over it. (The full disks
// are tmpfs volumes of their own: without the right to mount one those cases are skipped.)
TEST_F(ResumeListTest, AListMovedDownIsNeverLostWhenItsMoveCannotFinish) {
  const struct {
    const char* what;
    bool folderAtNewName, listsFull, settingsFull;
  } cases[] = {
      {"a folder holds the new name", true, false, false},
      {"the lists' disk is full", false, true, false},
      {"the settings' disk is full", false, false, true},
      {"one full disk holds both", false, true, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string here = m_folder.File("case" + std::to_string(n++)) + "/";
    std::optional<testsupport::FullVolume> volume;
    if (c.listsFull || c.settingsFull) {
      volume.emplace(here + "volume");
      if (!volume->Mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here";
    }
    const std::string program = here + (c.listsFull ? "volume/" : "") + "program/";
    const CaseFolders folders(program, here + (c.settingsFull ? "volume/" : "") + "settings/");
    const std::string songLists = program + "SongList/";
    media::CSongList pending;
    pending.SetName("resumeDownloadList2");
    songlist_entry_for(pending, "qvvs://h:1/2/one");
    songlist_entry_for(pending, "qvvs://h:1/2/two");
    const std::string listFile = songLists + "resumeDownloadList2.qsl";
    ASSERT_EQ(pending.Save(&listFile), 0);
    // Value 1 is a partial file on a drive that is gone: the list moves down to 1.
    for (const auto& [number, path] : {std::pair{"1", songLists + "gone.vqt"}, std::pair{"2", listFile}})
      ASSERT_TRUE(m_profile.WriteProfileStringFlush(net::kResumableFilesSection, number, path.c_str(), true));
    if (c.folderAtNewName) fs::create_directories(songLists + "resumeDownloadList1.qsl");
    if (volume) {
      ASSERT_TRUE(volume->Fill());
    }

    { net::CResumeList start(m_profile); }
    // The next start reads what reached the disk, once there is room again.
    platform::CloseRegistryStore();
    if (volume) {
      volume->Free();
    }
    net::CResumeList next(m_profile);
    const std::string kept = Value(1);
    EXPECT_EQ(Value(2), "");
    ASSERT_TRUE(fs::is_regular_file(kept)) << "value 1: " << kept;
    EXPECT_EQ(FilesIn(songLists), std::vector<std::string>{fs::path(kept).filename().string()});
    media::CSongList list;
    ASSERT_EQ(list.Load(kept), 0);
    ASSERT_EQ(list.GetCount(), 2);

    media::CSongList another;
    songlist_entry_for(another, "qvvs://h:1/2/three");
    songlist_entry_for(another, "qvvs://h:1/2/four");
    net::CResumeList later(another, m_profile);
    ASSERT_TRUE(later.SaveAsResumeList(""));
    EXPECT_EQ(Value(1), kept);
    EXPECT_NE(Value(2), kept);
    media::CSongList stillThere;
    ASSERT_EQ(stillThere.Load(kept), 0);
    media::songlist_entry first{};
    stillThere.GetEntry(0, first);
    EXPECT_STREQ(first.path, "qvvs://h:1/2/one") << "the kept list is not written over";
  }
}

TEST_F(ResumeListTest, AListFileAlreadyUnderItsNewNameIsKept) {
  // The list's own name is its file's name: moving it down must not copy it onto itself.
  const std::string a = Partial("a.vqt"), b = Partial("b.vqt");
  const std::string keep = ListFile("Keep", "Keep");
  Set(1, a);
  Set(2, b);
  Set(3, keep);
  net::CResumeList list(m_profile);
  list.Unregister(&b);
  EXPECT_EQ(Value(2), keep);
  ASSERT_TRUE(fs::exists(keep));
  media::CSongList kept;
  kept.Load(keep);
  EXPECT_EQ(kept.GetCount(), 2);
}

TEST_F(ResumeListTest, FindsThePartialFileOfALocatorWithoutCase) {
  const std::string a = Partial("a.vqt", "qvvs://host:7000/5/first");
  const std::string b = Partial("b.vqt", "qvvs://host:7000/6/Second");
  Set(1, a);
  Set(2, b);
  net::CResumeList list(m_profile);
  char buffer[512];
  EXPECT_EQ(list.FindByTrack(buffer, sizeof buffer, "QVVS://HOST:7000/6/second"), static_cast<int>(b.size() + 1));
  EXPECT_EQ(buffer, b);
  EXPECT_EQ(list.FindByTrack(buffer, sizeof buffer, "qvvs://host:7000/7/third"), 0);
  EXPECT_EQ(list.FindByTrack(buffer, sizeof buffer, ""), 0);
}

TEST_F(ResumeListTest, PendingListAdvancesAndSavesItselfAsAResumeList) {
  std::string folderVariable = m_folder.Path().string();
  setenv("TAVORO_PROGRAM_DIR", folderVariable.c_str(), 1);
  media::CSongList pending;
  songlist_entry_for(pending, "qvvs://h:1/2/one");
  songlist_entry_for(pending, "qvvs://h:1/2/two");
  net::CResumeList list(pending, m_profile);
  EXPECT_TRUE(list.HasPending());
  EXPECT_EQ(list.GetCurrentIndex(), 0);
  char buffer[512];
  ASSERT_GT(list.GetCurrentPath(buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "qvvs://h:1/2/one");
  const std::string partial = Partial("one.vqt", "qvvs://h:1/2/one");
  ASSERT_TRUE(list.SaveAsResumeList(partial));
  std::string saved;
  ASSERT_TRUE(list.GetListPath(saved));
  EXPECT_EQ(saved, m_folder.File("SongList/resumeDownloadList1.qsl"));
  EXPECT_EQ(Value(1), saved);
  // The saved list names the partial file in place of the first locator.
  net::CResumeList reloaded(saved, m_profile);
  EXPECT_EQ(reloaded.FindByTrack(buffer, sizeof buffer, "QVVS://h:1/2/ONE"), static_cast<int>(partial.size() + 1));
  unsetenv("TAVORO_PROGRAM_DIR");
}

TEST_F(ResumeListTest, MigrationMovesTheOlderValue) {
  m_profile.WriteProfileString(net::kResumableFilesSection, "File001", "/old/partial.vqt");
  m_profile.WriteProfileString(net::kResumableFilesSection, "1", "/replaced.vqt");
  EXPECT_EQ(net::MigrateResumableFiles(m_profile), 1);
  EXPECT_EQ(Value(1), "/old/partial.vqt");
  EXPECT_EQ(m_profile.GetProfileString(net::kResumableFilesSection, "File001", "<none>"), "<none>");
  // Nothing to move leaves "1" alone.
  EXPECT_EQ(net::MigrateResumableFiles(m_profile), 1);
  EXPECT_EQ(Value(1), "/old/partial.vqt");
}

}  // namespace

namespace {

// A link document's title names the pending list: whatever it holds, saving the list and
// finishing its downloads (which deletes the list file) write and delete only in the SongList
// folder.
TEST_F(ResumeListTest, AListTitleNamesAFileOnlyInsideTheSongListFolder) {
  const std::string root = m_folder.Path().string() + "/";
  setenv("TAVORO_PROGRAM_DIR", (root + "program").c_str(), 1);
  fs::create_directories(root + "program/SongList");
  const std::string victim = ListFile("victim.qsl", "victim");
  fs::create_directories(root + "deeper");
  ListFile("deeper/kept.qsl", "kept");
  const char* titles[] = {"../../victim.qsl", "../../deeper/kept.qsl", "..", "/tmp/../victim.qsl", "a/../../../victim.qsl",
                          "\x01\x02.qsl"};
  for (const char* title : titles) {
    SCOPED_TRACE(title);
    const testsupport::TreeDigest before = testsupport::DigestTree(root, "program/SongList");
    net::CResumeList list(PendingList(title), m_profile);
    const std::string saved = SaveAndLocate(list, "");
    EXPECT_EQ(fs::path(saved).parent_path(), fs::path(root + "program/SongList"));
    list.Unregister(&saved);
    EXPECT_FALSE(fs::exists(saved));
    EXPECT_EQ(testsupport::DigestTree(root, "program/SongList"), before);
  }
  unsetenv("TAVORO_PROGRAM_DIR");
}

}  // namespace

namespace {

// A pending list is named after its title, but never takes a file of the SongList folder that is
// there already or that the organizer or the bookmarks write: its catalogue, the bookmarks' file,
// a list of the user's, another pending list of the same title. The list is saved beside them, saved again (with its partial
// file) in its own file, and finishing it deletes only that file.
TEST_F(ResumeListTest, AListTitleNeverTakesTheNameOfAFileAlreadyThere) {
  const std::string root = m_folder.Path().string() + "/";
  setenv("TAVORO_PROGRAM_DIR", (root + "program").c_str(), 1);
  const std::string songLists = root + "program/SongList/";
  fs::create_directories(songLists);
  for (const char* name : {"MASTER.QSI", "MASTERTRACKS.QSI", "Favourites.qsl", "Album"})
    ListFile("program/SongList/" + std::string(name), name);
  const char* titles[] = {"MASTER.QSI", "MASTERTRACKS.QSI", "Favourites.qsl", "Album",
                          // the organizer's own names, before the organizer first wrote them
                          "master.qsi", "MASTER.lock",
                          // the bookmarks' file before its first pause, and the name its writes
                          // clear away
                          "QVBookmarks.bmk", "tempbook.bmk"};
  const std::string partial = Partial("one.vqt", "qvvs://h:1/2/one");
  for (const char* title : titles) {
    SCOPED_TRACE(title);
    const testsupport::TreeDigest before = testsupport::DigestTree(root, "program/SongList");
    net::CResumeList list(PendingList(title), m_profile);
    const std::string saved = SaveAndLocate(list, "");
    EXPECT_EQ(fs::path(saved).parent_path(), fs::path(songLists).parent_path());
    EXPECT_NE(fs::path(saved).filename().string(), title);
    EXPECT_EQ(SaveAndLocate(list, partial), saved) << "saved again in its own file";
    EXPECT_EQ(Value(1), saved);
    EXPECT_EQ(Value(2), "");
    media::CSongList record;
    ASSERT_EQ(record.Load(saved), 0);
    EXPECT_EQ(record.GetName(), title) << "the list keeps its own title";
    list.Unregister(&saved);
    EXPECT_FALSE(fs::exists(saved));
    EXPECT_EQ(testsupport::DigestTree(root, "program/SongList"), before);
  }
  unsetenv("TAVORO_PROGRAM_DIR");
}

// A list that goes on past a partial file the user left for later (its track not resumed now):
// the next track's partial file takes that track's own place in the saved list, and the file
// left for later keeps its place, to be resumed another time.
TEST_F(ResumeListTest, ANextDownloadTakesItsOwnPlacePastAPartialFileLeftForLater) {
  std::string folderVariable = m_folder.Path().string();
  setenv("TAVORO_PROGRAM_DIR", folderVariable.c_str(), 1);
  const std::string finished = "/music/alpha finished.vqt";
  const std::string left = Partial("bravo.vqt", "qvvs://h:1/2/bravo");
  media::CSongList stopped;
  stopped.SetName("Stopped");
  for (const std::string& file : {finished, left}) {
    media::songlist_entry entry{};
    entry.kind = media::kEntryLocal;
    std::snprintf(entry.path, sizeof entry.path, "%s", file.c_str());
    stopped.InsertEntry(stopped.GetCount(), &entry);
  }
  songlist_entry_for(stopped, "qvvs://h:1/2/charlie");
  songlist_entry_for(stopped, "qvvs://h:1/2/delta");
  // The next file is named before it is made (a download's start), or made already; the track
  // it came from ends; a file of no locator (a song file's download) comes after.
  for (const bool made : {false, true}) {
    SCOPED_TRACE(made ? "made" : "named before it is made");
    net::CResumeList list(stopped, m_profile);
    ASSERT_EQ(list.GetCurrentIndex(), 1) << "the partial file is the first still to fetch";
    const std::string next = made ? Partial("charlie.vqt", "qvvs://h:1/2/charlie") : m_folder.File("charlie.vqt");
    const std::string saved = SaveAndLocate(list, next);
    list.SetCurrentAndAdvance(next);
    const std::string plain = m_folder.File("delta.vqt");
    list.SetCurrentAndAdvance(plain);
    ASSERT_EQ(SaveAndLocate(list, ""), saved);
    media::CSongList record;
    ASSERT_EQ(record.Load(saved), 0);
    const std::vector<std::string> expected = {finished, left, next, plain};
    ASSERT_EQ(record.GetCount(), 4);
    for (int i = 0; i < 4; ++i) {
      media::songlist_entry entry{};
      record.GetEntry(i, entry);
      EXPECT_EQ(std::string(entry.path), expected[static_cast<size_t>(i)]) << i;
    }
    list.Unregister(&saved);
    fs::remove(m_folder.File("charlie.vqt"));
  }
  unsetenv("TAVORO_PROGRAM_DIR");
}

// A pending list moved down to a lower number is renamed after its title unless that name is
// taken: the user's list of that name stays as it was.
TEST_F(ResumeListTest, AListMovedDownNeverTakesTheNameOfAFileAlreadyThere) {
  const std::string a = Partial("a.vqt");
  const std::string users = ListFile("Favourites.qsl", "mine");
  const std::string users2 = ListFile("Album", "mine too");
  const std::string pending = ListFile("resumeDownloadList2.qsl", "Favourites.qsl");
  const std::string pending2 = ListFile("resumeDownloadList3.qsl", "Album");
  Set(1, a);
  Set(2, pending);
  Set(3, pending2);
  net::CResumeList list(m_profile);
  list.Unregister(&a);
  for (const auto& [file, name] : {std::pair{users, "mine"}, std::pair{users2, "mine too"}}) {
    media::CSongList kept;
    ASSERT_EQ(kept.Load(file), 0);
    EXPECT_EQ(kept.GetName(), name);
  }
  EXPECT_EQ(Value(1), m_folder.File("resumeDownloadList1.qsl"));
  EXPECT_EQ(Value(2), m_folder.File("resumeDownloadList2.qsl"));
  for (int n : {1, 2}) {
    media::CSongList moved;
    ASSERT_EQ(moved.Load(Value(n)), 0);
    EXPECT_EQ(moved.GetCount(), 2);
  }
}

}  // namespace
