// The organizer's drive scans headless: the first-run questions and what each answer leaves on
// disk, a walk over a tree with a link loop, a trash folder and mixed-case names while a WAV is
// added, the "Scan Directories" values, the boxes that name what a walk could not take in, the
// search for a missing track; and the track-list trees' resolution of missing tracks with the
// Missing Track dialog's answers.
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "framework/message_box.h"
#include "framework/test_answers.h"
#include "framework/tree_ctrl.h"
#include "framework/win_app.h"
#include "foundation/program_folders.h"
#include "media/organizer_song_list.h"
#include "organizer/catalogue_list.h"
#include "organizer/track_paths.h"
#include "organizer/window/missing_track_dlg.h"
#include "organizer/window/organizer_sheet.h"
#include "organizer/window/scan_tracks_dlg.h"
#include "platform/event.h"
#include "platform/file_system.h"
#include "platform/qt_message_pump.h"
#include "platform/window_messages.h"
#include "platform/window_registry.h"
#include "answer_script.h"
#include "resources/organizer_scan_ids.h"
#include "resources/player_resources.h"
#include "support/app_resource_module_scope.h"
#include "support/registry_sandbox.h"
#include "support/saved_track_list.h"
#include "support/scoped_locale.h"
#include "support/test_data_dir.h"

using namespace framework;

namespace {

const std::string kScanMp3 = std::string(TAVORO_TEST_DATA) + "/mp3/l3_m1_44k_switched_blocks.mp3";
const std::string kScanWav = std::string(TAVORO_TEST_DATA) + "/wav/sine_s16_stereo_44100.wav";

void CopyScanFixture(const std::string& from, const std::string& to) {
  std::filesystem::create_directories(std::filesystem::path(to).parent_path());
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

std::set<std::string> PoolPaths(COrganizerSheet& sheet) {
  std::set<std::string> paths;
  for (const organizer::PoolRecordPtr& record : sheet.SnapshotPool()) paths.insert(record->entry.path);
  return paths;
}

// Runs work on a thread of its own while this (the user-interface) thread dispatches messages;
// each round of dispatching calls between, on this thread.
void RunBesideMessages(const std::function<void()>& work, const std::function<void()>& between = {}) {
  platform::Event done(true, false);
  std::thread worker([&] {
    work();
    done.Set();
  });
  while (done.Wait(0) != platform::WaitResult::Signaled) {
    platform::WaitMessage(20);
    platform::PumpWaitingMessages();
    if (between) between();
  }
  worker.join();
  platform::PumpWaitingMessages();
}

// Reads every message box shown while it lives and closes it with OK, as the user who read it
// does: the boxes' texts in the order shown.
class BoxReader {
 public:
  BoxReader() {
    m_look.setInterval(10);
    QObject::connect(&m_look, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        texts.push_back(box->text().toStdString());
        box->done(QMessageBox::Ok);
      }
    });
    m_look.start();
  }
  std::vector<std::string> texts;

 private:
  QTimer m_look;
};

class OrganizerScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_app.SetRegistryKey("Tavoro Audio");
    setenv("TAVORO_PROGRAM_DIR", (m_folder.Path() + "program").c_str(), 1);
    std::filesystem::create_directories(m_folder.Path() + "program");
    m_songLists = m_folder.Path() + "SongLists/";
  }
  void TearDown() override {
    unsetenv("TAVORO_TEST_ANSWERS");
    unsetenv("TAVORO_PROGRAM_DIR");
    TestAnswers::Reset();
  }
  void Answer(const std::string& script) { organizertest::UseAnswerScript(m_folder.Path() + "answers", script); }
  // A sheet whose questions answer from yes (in order; false when none is left) and whose
  // "every local hard drive" is the test's own folder.
  std::unique_ptr<COrganizerSheet> MakeSheet(std::vector<bool> yes) {
    auto sheet = std::make_unique<COrganizerSheet>(nullptr, kOrganizerCaption, nullptr, 0, m_songLists);
    sheet->SetLocalDrives({m_folder.Path() + "drive/"});
    std::filesystem::create_directories(m_folder.Path() + "drive");
    sheet->SetQuestionAsker([this, yes](const std::string& question, const std::string& caption) {
      m_asked.push_back(caption + ": " + question);
      return m_asked.size() <= yes.size() && yes[m_asked.size() - 1];
    });
    return sheet;
  }
  // What the main window's timer does: the decisions here, then the scan thread.
  void FirstRun(COrganizerSheet& sheet, const std::function<void()>& between = {}) {
    sheet.DecideFirstRun();
    RunBesideMessages([&] { sheet.RunScan(); }, between);
  }
  std::string Tracks() {
    std::string folder;
    foundation::GetTracksDir(folder);
    return folder;
  }

  testsupport::AppResourceModuleScope m_resources{testsupport::CompiledModule(resources::TavoroPlayer())};
  testsupport::RegistrySandbox m_sandbox;
  testsupport::TempFolder m_folder;
  CWinApp m_app{"Tavoro MusicPlayer"};
  std::string m_songLists;
  std::vector<std::string> m_asked;
};

TEST_F(OrganizerScanTest, DecliningTheFirstQuestionWritesBothEmptyCatalogueFilesAndAsksNothingAfter) {
  const std::string tracksQuestion = "Scan for Tracks: There are no tracks known to the Player.\nDo you want to scan for tracks?";
  {
    auto sheet = MakeSheet({false});
    FirstRun(*sheet);
    EXPECT_EQ(m_asked, std::vector<std::string>{tracksQuestion});
    EXPECT_TRUE(platform::FileExists(sheet->GetPoolFilePath()));
    EXPECT_TRUE(platform::FileExists(sheet->GetListsFilePath()));
    EXPECT_TRUE(sheet->SnapshotPool().empty());
  }
  m_asked.clear();
  {
    auto sheet = MakeSheet({true});
    FirstRun(*sheet);
    EXPECT_TRUE(m_asked.empty());
    platform::DeleteFile(sheet->GetListsFilePath());
  }
  // Only the list of track lists missing: its own question, and its own dialog, declined.
  Answer("dlg:588 2\n");
  {
    auto sheet = MakeSheet({true});
    FirstRun(*sheet);
    EXPECT_EQ(m_asked, std::vector<std::string>{"Scan for Track Lists: There are no track lists known to the Player.\nDo you want to scan for track lists?"});
    EXPECT_FALSE(TestAnswers::Take("dlg:588"));
    EXPECT_TRUE(platform::FileExists(sheet->GetListsFilePath()));
  }
}

TEST_F(OrganizerScanTest, YesWalksTheChosenFolderForTracksThenForListsWhileAWavJoins) {
  const std::string tracks = Tracks();
  ASSERT_FALSE(tracks.empty());
  const std::vector<std::string> taken = {tracks + "a.MP3", tracks + "Rock/b.mp3", tracks + "Rock/Live/c.Mp3"};
  for (const std::string& path : taken) CopyScanFixture(kScanMp3, path);
  CopyScanFixture(kScanMp3, tracks + ".Trash-1000/files/old.mp3");
  CopyScanFixture(kScanWav, tracks + "Rock/found.wav");  // a walk takes no WAV
  std::ofstream(tracks + "Rock/broken.mp3") << "not a track";
  ASSERT_EQ(symlink(tracks.c_str(), (tracks + "Rock/loop").c_str()), 0);
  const std::string added = m_folder.Path() + "elsewhere/added.wav";
  CopyScanFixture(kScanWav, added);
  {
    media::COrganizerSongList party;
    party.SetName("Party");
    party.InsertPath(0, taken[0]);
    const std::string path = tracks + "Rock/party.qsl";
    ASSERT_EQ(party.Save(&path), 0);
  }
  // A file of the user's that only has the name of a list: read, and left as it is.
  std::string noise(3000, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) % 251);
  const std::string garbage = tracks + "lists/garbage.qsl";
  std::filesystem::create_directories(tracks + "lists");
  std::ofstream(garbage, std::ios::binary) << noise;

  Answer("dlg:588 1\n");  // Scan, over the Tracks folder the dialog offers first
  auto sheet = MakeSheet({true});
  bool wavAdded = false;
  FirstRun(*sheet, [&] {
    // While the progress window is up the walk holds the scan: the user drops a WAV meanwhile.
    if (!wavAdded && platform::FindWindowByTitle("Scanning Drives...")) {
      sheet->AddTrackFile(added);
      wavAdded = true;
    }
  });
  EXPECT_TRUE(wavAdded);
  std::set<std::string> expected(taken.begin(), taken.end());
  expected.insert(added);
  EXPECT_EQ(PoolPaths(*sheet), expected);
  const std::vector<organizer::TrackListPtr> lists = sheet->SnapshotTrackLists();
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0]->GetName(), "Party");
  EXPECT_EQ(testsupport::ReadSavedTrackList(sheet->GetListsFilePath()).paths, std::vector<std::string>{tracks + "Rock/party.qsl"});
  std::vector<std::string> beside;
  for (const auto& entry : std::filesystem::directory_iterator(tracks + "lists")) beside.push_back(entry.path().filename().string());
  EXPECT_EQ(beside, std::vector<std::string>{"garbage.qsl"});
  std::ifstream read(garbage, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(read), std::istreambuf_iterator<char>()), noise);
  EXPECT_EQ(m_asked.size(), 1u) << "the lists follow the tracks' answer without a question";
  EXPECT_EQ(m_app.GetProfileInt(organizer::CScanTracksDlg::kSection, "Num Entries", 0), 1);
  EXPECT_EQ(m_app.GetProfileString(organizer::CScanTracksDlg::kSection, "ListEntry0"), tracks);

  // The catalogue on disk holds the same: a second organizer loads it without asking.
  m_asked.clear();
  auto again = MakeSheet({true});
  FirstRun(*again);
  EXPECT_TRUE(m_asked.empty());
  EXPECT_EQ(PoolPaths(*again), expected);
}

// The player may end before the organizer's first-run load came (its timer waits for a quiet
// queue): a track or list that joined meanwhile waits in the catalogue's queues and is written
// when the organizer ends, beside what the files held. An organizer with nothing queued writes
// nothing, so the next start still asks its first-run question.
TEST_F(OrganizerScanTest, AdditionsQueuedBeforeTheFirstLoadAreWrittenWhenTheOrganizerEndsFirst) {
  const std::string music = m_folder.Path() + "music/";
  const std::string first = music + "first.mp3", second = music + "second.mp3", party = music + "party.qsl";
  CopyScanFixture(kScanMp3, first);
  CopyScanFixture(kScanMp3, second);
  {
    media::COrganizerSongList list;
    list.SetName("Party");
    list.InsertPath(0, first);
    ASSERT_EQ(list.Save(&party), 0);
  }
  std::string pool, lists;
  {
    auto sheet = MakeSheet({});
    pool = sheet->GetPoolFilePath();
    lists = sheet->GetListsFilePath();
  }
  EXPECT_FALSE(platform::FileExists(pool));
  EXPECT_FALSE(platform::FileExists(lists));
  {
    auto sheet = MakeSheet({});
    EXPECT_FALSE(sheet->AddTrackFile(first)) << "queued while the pool is not loaded";
    sheet->TakeInTrackListFile(party);
    EXPECT_TRUE(sheet->IsTrackScanPending());
  }
  EXPECT_TRUE(m_asked.empty());
  EXPECT_EQ(testsupport::ReadSavedTrackList(pool).paths, std::vector<std::string>{first});
  EXPECT_EQ(testsupport::ReadSavedTrackList(lists).paths, std::vector<std::string>{party});
  {
    // A later start ends before its load as well: the file keeps what it held.
    auto sheet = MakeSheet({});
    sheet->AddTrackFile(second);
  }
  EXPECT_EQ(testsupport::ReadSavedTrackList(pool).paths, (std::vector<std::string>{first, second}));
  EXPECT_EQ(testsupport::ReadSavedTrackList(lists).paths, std::vector<std::string>{party});

  auto sheet = MakeSheet({});
  FirstRun(*sheet);
  EXPECT_TRUE(m_asked.empty());
  EXPECT_EQ(PoolPaths(*sheet), (std::set<std::string>{first, second}));
  const std::vector<organizer::TrackListPtr> loaded = sheet->SnapshotTrackLists();
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0]->GetName(), "Party");
}

// The organizer that ends while its first-run load runs cancels the scan; the load's queue was
// not part of a walk and joins the catalogue all the same.
TEST_F(OrganizerScanTest, ACancelBeforeTheFirstLoadKeepsTheQueuedAdditions) {
  const std::string music = m_folder.Path() + "music/";
  const std::string track = music + "queued.mp3", party = music + "queued.qsl";
  CopyScanFixture(kScanMp3, track);
  {
    media::COrganizerSongList list;
    list.SetName("Queued");
    ASSERT_EQ(list.Save(&party), 0);
  }
  auto sheet = MakeSheet({false});
  sheet->AddTrackFile(track);
  sheet->TakeInTrackListFile(party);
  sheet->RequestCancel();
  FirstRun(*sheet);
  EXPECT_EQ(PoolPaths(*sheet), std::set<std::string>{track});
  EXPECT_EQ(testsupport::ReadSavedTrackList(sheet->GetPoolFilePath()).paths, std::vector<std::string>{track});
  EXPECT_EQ(testsupport::ReadSavedTrackList(sheet->GetListsFilePath()).paths, std::vector<std::string>{party});
}

// A requested scan on the user-interface thread says whether the pool changed; a start folder
// it cannot walk is named to the user in a box that says why, by the scan for tracks and by the
// scan for track lists alike, and nothing joins.
TEST_F(OrganizerScanTest, ARequestedScanOnTheUserInterfaceThreadReportsChangeAndUnenterableFolders) {
  auto sheet = MakeSheet({});
  FirstRun(*sheet);
  const std::string music = m_folder.Path() + "music/";
  CopyScanFixture(kScanMp3, music + "one.mp3");
  BoxReader boxes;
  EXPECT_EQ(sheet->ScanForTracks(1, music.c_str()), 1);
  EXPECT_EQ(PoolPaths(*sheet), std::set<std::string>{music + "one.mp3"});
  EXPECT_EQ(sheet->ScanForTracks(1, music.c_str()), 0) << "nothing new";
  // The same folder typed another way names the same files.
  const std::string parent = m_folder.Path();
  for (const std::string& spelled : {parent + "./music", parent + "/music//", parent + "music/../music/."}) {
    SCOPED_TRACE(spelled);
    EXPECT_EQ(sheet->ScanForTracks(1, spelled.c_str()), 0) << "nothing new";
  }
  EXPECT_EQ(PoolPaths(*sheet), std::set<std::string>{music + "one.mp3"});
  EXPECT_TRUE(sheet->GetUnenteredFolders().empty());
  EXPECT_TRUE(boxes.texts.empty());

  const struct {
    const char* name;
    std::string start;
    std::string why;
  } cases[] = {
      {"a folder that does not exist", m_folder.Path() + "no such folder", "does not exist"},
      {"a file's path", music + "one.mp3", "is not a folder"},
      {"a path from the home folder", "~/Music/odd", "not a full folder path (one that begins with /)"},
  };
  const struct {
    const char* name;
    std::function<int(const char*)> scan;
    int result;  // a scan for lists says that it walked
  } scans[] = {
      {"tracks", [&](const char* folder) { return sheet->ScanForTracks(1, folder); }, 0},
      {"track lists", [&](const char* folder) { return sheet->ScanForTrackLists(1, folder); }, 1},
  };
  for (const auto& c : cases) {
    for (const auto& scan : scans) {
      SCOPED_TRACE(std::string(c.name) + ", " + scan.name);
      boxes.texts.clear();
      EXPECT_EQ(scan.scan(c.start.c_str()), scan.result);
      EXPECT_EQ(sheet->GetUnenteredFolders(), std::vector<std::string>{c.start + "/"});
      EXPECT_EQ(boxes.texts, std::vector<std::string>{"These folders could not be scanned:\n\n" + c.start + ": " + c.why});
      EXPECT_EQ(PoolPaths(*sheet), std::set<std::string>{music + "one.mp3"});
      EXPECT_TRUE(sheet->SnapshotTrackLists().empty());
    }
  }
}

// A scan whose tracks the pool's file cannot take (here a folder holds its name, refusing the
// file as a full or read-only disk would) says so, naming the file: the tracks show in the pool
// but would be gone at the next start. Once the file can be written the pool is written whole.
TEST_F(OrganizerScanTest, AScanWhosePoolCannotBeWrittenSaysSoAndThePoolIsWrittenLater) {
  auto sheet = MakeSheet({});
  FirstRun(*sheet);
  const std::string music = m_folder.Path() + "music/";
  CopyScanFixture(kScanMp3, music + "one.mp3");
  const std::string pool = sheet->GetPoolFilePath();
  std::filesystem::remove(pool);
  std::filesystem::create_directory(pool);
  BoxReader boxes;
  EXPECT_EQ(sheet->ScanForTracks(1, music.c_str()), 1);
  EXPECT_EQ(PoolPaths(*sheet), std::set<std::string>{music + "one.mp3"});
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Unable to save track list: " + pool});
  EXPECT_FALSE(sheet->SaveUnsavedPool());

  std::filesystem::remove(pool);
  EXPECT_TRUE(sheet->SaveUnsavedPool());
  auto again = MakeSheet({});
  again->LoadTrackPool();
  EXPECT_EQ(PoolPaths(*again), std::set<std::string>{music + "one.mp3"});
}

// A file whose path is longer than a catalogue entry holds could be neither kept nor found again:
// the scan names it in a box, where it used to pass it over unsaid, and takes the rest.
TEST_F(OrganizerScanTest, AScanTellsTheFilesWhosePathsAreTooLongToKeep) {
  auto sheet = MakeSheet({});
  FirstRun(*sheet);
  const std::string music = m_folder.Path() + "deep/";
  std::string deep = music;
  while (deep.size() < organizer::kMaxEntryPathLength) deep += std::string(60, 'd') + "/";
  CopyScanFixture(kScanMp3, music + "short.mp3");
  CopyScanFixture(kScanMp3, deep + "long.mp3");
  BoxReader boxes;
  sheet->ScanForTracks(1, music.c_str());
  EXPECT_EQ(PoolPaths(*sheet), std::set<std::string>{music + "short.mp3"});
  ASSERT_EQ(boxes.texts.size(), 1u);
  // The box may break a long path anywhere: its break marks (zero-width spaces) are not read.
  std::string text = boxes.texts[0];
  for (size_t at; (at = text.find("\xE2\x80\x8B")) != std::string::npos;) text.erase(at, 3);
  EXPECT_EQ(text, "These files were left out: their paths are longer than the Music Organizer keeps (511 bytes).\n\n" + deep + "long.mp3");
}

// A first run walks the chosen folder twice, for tracks and then for track lists: the names it
// leaves out (a file's and a folder's that the code page cannot hold) are told once.
TEST_F(OrganizerScanTest, AFirstRunTellsTheNamesItLeftOutOnce) {
  testsupport::ScopedLocale locale("C.UTF-8");
  const std::string tracks = Tracks();
  ASSERT_FALSE(tracks.empty());
  CopyScanFixture(kScanMp3, tracks + "good.mp3");
  CopyScanFixture(kScanMp3, tracks + "Latin1 \xE9.mp3");
  CopyScanFixture(kScanMp3, tracks + "Ordner \xE9/inside.qsl");
  // Every box that asks is shown and read; one answer more than should be needed.
  Answer("dlg:588 1\nbox:0 show\nbox:0 show\n");
  auto sheet = MakeSheet({true});
  BoxReader boxes;
  FirstRun(*sheet);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0].rfind("These files were left out", 0), 0u) << boxes.texts[0];
  EXPECT_NE(boxes.texts[0].find(tracks + "Latin1 "), std::string::npos) << boxes.texts[0];
  EXPECT_NE(boxes.texts[0].find(tracks + "Ordner "), std::string::npos) << boxes.texts[0];
  EXPECT_TRUE(TestAnswers::Take("box:0").has_value()) << "a second box was shown";
  EXPECT_EQ(PoolPaths(*sheet), std::set<std::string>{tracks + "good.mp3"});
}

TEST_F(OrganizerScanTest, SearchLooksBelowTheOldFolderFirstThenTheDrives) {
  auto sheet = MakeSheet({});
  FirstRun(*sheet);
  const std::string old = m_folder.Path() + "old/";
  CopyScanFixture(kScanMp3, old + "moved/deeper/song.mp3");
  CopyScanFixture(kScanMp3, m_folder.Path() + "drive/elsewhere/song.mp3");
  CopyScanFixture(kScanMp3, m_folder.Path() + "drive/other.mp3");
  struct Case {
    const char* name;
    std::string path;
    std::string folder;
    int result;
    std::string found;
  };
  const Case cases[] = {
      {"in the old folder's tree", old + "song.mp3", old, 2, old + "moved/deeper/song.mp3"},
      {"on a drive, any case", old + "OTHER.MP3", old, 2, m_folder.Path() + "drive/other.mp3"},
      {"nowhere", old + "none.mp3", old, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string found = "stale";
    EXPECT_EQ(sheet->SearchMissingTrack(c.path, c.folder.c_str(), found), c.result);
    EXPECT_EQ(found, c.found);
  }
  std::string found = "stale";
  EXPECT_EQ(sheet->SearchMissingTrack(old + "song.mp3", nullptr, found), 1);
  EXPECT_TRUE(found.empty());
}

// ---- Trees and missing tracks -------------------------------------------------------------

// The pool holds a.mp3; "Party" names a.mp3 and two tracks whose files are gone, "Other" one
// more gone track. The lists' files are read back to see what a fill changed.
class MissingTrackTreeTest : public OrganizerScanTest {
 protected:
  void SetUp() override {
    OrganizerScanTest::SetUp();
    Prepare("first");
  }
  // A fresh organizer, folder and lists under tag.
  void Prepare(const std::string& tag) {
    host.DestroyWindow();
    sheet.reset();
    m_songLists = m_folder.Path() + tag + "/SongLists/";
    music = m_folder.Path() + tag + "/music/";
    for (const char* name : {"a.mp3", "gone1.mp3", "gone2.mp3", "gone3.mp3"}) CopyScanFixture(kScanMp3, music + name);
    sheet = MakeSheet({});
    FirstRun(*sheet);
    ASSERT_TRUE(sheet->AddTrackFile(music + "a.mp3"));
    party = MakeList("Party", {"a.mp3", "gone1.mp3", "gone2.mp3"});
    other = MakeList("Other", {"gone3.mp3"});
    for (const char* name : {"gone1.mp3", "gone2.mp3", "gone3.mp3"}) platform::DeleteFile(music + name);
    ASSERT_TRUE(host.Create("host", 0, CRect{0, 0, 300, 300}, nullptr, 0));
    ASSERT_TRUE(tree.Create("", WS_CHILD | WS_VISIBLE, CRect{0, 0, 300, 300}, &host, 1));
  }
  void TearDown() override {
    host.DestroyWindow();
    sheet.reset();
    OrganizerScanTest::TearDown();
  }
  organizer::TrackListPtr MakeList(const std::string& name, const std::vector<std::string>& files) {
    media::COrganizerSongList list;
    list.SetName(name);
    for (size_t i = 0; i < files.size(); ++i) list.InsertPath(static_cast<int>(i), music + files[i]);
    const std::string path = m_songLists + name + ".qsl";
    EXPECT_EQ(list.Save(&path), 0);
    sheet->AddTrackListFile(path, false);
    organizer::TrackListPtr found;
    EXPECT_TRUE(sheet->FindTrackList(path, &found));
    return found;
  }
  // The children of a list's item: text, image, and '+' for item data, '-' for none.
  std::vector<std::string> Children(HTREEITEM list) {
    std::vector<std::string> children;
    for (HTREEITEM item = tree.GetChildItem(list); item; item = tree.GetNextSiblingItem(item)) {
      int image = 0, selected = 0;
      tree.GetItemImage(item, image, selected);
      std::string text = tree.GetItemText(item);
      if (text.compare(0, music.size(), music) == 0) text = text.substr(music.size());
      children.push_back(text + " " + std::to_string(image) + (tree.GetItemData(item) ? "+" : "-"));
    }
    return children;
  }
  std::vector<std::string> FileEntries(const organizer::TrackListPtr& list) {
    organizer::CatalogueList read;
    read.LoadFile(list->FilePath(), organizer::ListFileOwner::kUser);
    std::vector<std::string> names;
    for (int i = 0; i < read.GetCount(); ++i) names.push_back(std::filesystem::path(read.EntryPath(i)).filename().string());
    return names;
  }
  HTREEITEM ItemOf(const organizer::TrackListPtr& list) {
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
      if (tree.GetItemData(item) == reinterpret_cast<LPARAM>(list.get())) return item;
    return nullptr;
  }

  std::string music;
  std::unique_ptr<COrganizerSheet> sheet;
  organizer::TrackListPtr party, other;
  CWnd host;
  CTreeCtrl tree;
};

TEST_F(MissingTrackTreeTest, AnswersDecideWhatTheTreeShowsAndWhatTheListFilesKeep) {
  struct Case {
    const char* name;
    const char* answers;
    std::vector<std::string> partyChildren;
    std::vector<std::string> partyFile;
    std::vector<std::string> otherFile;
    bool answerLeft;  // an answer the fill was not to ask for
  };
  // The lists come in set order: "Other" (gone3), then "Party" (gone1, gone2).
  const Case cases[] = {
      {"Ignore each, asked three times", "dlg:590 1257\ndlg:590 1257\ndlg:590 1257\n",
       {"gone1.mp3 3-", "gone2.mp3 3-"}, {"a.mp3", "gone1.mp3", "gone2.mp3"}, {"gone3.mp3"}, false},
      {"Ignore for all carries over to the next list", "dlg:590 1258 1257\ndlg:590 1267\n",
       {"gone1.mp3 3-", "gone2.mp3 3-"}, {"a.mp3", "gone1.mp3", "gone2.mp3"}, {"gone3.mp3"}, true},
      {"Remove rewrites the file; the next entry takes the index", "dlg:590 1257\ndlg:590 1267\ndlg:590 1257\n",
       {"gone2.mp3 3-"}, {"a.mp3", "gone2.mp3"}, {"gone3.mp3"}, false},
      {"Remove for all", "dlg:590 1258 1267\ndlg:590 1257\n", {}, {"a.mp3"}, {}, true},
      {"Search finds nothing: shown missing, file kept", "dlg:590 1259\ndlg:590 1257\ndlg:590 1257\n",
       {"gone1.mp3 3-", "gone2.mp3 3-"}, {"a.mp3", "gone1.mp3", "gone2.mp3"}, {"gone3.mp3"}, false},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare("case" + std::to_string(round++));
    Answer(c.answers);
    std::atomic<bool> running{true};
    // A page's worker thread fills; the questions come to this thread.
    RunBesideMessages([&] { sheet->FillTrackListTree(&tree, &running, 0, 1, nullptr); });
    ASSERT_NE(ItemOf(party), nullptr);
    std::vector<std::string> children = Children(ItemOf(party));
    ASSERT_FALSE(children.empty());
    EXPECT_EQ(children.front().substr(children.front().size() - 1), "+") << "the pool's track has its record";
    children.erase(children.begin());
    EXPECT_EQ(children, c.partyChildren);
    EXPECT_EQ(FileEntries(party), c.partyFile);
    EXPECT_EQ(FileEntries(other), c.otherFile);
    EXPECT_EQ(TestAnswers::Take("dlg:590").has_value(), c.answerLeft);
  }
}

// Tracks the pool holds whose files went after they joined it are shown missing, without a
// question, among tracks of the same folder whose files are there (enough of them for the
// fill to list the folder rather than look at each file).
TEST_F(MissingTrackTreeTest, PoolTracksWhoseFilesWentAreShownMissing) {
  for (const char* name : {"b.mp3", "c.mp3", "d.mp3", "e.mp3"}) {
    CopyScanFixture(kScanMp3, music + name);
    ASSERT_TRUE(sheet->AddTrackFile(music + name));
  }
  const organizer::TrackListPtr pool = MakeList("Pooled", {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3", "c.mp3", "b.mp3"});
  for (const char* name : {"c.mp3", "e.mp3"}) ASSERT_TRUE(platform::DeleteFile(music + name));
  // One question for the tracks the pool lacks ("Party", "Other"), ignored for all.
  Answer("dlg:590 1258 1257\n");
  std::atomic<bool> running{true};
  RunBesideMessages([&] { sheet->FillTrackListTree(&tree, &running, 0, 1, nullptr); });
  ASSERT_NE(ItemOf(pool), nullptr);
  std::vector<std::string> shown;
  for (std::string child : Children(ItemOf(pool))) {
    // A track shown with its record keeps only its mark: its text is its title.
    if (child.back() == '+') child = "+";
    shown.push_back(child);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"+", "+", "c.mp3 3-", "+", "e.mp3 3-", "c.mp3 3-", "+"}));
  EXPECT_EQ(FileEntries(pool), (std::vector<std::string>{"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3", "c.mp3", "b.mp3"}));
}

// Each missing track is put to the user once while the organizer lives, however often its
// lists are filled again (each opening of the Track Lists page fills them); never while an
// import asks its own questions; never about a track the user removed from the pool.
TEST_F(MissingTrackTreeTest, AMissingTrackIsAskedAboutOnceAcrossFiveOpenings) {
  std::atomic<bool> running{true};
  auto fill = [&] { RunBesideMessages([&] { sheet->FillTrackListTree(&tree, &running, 0, 1, nullptr); }); };
  for (int opening = 0; opening < 5; ++opening) {
    SCOPED_TRACE(opening);
    // One answer more than the first fill needs: what is left shows nothing more was asked.
    Answer(opening == 0 ? "dlg:590 1257\ndlg:590 1257\ndlg:590 1257\ndlg:590 1257\n" : "dlg:590 1257\n");
    fill();
    ASSERT_NE(ItemOf(party), nullptr);
    EXPECT_TRUE(TestAnswers::Take("dlg:590").has_value());
    EXPECT_EQ(TestAnswers::Take("dlg:590").has_value(), false);
    EXPECT_EQ(FileEntries(party), (std::vector<std::string>{"a.mp3", "gone1.mp3", "gone2.mp3"}));
  }

  // A list brought in while an import runs is shown, its missing track unasked; a later fill
  // asks about it.
  sheet->SetImportRunning(true);
  const organizer::TrackListPtr imported = MakeList("Imported", {"a.mp3", "gone4.mp3"});
  Answer("dlg:590 1257\n");
  fill();
  EXPECT_TRUE(TestAnswers::Take("dlg:590").has_value()) << "asked during an import";
  sheet->SetImportRunning(false);
  Answer("dlg:590 1257\ndlg:590 1257\n");
  fill();
  EXPECT_TRUE(TestAnswers::Take("dlg:590").has_value());
  EXPECT_FALSE(TestAnswers::Take("dlg:590").has_value()) << "gone4.mp3 asked once";

  // "Remove Track from Pool" with its file still there: the lists naming it show it missing,
  // and nobody asks.
  ASSERT_EQ(sheet->RemovePoolTrack(sheet->FindPoolTrack(music + "a.mp3")), 1);
  ASSERT_TRUE(std::filesystem::exists(music + "a.mp3"));
  Answer("dlg:590 1257\n");
  fill();
  EXPECT_TRUE(TestAnswers::Take("dlg:590").has_value()) << "asked about a track removed on purpose";
  EXPECT_EQ(Children(ItemOf(imported)), (std::vector<std::string>{"a.mp3 3-", "gone4.mp3 3-"}));
}

// "Search..." walks beside the window: the window answers while it walks, shows "Searching...",
// and Escape there (its Cancel) ends the walk of every drive within a second.
TEST_F(MissingTrackTreeTest, ASearchOfEveryDriveIsCancelledWithinASecond) {
  sheet->SetLocalDrives({"/usr/", "/"});
  using Clock = std::chrono::steady_clock;
  Clock::time_point pressed{};
  int looks = 0;
  QTimer look;
  look.setInterval(20);
  QObject::connect(&look, &QTimer::timeout, [&] {
    ++looks;  // the window answers while the walk runs
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (!window->isVisible() || window->windowTitle() != "Searching...") continue;
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(window->focusWidget() ? window->focusWidget() : window, &escape);
      pressed = Clock::now();
      look.stop();
      return;
    }
  });
  look.start();
  std::string found = "stale";
  const int result = sheet->SearchMissingTrack(music + "no-such-track-anywhere.mp3", music.c_str(), found);
  const Clock::time_point ended = Clock::now();
  look.stop();
  ASSERT_NE(pressed, Clock::time_point{}) << "no Searching window was seen";
  EXPECT_GT(looks, 0);
  EXPECT_EQ(result, 0) << "cancelled";
  EXPECT_TRUE(found.empty());
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(ended - pressed).count(), 1000);
  EXPECT_FALSE(sheet->IsCancelled()) << "the flag is left clear for the next walk";
}

TEST_F(MissingTrackTreeTest, SearchReplacesTheEntryAndTheSameListIsNotAddedTwice) {
  CopyScanFixture(kScanMp3, music + "moved/gone1.mp3");
  Answer("dlg:590 1259\ndlg:590 1258 1257\n");
  HTREEITEM item = nullptr;
  RunBesideMessages([&] { item = sheet->AddTrackListToTree(&tree, party, 1); });
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(FileEntries(party), (std::vector<std::string>{"a.mp3", "gone1.mp3", "gone2.mp3"}));
  EXPECT_TRUE(sheet->FindPoolTrack(music + "moved/gone1.mp3")) << "the found file joined the pool";
  organizer::CatalogueList read;
  read.LoadFile(party->FilePath(), organizer::ListFileOwner::kUser);
  EXPECT_EQ(read.EntryPath(1), music + "moved/gone1.mp3");
  EXPECT_EQ(sheet->GetRememberedApplyToAll(), 1);
  EXPECT_EQ(sheet->AddTrackListToTree(&tree, party, 1), nullptr);
  int lists = 0;
  for (HTREEITEM root = tree.GetRootItem(); root; root = tree.GetNextSiblingItem(root)) ++lists;
  EXPECT_EQ(lists, 1);
  // Without a question: every entry, missing ones under their paths.
  const HTREEITEM plain = tree.InsertItem("plain");
  sheet->AddTrackListTracksToTree(other, &tree, plain);
  EXPECT_EQ(Children(plain), std::vector<std::string>{"gone3.mp3 3-"});
}

}  // namespace
