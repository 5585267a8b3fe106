// The track pool: its load, lookups, removals, totals and the files it keeps.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "organizer/track_state.h"
#include "catalogue_fixture.h"
#include "support/descriptors_taken.h"
#include "support/generated_locale.h"

namespace {

using catalogue_test::Entry;
using catalogue_test::ListPaths;
using catalogue_test::RecordingPage;
using catalogue_test::TestCatalogue;
using catalogue_test::WriteBytes;
using catalogue_test::WriteList;

class CataloguePool : public ::testing::Test {
 protected:
  std::string Music(const std::string& name) const { return m_folder.Path() + "Music/" + name; }
  std::string SongLists() const { return m_folder.Path() + "SongList/"; }
  std::string PoolFile() const { return SongLists() + "MASTER.QSI"; }
  std::string Present(const std::string& name) { return catalogue_test::Copy(catalogue_test::FixtureWav(), Music(name)); }
  std::vector<std::string> AsideFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(SongLists())) {
      const std::string name = entry.path().filename().string();
      if (name.find(".unreadable-") != std::string::npos) names.push_back(name);
    }
    return names;
  }

  testsupport::TempFolder m_folder;
  testsupport::RegistrySandbox m_registry;
};

// A track whose file is away for a while (moved out of a folder that still holds others, or on
// a drive that is not mounted) stays in the pool through every start, shown as missing, and the
// catalogue's files are not written; once the file is back it is the track it was.
TEST_F(CataloguePool, ATrackAwayStaysThroughThreeStartsAndIsThereWhenBack) {
  const std::string kept = Present("kept.wav");
  const std::string moved = Present("moved.wav");
  const std::string unplugged = catalogue_test::Copy(catalogue_test::FixtureWav(), m_folder.Path() + "Drive/away.wav");
  std::filesystem::create_directories(SongLists());
  WriteList(PoolFile(), {Entry(kept, "Kept", 400), Entry(moved, "Moved", 400), Entry(unplugged, "Away", 400)});
  const std::string bytes = catalogue_test::ReadBytes(PoolFile());
  const auto version = platform::GetFileVersion(PoolFile());

  const std::string movedAside = m_folder.Path() + "moved.wav";
  std::filesystem::rename(moved, movedAside);
  std::filesystem::rename(m_folder.Path() + "Drive", m_folder.Path() + "Unplugged");
  for (int start = 0; start < 3; ++start) {
    SCOPED_TRACE(start);
    TestCatalogue catalogue(SongLists());
    ASSERT_TRUE(catalogue.LoadTrackPool());
    ASSERT_TRUE(catalogue.LoadTrackLists());
    const auto records = catalogue.SnapshotPool();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]->state.load(), organizer::kStateWavFile);
    EXPECT_EQ(records[1]->state.load(), organizer::kStateUnreadable);
    EXPECT_EQ(records[2]->state.load(), organizer::kStateUnreadable);
    EXPECT_EQ(catalogue.GetPoolTotalTime(), 1200);
    EXPECT_FALSE(catalogue.HadWriteFailure());
  }
  EXPECT_EQ(catalogue_test::ReadBytes(PoolFile()), bytes);
  EXPECT_EQ(platform::GetFileVersion(PoolFile()), version);

  std::filesystem::rename(movedAside, moved);
  std::filesystem::rename(m_folder.Path() + "Unplugged", m_folder.Path() + "Drive");
  TestCatalogue catalogue(SongLists());
  ASSERT_TRUE(catalogue.LoadTrackPool());
  for (const std::string& path : {moved, unplugged}) {
    SCOPED_TRACE(path);
    const organizer::PoolRecordPtr record = catalogue.FindPoolTrack(path);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->state.load(), organizer::kStateWavFile);
    EXPECT_EQ(record->entry.duration, 400) << "the stored entry stands";
    // The player opens it as it opens any WAV file.
    EXPECT_EQ(organizer::GetTrackState(path), organizer::kStateWavFile);
  }
  // Known again, not added a second time.
  EXPECT_EQ(catalogue.AddPoolTrack(moved), organizer::kAddKnown);
  EXPECT_EQ(catalogue.SnapshotPool().size(), 3u);
}

// The load reads no track file: the state comes from the file's presence and size alone, so a
// file whose bytes are no MP3 shows as an MP3 until it is played, and an empty one as missing.
TEST_F(CataloguePool, TheLoadTakesTrackStatesFromTheFileSystemAlone) {
  const std::string notAudio = Music("noise.mp3");
  const std::string empty = Music("empty.wav");
  const std::string track = catalogue_test::Copy(catalogue_test::FixtureTrack(), Music("intro.qv1"));
  WriteBytes(notAudio, std::string(5000, 'x'));
  WriteBytes(empty, "");
  std::filesystem::create_directories(SongLists());
  WriteList(PoolFile(), {Entry(notAudio), Entry(empty), Entry(track), Entry("http://radio.example.com:8000/stream.mp3")});
  TestCatalogue catalogue(SongLists());
  ASSERT_TRUE(catalogue.LoadTrackPool());
  std::vector<int> states;
  for (const auto& record : catalogue.SnapshotPool()) states.push_back(record->state.load());
  EXPECT_EQ(states, (std::vector<int>{organizer::kStateMp3File, organizer::kStateUnreadable, organizer::kStateTrackFile,
                                      organizer::kStateStream}));
  EXPECT_EQ(organizer::GetTrackState(notAudio), organizer::kStateUnreadable) << "the probe that opens it tells";
}

// No load writes a catalogue file, whatever is missing: entries leave only by the user's command.
TEST_F(CataloguePool, ALoadWritesNothingWhateverIsMissing) {
  const struct {
    const char* name;
    bool poolEntryGone;
    bool listEntryGone;
  } cases[] = {
      {"nothing missing", false, false},
      {"a pool entry's file deleted", true, false},
      {"a list of lists entry's file deleted", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(SongLists());
    std::filesystem::create_directories(SongLists());
    const std::string kept = Present("kept.wav");
    std::vector<media::songlist_entry> pool{Entry(kept)};
    if (c.poolEntryGone) pool.push_back(Entry(Music("gone.wav")));
    WriteList(PoolFile(), pool);
    const std::string list = SongLists() + "Mine.qsl";
    WriteList(list, {Entry(kept)});
    const std::string listsFile = SongLists() + "MASTERTRACKS.QSI";
    std::vector<media::songlist_entry> lists{Entry(list)};
    if (c.listEntryGone) lists.push_back(Entry(SongLists() + "Gone.qsl"));
    WriteList(listsFile, lists);
    const auto poolBefore = platform::GetFileVersion(PoolFile());
    const auto listsBefore = platform::GetFileVersion(listsFile);
    const auto listBefore = platform::GetFileVersion(list);

    TestCatalogue catalogue(SongLists());
    ASSERT_TRUE(catalogue.LoadTrackPool());
    ASSERT_TRUE(catalogue.LoadTrackLists());
    EXPECT_EQ(catalogue.SnapshotPool().size(), pool.size());
    EXPECT_EQ(catalogue.SnapshotTrackLists().size(), 1u);
    EXPECT_FALSE(catalogue.HadWriteFailure());
    EXPECT_EQ(platform::GetFileVersion(PoolFile()), poolBefore);
    EXPECT_EQ(platform::GetFileVersion(listsFile), listsBefore);
    EXPECT_EQ(platform::GetFileVersion(list), listBefore);
  }
}

// The first load finds no catalogue file and makes none: a first run's walk follows it, and a
// run cut short before that walk saved anything leaves the files missing, so the next start
// offers the first run again. The first change writes the file.
TEST_F(CataloguePool, AFirstLoadMakesNoCatalogueFile) {
  TestCatalogue catalogue(SongLists());
  ASSERT_TRUE(catalogue.LoadTrackPool());
  ASSERT_TRUE(catalogue.LoadTrackLists());
  EXPECT_FALSE(platform::FileExists(PoolFile()));
  EXPECT_FALSE(platform::FileExists(SongLists() + "MASTERTRACKS.QSI"));
  const std::string track = Present("first.wav");
  EXPECT_TRUE(catalogue.AddTrackFile(track));
  EXPECT_EQ(ListPaths(PoolFile()), std::vector<std::string>{track});
  EXPECT_FALSE(catalogue.HadWriteFailure());
}

// A catalogue on a file system mounted read-only: it loads, and nothing is said to have failed.
TEST_F(CataloguePool, ACatalogueInAReadOnlyFolderLoads) {
  const std::string mounted = m_folder.Path() + "readonly/";
  std::filesystem::create_directories(mounted);
  if (mount("none", mounted.c_str(), "tmpfs", 0, "size=1m") != 0) GTEST_SKIP() << "tmpfs cannot be mounted here";
  const std::string kept = Present("kept.wav");
  WriteList(mounted + "MASTER.QSI", {Entry(kept)});
  WriteList(mounted + "Mine.qsl", {Entry(kept)});
  WriteList(mounted + "MASTERTRACKS.QSI", {Entry(mounted + "Mine.qsl")});
  const bool readOnly = mount("none", mounted.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  std::size_t tracks = 0, lists = 0;
  bool failed = true;
  testing::internal::CaptureStderr();
  if (readOnly) {
    TestCatalogue catalogue(mounted);
    catalogue.LoadTrackPool();
    catalogue.LoadTrackLists();
    tracks = catalogue.SnapshotPool().size();
    lists = catalogue.SnapshotTrackLists().size();
    failed = catalogue.HadWriteFailure();
  }
  const std::string told = testing::internal::GetCapturedStderr();
  umount(mounted.c_str());
  ASSERT_TRUE(readOnly);
  EXPECT_EQ(tracks, 1u);
  EXPECT_EQ(lists, 1u);
  EXPECT_FALSE(failed);
  EXPECT_EQ(told, "");
}

TEST_F(CataloguePool, LookupsAreExactUnlessTheFileIsTheSame) {
  const std::string upper = Present("A.wav");
  const std::string lower = Present("a.wav");
  const std::string song = Present("Song.wav");
  ASSERT_EQ(link(song.c_str(), Music("SONG.WAV").c_str()), 0);
  std::filesystem::create_directories(SongLists());
  WriteList(PoolFile(), {Entry(upper, "Upper"), Entry(lower, "Lower"), Entry(song, "Song")});
  TestCatalogue catalogue(SongLists());
  catalogue.LoadTrackPool();

  ASSERT_EQ(catalogue.SnapshotPool().size(), 3u);
  EXPECT_EQ(catalogue.FindPoolTrack(upper)->entry.title, "Upper");
  EXPECT_EQ(catalogue.FindPoolTrack(lower)->entry.title, "Lower");
  EXPECT_EQ(catalogue.FindPoolTrack(Music("SONG.WAV"))->entry.title, "Song");
  EXPECT_EQ(catalogue.FindPoolTrack(Music("sONG.wav")), nullptr);
  const auto record = catalogue.FindPoolTrack(song);
  EXPECT_EQ(catalogue.FindPoolTrackBySerial(record->serial), record);
}

TEST_F(CataloguePool, RemovingATrackRemovesEveryEntryFromPoolAndCurrentListInOnePass) {
  const std::string twice = Present("twice.wav");
  const std::string other = Present("other.wav");
  std::filesystem::create_directories(SongLists());
  WriteList(PoolFile(), {Entry(twice), Entry(other), Entry(twice)});
  const std::string listFile = SongLists() + "Mix.qsl";
  WriteList(listFile, {Entry(twice), Entry(other), Entry(twice)}, "Mix");
  WriteList(SongLists() + "MASTERTRACKS.QSI", {Entry(listFile)});

  TestCatalogue catalogue(SongLists());
  catalogue.filter = "MIX";
  RecordingPage page(catalogue);
  catalogue.SetPageWindows(page.Handle(), nullptr, nullptr);
  catalogue.LoadTrackPool();
  catalogue.LoadTrackLists();
  ASSERT_TRUE(catalogue.IsTrackListCurrent());
  EXPECT_EQ(catalogue.GetCurrentListName(), "Mix");

  const organizer::PoolRecordPtr record = catalogue.FindPoolTrack(twice);
  ASSERT_TRUE(record);
  EXPECT_EQ(catalogue.RemovePoolTrack(record), 1);
  // The removal was sent, so it arrived before RemovePoolTrack returned.
  ASSERT_EQ(page.received.size(), 1u);
  EXPECT_EQ(page.received[0].message, organizer::WM_ORGANIZER_TRACK_REMOVED);
  EXPECT_EQ(page.received[0].subject, twice);
  EXPECT_FALSE(page.stillInPool);

  EXPECT_EQ(ListPaths(PoolFile()), std::vector<std::string>{other});
  EXPECT_EQ(ListPaths(listFile), std::vector<std::string>{other});
  EXPECT_EQ(catalogue.FindPoolTrack(twice), nullptr);
  EXPECT_EQ(catalogue.FindPoolTrackBySerial(record->serial), nullptr);
  EXPECT_EQ(catalogue.GetPoolTotalTime(), 1000);
  EXPECT_EQ(catalogue.RemovePoolTrack(record), 0);  // no longer in the pool
  EXPECT_EQ(catalogue.RemovePoolTrack(nullptr), 0);
}

TEST_F(CataloguePool, PruneRemovesWhatIsGoneAndKeepsUnmountedDrives) {
  const std::string kept = Present("kept.wav");
  const std::string goes = Present("goes.wav");
  const std::string away = m_folder.Path() + "Drive/Album/away.wav";
  const std::string deleted = m_folder.Path() + "Deleted/Album/deleted.wav";
  const std::string renamed = m_folder.Path() + "Renamed/renamed.wav";
  for (const std::string& path : {away, deleted, renamed}) catalogue_test::Copy(catalogue_test::FixtureWav(), path);
  std::filesystem::create_directories(SongLists());
  WriteList(PoolFile(), {Entry(kept), Entry(goes), Entry(away), Entry(deleted), Entry(renamed)});
  TestCatalogue catalogue(SongLists());
  catalogue.LoadTrackPool();
  const organizer::PoolRecordPtr held = catalogue.FindPoolTrack(goes);

  std::filesystem::remove(goes);
  std::filesystem::remove_all(m_folder.Path() + "Drive/Album");  // unmounted: its mount point is left empty
  std::filesystem::remove_all(m_folder.Path() + "Deleted");
  std::filesystem::rename(m_folder.Path() + "Renamed", m_folder.Path() + "Renamed again");
  EXPECT_TRUE(catalogue.RemoveMissingPoolTracks());
  EXPECT_FALSE(catalogue.RemoveMissingPoolTracks());
  EXPECT_EQ(ListPaths(PoolFile()), (std::vector<std::string>{kept, away}));
  // A page that still shows the record can read it.
  EXPECT_EQ(held->entry.path, goes);
}

TEST_F(CataloguePool, TotalsPassThirtyTwoBits) {
  std::vector<media::songlist_entry> entries;
  for (int i = 0; i < 3000; ++i) entries.push_back(Entry(m_folder.Path() + "Offline/" + std::to_string(i) + ".wav", "T", 1000000));
  std::filesystem::create_directories(SongLists());
  WriteList(PoolFile(), entries);
  TestCatalogue catalogue(SongLists());
  catalogue.LoadTrackPool();
  EXPECT_EQ(catalogue.GetPoolTotalTime(), int64_t{3000} * 1000000);
}

TEST_F(CataloguePool, UnreadableAndCutPoolFilesAreKeptAside) {
  std::filesystem::create_directories(SongLists());
  const std::string a = Present("a.wav");
  const std::string b = Present("b.wav");
  const std::string c = Present("c.wav");
  WriteList(PoolFile(), {Entry(a), Entry(b), Entry(c)});
  std::string bytes = catalogue_test::ReadBytes(PoolFile());
  bytes.resize(bytes.rfind("c.wav"));  // cut inside the last entry
  WriteBytes(PoolFile(), bytes);
  {
    TestCatalogue catalogue(SongLists());
    catalogue.LoadTrackPool();
    EXPECT_EQ(catalogue.SnapshotPool().size(), 2u);  // the entries read whole
  }
  ASSERT_EQ(AsideFiles().size(), 1u);
  EXPECT_EQ(catalogue_test::ReadBytes(SongLists() + AsideFiles()[0]), bytes);
  EXPECT_EQ(ListPaths(PoolFile()), (std::vector<std::string>{a, b}));
}

TEST_F(CataloguePool, APoolFileThatCannotBeReadIsNeverWrittenOver) {
  std::filesystem::create_directories(SongLists());
  const std::string garbage = std::string(40, 'n') + "XXXX" + std::string(100, '\x01');
  WriteBytes(PoolFile(), garbage);
  {
    TestCatalogue catalogue(SongLists());
    catalogue.LoadTrackPool();
    EXPECT_TRUE(catalogue.SnapshotPool().empty());
  }
  ASSERT_EQ(AsideFiles().size(), 1u);
  EXPECT_EQ(catalogue_test::ReadBytes(SongLists() + AsideFiles()[0]), garbage);
  EXPECT_TRUE(ListPaths(PoolFile()).empty());
}

// The pool file and the list of lists opened while no descriptor is left: neither is set aside
// nor replaced by what this process holds, and every entry they held is still there afterwards.
TEST_F(CataloguePool, AFailedOpenIsNoDamagedFile) {
  std::filesystem::create_directories(SongLists());
  const std::string a = Present("a.wav");
  const std::string b = Present("b.wav");
  WriteList(PoolFile(), {Entry(a), Entry(b)});
  const std::string list = SongLists() + "Mine.qsl";
  WriteList(list, {Entry(a)});
  WriteList(SongLists() + "MASTERTRACKS.QSI", {Entry(list)});
  testing::internal::CaptureStderr();
  {
    TestCatalogue catalogue(SongLists());
    {
      testsupport::DescriptorsTaken taken;
      catalogue.LoadTrackPool();
      catalogue.LoadTrackLists();
    }
    catalogue.AddTrackFile(Present("c.wav"));
  }
  const std::string report = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(AsideFiles().empty()) << report;
  const std::vector<std::string> pool = ListPaths(PoolFile());
  EXPECT_NE(std::find(pool.begin(), pool.end(), a), pool.end()) << report;
  EXPECT_NE(std::find(pool.begin(), pool.end(), b), pool.end()) << report;
  EXPECT_EQ(ListPaths(SongLists() + "MASTERTRACKS.QSI"), (std::vector<std::string>{list}));
  EXPECT_EQ(ListPaths(list), (std::vector<std::string>{a}));
}

TEST_F(CataloguePool, RefusesAbsentFilesLongPathsAndWavesDuringADriveScan) {
  std::filesystem::create_directories(SongLists());
  TestCatalogue catalogue(SongLists());
  catalogue.LoadTrackPool();
  std::string deep = m_folder.Path();
  while (deep.size() < 520) deep += std::string(100, 'd') + "/";
  const std::string longPath = catalogue_test::Copy(catalogue_test::FixtureWav(), deep + "long.wav");
  EXPECT_EQ(catalogue.AddPoolTrack(longPath), organizer::kAddNotTaken);
  EXPECT_EQ(catalogue.AddPoolTrack(Music("absent.wav")), organizer::kAddNotTaken);
  EXPECT_EQ(catalogue.AddPoolTrack(Music("notes.txt")), organizer::kAddNotTaken);
  const std::string wave = Present("SONG.wav");
  catalogue.SetDriveScanRunning(true);
  EXPECT_EQ(catalogue.AddPoolTrack(wave), organizer::kAddNotTaken);
  catalogue.SetCancel(true);
  EXPECT_EQ(catalogue.AddPoolTrack(wave), organizer::kAddCancelled);
  EXPECT_FALSE(catalogue.AddTrackFile(wave));
  EXPECT_TRUE(catalogue.SnapshotPool().empty());
  EXPECT_TRUE(ListPaths(PoolFile()).empty());
}

}  // namespace

namespace {

// Another process, under UTF-8, appends the track to the list file.
void AppendUnderUtf8(const std::string& file, const std::string& track) {
  testsupport::ScopedLocale utf8("C.UTF-8");
  organizer::CatalogueList other;
  other.LoadFile(file, organizer::ListFileOwner::kUser);
  const media::songlist_entry entry = Entry(track);
  other.InsertEntry(other.GetCount(), &entry);
  ASSERT_EQ(other.Save(), 0);
}

}  // namespace

// What an added path gives when it is no readable regular file: nothing enters the pool, and a
// FIFO under a track's name is refused without waiting for a writer.
TEST_F(CataloguePool, AddsOnlyRegularFilesThatRead) {
  std::filesystem::create_directories(SongLists());
  std::filesystem::create_directories(Music("folder.wav"));
  ASSERT_EQ(mkfifo(Music("pipe.mp3").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(Music("pipe.wav").c_str(), 0600), 0);
  WriteBytes(Music("garbage.wav"), std::string(100, 'x'));
  const std::string known = Present("known.wav");
  const std::string vanished = Present("vanished.wav");
  TestCatalogue catalogue(SongLists());
  catalogue.LoadTrackPool();
  ASSERT_EQ(catalogue.AddPoolTrack(known), organizer::kAddAdded);
  ASSERT_EQ(catalogue.AddPoolTrack(vanished), organizer::kAddAdded);
  std::filesystem::remove(vanished);

  struct Case {
    std::string path;
    int expected;
  };
  const Case cases[] = {
      {Music("absent.wav"), organizer::kAddNotTaken},  {Music("folder.wav"), organizer::kAddNotTaken},
      {Music("pipe.mp3"), organizer::kAddNotTaken},    {Music("pipe.wav"), organizer::kAddNotTaken},
      {Music("garbage.wav"), organizer::kAddNotTaken}, {vanished, organizer::kAddNotTaken},
      {known, organizer::kAddKnown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto added = std::async(std::launch::async, [&] { return catalogue.AddPoolTrack(c.path); });
    if (added.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      // Lets an open that waits for a writer go on, so that the test ends.
      const int writer = open(c.path.c_str(), O_WRONLY | O_NONBLOCK);
      ADD_FAILURE() << "the add waited";
      added.wait();
      if (writer >= 0) close(writer);
      continue;
    }
    EXPECT_EQ(added.get(), c.expected);
  }
  EXPECT_EQ(ListPaths(PoolFile()), (std::vector<std::string>{known, vanished}));
}

// Additions queued before the pool loads are read first: a FIFO is not queued, and the add
// does not wait for it.
TEST_F(CataloguePool, AFifoIsNotQueuedBeforeTheLoad) {
  std::filesystem::create_directories(SongLists());
  std::filesystem::create_directories(Music(""));
  ASSERT_EQ(mkfifo(Music("queued.mp3").c_str(), 0600), 0);
  const std::string wave = Present("queued.wav");
  TestCatalogue catalogue(SongLists());
  auto added = std::async(std::launch::async, [&] { return catalogue.AddTrackFile(Music("queued.mp3")); });
  if (added.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    const int writer = open(Music("queued.mp3").c_str(), O_WRONLY | O_NONBLOCK);
    added.wait();
    if (writer >= 0) close(writer);
    FAIL() << "the add waited";
  }
  EXPECT_FALSE(added.get());
  EXPECT_FALSE(catalogue.AddTrackFile(wave));  // queued until the load
  catalogue.LoadTrackPool();
  EXPECT_EQ(ListPaths(PoolFile()), (std::vector<std::string>{wave}));
}

// Under a locale whose code page lacks a path's letters the pool shows the path with '?' for
// them, yet its file is there: a scan's prune keeps it, and neither the prune's save nor a save
// that takes in another process's additions writes the path back other than as it was stored.
TEST_F(CataloguePool, PathsTheCodePageCannotHoldAreNeitherMissingNorWrittenMangled) {
  const testsupport::GeneratedLocale legacyLocale("de_DE", "ISO-8859-1");
  if (!legacyLocale.Missing().empty()) GTEST_SKIP() << legacyLocale.Missing();
  const std::string cyrillic = Present("\xD0\x9A\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0/"
                                       "\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F.wav");
  const std::string greek = Present("\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1.wav");
  const std::string goes = Present("goes.wav");
  const std::string added = Present("added.wav");
  std::filesystem::create_directories(SongLists());
  {
    testsupport::ScopedLocale utf8("C.UTF-8");
    WriteList(PoolFile(), {Entry(cyrillic), Entry(goes)});
  }
  testsupport::ScopedCLocale legacy(legacyLocale);
  ASSERT_TRUE(legacy.Set());
  TestCatalogue catalogue(SongLists());
  ASSERT_TRUE(catalogue.LoadTrackPool());
  std::filesystem::remove(goes);
  EXPECT_TRUE(catalogue.RemoveMissingPoolTracks());
  EXPECT_NE(catalogue_test::ReadBytes(PoolFile()).find(cyrillic), std::string::npos) << "kept by the prune, as stored";
  EXPECT_EQ(catalogue_test::ReadBytes(PoolFile()).find(goes), std::string::npos);

  AppendUnderUtf8(PoolFile(), greek);
  EXPECT_EQ(catalogue.AddPoolTrack(added), organizer::kAddAdded);
  const std::string written = catalogue_test::ReadBytes(PoolFile());
  for (const std::string& path : {cyrillic, greek, added}) EXPECT_NE(written.find(path), std::string::npos) << path;
  EXPECT_FALSE(catalogue.RemoveMissingPoolTracks());
}

// Two stored paths whose letters the code page lacks may read as the same '?' text; each is its
// own pool track all the same: both are found, deleting one leaves the other, and a save that
// takes in another process's track of the same reading keeps it.
TEST_F(CataloguePool, PathsThatReadAlikeUnderTheCodePageStayApart) {
  const testsupport::GeneratedLocale legacyLocale("de_DE", "ISO-8859-1");
  if (!legacyLocale.Missing().empty()) GTEST_SKIP() << legacyLocale.Missing();
  const std::string cyrillic = Present("\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD0\xB8.wav");
  const std::string greek = Present("\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1.wav");
  const std::string hebrew = Present("\xD7\xA9\xD7\x99\xD7\xA8\xD7\x99\xD7\x9D.wav");
  const std::string latin = Present("Caf\xC3\xA9.wav");
  std::filesystem::create_directories(SongLists());
  const auto pathsUnderUtf8 = [&] {
    testsupport::ScopedLocale utf8("C.UTF-8");
    return ListPaths(PoolFile());
  };
  {
    testsupport::ScopedLocale utf8("C.UTF-8");
    WriteList(PoolFile(), {Entry(cyrillic), Entry(greek), Entry(latin)});
  }
  testsupport::ScopedCLocale legacy(legacyLocale);
  ASSERT_TRUE(legacy.Set());
  TestCatalogue catalogue(SongLists());
  ASSERT_TRUE(catalogue.LoadTrackPool());
  const std::vector<organizer::PoolRecordPtr> pool = catalogue.SnapshotPool();
  ASSERT_EQ(pool.size(), 3u);
  EXPECT_EQ(pool[0]->entry.path, pool[1]->entry.path) << "both read as the same text";
  for (const organizer::PoolRecordPtr& record : pool) EXPECT_EQ(catalogue.FindPoolTrackBySerial(record->serial), record);

  AppendUnderUtf8(PoolFile(), hebrew);
  ASSERT_EQ(catalogue.RemovePoolTrack(pool[0]), 1);
  EXPECT_EQ(pathsUnderUtf8(), (std::vector<std::string>{greek, latin, hebrew}));
  EXPECT_EQ(catalogue.SnapshotPool().size(), 3u);
}
