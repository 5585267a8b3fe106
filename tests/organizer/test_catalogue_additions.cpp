// Tracks joining the pool: before and after its load, in batches, with the messages the pages
// get, in order.
#include "organizer/track_state.h"
#include "catalogue_fixture.h"

namespace {

using catalogue_test::ListPaths;
using catalogue_test::RecordingPage;
using catalogue_test::TestCatalogue;

class CatalogueAdditions : public ::testing::Test {
 protected:
  std::string SongLists() const { return m_folder.Path() + "SongList/"; }
  std::string PoolFile() const { return SongLists() + "MASTER.QSI"; }
  std::string Wav(const std::string& name) { return catalogue_test::Copy(catalogue_test::FixtureWav(), m_folder.Path() + "Music/" + name); }
  std::string Track(const std::string& name) { return catalogue_test::Copy(catalogue_test::FixtureTrack(), m_folder.Path() + "Music/" + name); }
  static std::vector<std::pair<platform::UINT, std::string>> Messages(const RecordingPage& page) {
    std::vector<std::pair<platform::UINT, std::string>> seen;
    for (const auto& r : page.received) seen.emplace_back(r.message, r.subject);
    return seen;
  }

  testsupport::TempFolder m_folder;
  testsupport::RegistrySandbox m_registry;
};

TEST_F(CatalogueAdditions, TracksAddedBeforeTheLoadJoinThePoolWhenItLoads) {
  const std::string early = Wav("early.wav");
  const std::string unreadable = m_folder.Path() + "Music/broken.wav";
  catalogue_test::WriteBytes(unreadable, "not a wave");
  TestCatalogue catalogue(SongLists());
  RecordingPage page(catalogue);
  catalogue.SetPageWindows(page.Handle(), nullptr, nullptr);

  organizer::PoolRecordPtr record;
  EXPECT_FALSE(catalogue.AddTrackFile(early, &record));
  EXPECT_EQ(record, nullptr);
  EXPECT_FALSE(catalogue.AddTrackFile(unreadable));  // not even queued
  EXPECT_TRUE(catalogue.SnapshotPool().empty());
  EXPECT_FALSE(platform::FileExists(PoolFile()));

  ASSERT_TRUE(catalogue.LoadTrackPool());
  EXPECT_EQ(ListPaths(PoolFile()), std::vector<std::string>{early});
  page.Pump();
  EXPECT_EQ(Messages(page), (std::vector<std::pair<platform::UINT, std::string>>{{organizer::WM_ORGANIZER_TRACK_ADDED, early}}));
  // From now on additions go straight in.
  const std::string later = Track("later.qv1");
  EXPECT_TRUE(catalogue.AddTrackFile(later, &record));
  EXPECT_EQ(record->entry.path, later);
  EXPECT_EQ(ListPaths(PoolFile()), (std::vector<std::string>{early, later}));
}

TEST_F(CatalogueAdditions, KnownTracksAreUpdatedAndMessagesArriveInOrder) {
  const std::string one = Wav("One.wav");
  const std::string two = Track("Two.QV1");
  TestCatalogue catalogue(SongLists());
  RecordingPage page(catalogue);
  catalogue.SetPageWindows(page.Handle(), nullptr, nullptr);
  catalogue.LoadTrackPool();

  EXPECT_TRUE(catalogue.AddTrackFile(one));
  EXPECT_TRUE(catalogue.AddTrackFile(two));
  const std::string saved = catalogue_test::ReadBytes(PoolFile());
  organizer::PoolRecordPtr known;
  EXPECT_FALSE(catalogue.AddTrackFile(one, &known));  // nothing saved, the record given
  EXPECT_EQ(catalogue_test::ReadBytes(PoolFile()), saved);
  EXPECT_EQ(known, catalogue.FindPoolTrack(one));
  EXPECT_EQ(catalogue.AddPoolTrack(one), organizer::kAddKnown);
  EXPECT_FALSE(catalogue.AddTrackFile(m_folder.Path() + "Music/absent.wav"));
  EXPECT_EQ(catalogue.RemovePoolTrack(known), 1);
  page.Pump();
  // The removal is sent, so it comes before the posts still queued.
  const std::vector<std::pair<platform::UINT, std::string>> expected = {
      {organizer::WM_ORGANIZER_TRACK_REMOVED, one},
      {organizer::WM_ORGANIZER_TRACK_ADDED, "-"},  // One is gone by the time the page looks
      {organizer::WM_ORGANIZER_TRACK_ADDED, two},
      {organizer::WM_ORGANIZER_TRACK_UPDATED, "-"},
      {organizer::WM_ORGANIZER_TRACK_UPDATED, "-"},
  };
  EXPECT_EQ(Messages(page), expected);
  EXPECT_EQ(page.received[1].lParam, static_cast<platform::LPARAM>(known->serial));
  EXPECT_EQ(page.received[3].lParam, static_cast<platform::LPARAM>(known->serial));
  EXPECT_EQ(page.received[4].lParam, 0);
}

TEST_F(CatalogueAdditions, ABatchWritesThePoolWhenItEnds) {
  TestCatalogue catalogue(SongLists());
  catalogue.LoadTrackPool();
  std::vector<std::string> paths;
  catalogue.BeginPoolBatch();
  for (int i = 0; i < 20; ++i) {
    paths.push_back(Wav("batch" + std::to_string(i) + ".wav"));
    EXPECT_TRUE(catalogue.AddTrackFile(paths.back()));
  }
  EXPECT_TRUE(catalogue.EndPoolBatch());
  EXPECT_EQ(ListPaths(PoolFile()), paths);
  EXPECT_EQ(catalogue.GetPoolTotalTime(), 20 * catalogue.SnapshotPool()[0]->entry.duration);
}

// Removals within a batch are all in the pool file once the batch ends, and the entries left
// are the pool's own.
TEST_F(CatalogueAdditions, RemovalsInABatchAreWrittenWhenItEnds) {
  TestCatalogue catalogue(SongLists());
  catalogue.LoadTrackPool();
  std::vector<std::string> paths;
  for (int i = 0; i < 6; ++i) {
    paths.push_back(Wav("gone" + std::to_string(i) + ".wav"));
    ASSERT_TRUE(catalogue.AddTrackFile(paths.back()));
  }
  const std::vector<organizer::PoolRecordPtr> records = catalogue.SnapshotPool();
  {
    const organizer::PoolBatch batch(catalogue);
    for (int i : {4, 0, 2}) EXPECT_EQ(catalogue.RemovePoolTrack(records[static_cast<size_t>(i)]), 1) << i;
  }
  EXPECT_EQ(ListPaths(PoolFile()), (std::vector<std::string>{paths[1], paths[3], paths[5]}));
  std::vector<std::string> kept;
  for (const organizer::PoolRecordPtr& record : catalogue.SnapshotPool()) kept.push_back(record->entry.path);
  EXPECT_EQ(kept, ListPaths(PoolFile()));
}

TEST_F(CatalogueAdditions, AFailedWriteIsReported) {
  TestCatalogue catalogue(SongLists());
  catalogue.LoadTrackPool();
  // The pool file's place is taken by a folder: the rename over it fails.
  std::filesystem::remove(PoolFile());
  std::filesystem::create_directories(PoolFile() + "/blocker");
  EXPECT_FALSE(catalogue.HadWriteFailure());
  catalogue.AddTrackFile(Wav("x.wav"));
  EXPECT_TRUE(catalogue.HadWriteFailure());
  // A new list whose file cannot be written is not registered.
  std::filesystem::create_directories(SongLists() + "Blocked.qsl/inside");
  catalogue.LoadTrackLists();
  organizer::TrackListPtr list;
  EXPECT_EQ(catalogue.LoadTrackListFile("Blocked", &list), 0);
  EXPECT_TRUE(catalogue.SnapshotTrackLists().empty());
}

}  // namespace

namespace {

// Under UTF-8, a path whose bytes are not well-formed UTF-8 (a track's title in an earlier
// build's Windows-1252, made into its file's name) names the file of the letters those bytes
// stand for. Added in either spelling, then in the other, the file is one track of the pool,
// found by both.
TEST_F(CatalogueAdditions, AFileAddedUnderTwoSpellingsOfItsNameIsOneTrack) {
  const std::string raw = m_folder.Path() + "Music/bad\xFF\xFE\x80name.qv1";
  const std::string spelled = m_folder.Path() + "Music/bad\xC3\xBF\xC3\xBE\xE2\x82\xACname.qv1";
  ASSERT_EQ(platform::PathAsTheSystemSpellsIt(raw), spelled);
  Track("bad\xC3\xBF\xC3\xBE\xE2\x82\xACname.qv1");
  for (const auto& [first, second] : {std::pair{raw, spelled}, std::pair{spelled, raw}}) {
    SCOPED_TRACE(first == raw ? "the raw spelling first" : "the system's spelling first");
    platform::DeleteFile(PoolFile());
    TestCatalogue catalogue(SongLists());
    ASSERT_TRUE(catalogue.LoadTrackPool());
    EXPECT_TRUE(catalogue.AddTrackFile(first));
    EXPECT_FALSE(catalogue.AddTrackFile(second)) << "known already";
    EXPECT_EQ(ListPaths(PoolFile()), std::vector<std::string>{spelled});
    for (const std::string& path : {raw, spelled}) EXPECT_NE(catalogue.FindPoolTrack(path), nullptr) << path;
  }
}

}  // namespace
