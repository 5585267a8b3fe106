// Track lists: new lists and their file names, the set's order, the list of track lists and its
// load, the queue before the load, the filter, renames and deletions.
#include "catalogue_fixture.h"

namespace {

using catalogue_test::Entry;
using catalogue_test::ListPaths;
using catalogue_test::RecordingPage;
using catalogue_test::TestCatalogue;
using catalogue_test::WriteList;

class CatalogueLists : public ::testing::Test {
 protected:
  std::string SongLists() const { return m_folder.Path() + "SongList/"; }
  std::string ListsFile() const { return SongLists() + "MASTERTRACKS.QSI"; }
  std::string Other(const std::string& name) const { return m_folder.Path() + "Other/" + name; }
  std::string MakeList(const std::string& path, const std::string& name) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteList(path, {Entry(m_folder.Path() + "Music/x.wav", "X", 2500)}, name);
    return path;
  }
  std::vector<std::string> Names(const organizer::COrganizerCatalogue& catalogue) const {
    std::vector<std::string> names;
    for (const auto& list : catalogue.SnapshotTrackLists()) names.push_back(list->GetName() + "@" + list->FilePath());
    return names;
  }

  testsupport::TempFolder m_folder;
  testsupport::RegistrySandbox m_registry;
};

TEST_F(CatalogueLists, NewListsTakeValidFileNamesAndNeverOverwrite) {
  TestCatalogue catalogue(SongLists());
  catalogue.LoadTrackLists();
  struct Case {
    const char* name;
    const char* listName;
    const char* file;
  } const cases[] = {
      {"Rock: Live/Best?", "Rock: Live/Best?", "Rock_ Live_Best_.qsl"},
      {"Vol. 2", "Vol", "Vol.qsl"},
      {"a<b>c*d|e\"f\\g", "a<b>c*d|e\"f\\g", "a_b_c_d_e_f_g.qsl"},
  };
  for (const Case& c : cases) {
    organizer::TrackListPtr list;
    ASSERT_EQ(catalogue.LoadTrackListFile(c.name, &list), 1) << c.name;
    EXPECT_EQ(list->GetName(), c.listName);
    EXPECT_EQ(list->FilePath(), SongLists() + c.file);
    EXPECT_TRUE(platform::FileExists(list->FilePath()));
  }
  EXPECT_EQ(ListPaths(ListsFile()).size(), 3u);
  // "Vol. 3" is Vol again: the file of the first is kept, nothing is registered twice.
  organizer::TrackListPtr again;
  EXPECT_EQ(catalogue.LoadTrackListFile("Vol. 3", &again), 0);
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(ListPaths(ListsFile()).size(), 3u);
}

TEST_F(CatalogueLists, ListsOfOneNameInTwoFoldersAreBothMembersOrderedByPath) {
  const std::string b = MakeList(Other("b/Party.qsl"), "Party");
  const std::string a = MakeList(Other("a/Party.qsl"), "Party");
  const std::string z = MakeList(Other("Aardvark.qsl"), "Aardvark");
  TestCatalogue catalogue(SongLists());
  catalogue.LoadTrackLists();
  for (const std::string& path : {b, a, z}) EXPECT_EQ(catalogue.AddTrackListFile(path, false), organizer::kAddAdded);
  EXPECT_EQ(Names(catalogue), (std::vector<std::string>{"Aardvark@" + z, "Party@" + a, "Party@" + b}));
  organizer::TrackListPtr found;
  ASSERT_TRUE(catalogue.FindTrackList(a, &found));
  EXPECT_EQ(found->GetTotalTime(), 2500);
  EXPECT_EQ(catalogue.FindTrackListObject(found.get()), found);
}

TEST_F(CatalogueLists, AListAddedAgainInAnotherCaseIsKnownOnlyWhenItIsTheSameFile) {
  const std::string upper = MakeList(Other("A.qsl"), "Upper");
  const std::string lower = MakeList(Other("a.qsl"), "Lower");
  const std::string mix = MakeList(Other("Mix.qsl"), "Mix");
  ASSERT_EQ(link(mix.c_str(), Other("MIX.QSL").c_str()), 0);
  TestCatalogue catalogue(SongLists());
  catalogue.LoadTrackLists();
  EXPECT_EQ(catalogue.AddTrackListFile(upper, false), organizer::kAddAdded);
  EXPECT_EQ(catalogue.AddTrackListFile(lower, false), organizer::kAddAdded);
  EXPECT_EQ(catalogue.AddTrackListFile(mix, false), organizer::kAddAdded);
  EXPECT_EQ(catalogue.AddTrackListFile(Other("MIX.QSL"), false), organizer::kAddKnown);
  EXPECT_EQ(catalogue.AddTrackListFile(mix, false), organizer::kAddKnown);
  EXPECT_EQ(catalogue.AddTrackListFile(Other("absent.qsl"), false), organizer::kAddNotTaken);
  EXPECT_EQ(catalogue.AddTrackListFile(m_folder.Path() + "list.txt", false), organizer::kAddNotTaken);
  EXPECT_EQ(ListPaths(ListsFile()), (std::vector<std::string>{upper, lower, mix}));
}

TEST_F(CatalogueLists, LoadDropsDeletedListsAndKeepsThoseOfAMissingDrive) {
  const std::string kept = MakeList(Other("Kept.qsl"), "Kept");
  const std::string gone = Other("Gone.qsl");
  const std::string away = m_folder.Path() + "Share/Away.qsl";
  std::filesystem::create_directories(SongLists());
  WriteList(ListsFile(), {Entry(kept), Entry(gone), Entry(away)});
  TestCatalogue catalogue(SongLists());
  ASSERT_TRUE(catalogue.LoadTrackLists());
  EXPECT_FALSE(catalogue.IsListScanPending());
  EXPECT_EQ(Names(catalogue), std::vector<std::string>{"Kept@" + kept});
  EXPECT_EQ(ListPaths(ListsFile()), (std::vector<std::string>{kept, away}));
}

TEST_F(CatalogueLists, ListsAddedBeforeTheLoadAreQueuedAndAnnounced) {
  const std::string early = MakeList(Other("Early.qsl"), "Early");
  TestCatalogue catalogue(SongLists());
  RecordingPage page(catalogue);
  catalogue.SetPageWindows(page.Handle(), nullptr, nullptr);
  // Before the load of the lists, even once the pool is loaded.
  catalogue.LoadTrackPool();
  EXPECT_EQ(catalogue.AddTrackListFile(early, false), organizer::kAddKnown);
  EXPECT_TRUE(catalogue.SnapshotTrackLists().empty());
  ASSERT_TRUE(catalogue.LoadTrackLists());
  EXPECT_EQ(Names(catalogue), std::vector<std::string>{"Early@" + early});
  EXPECT_EQ(ListPaths(ListsFile()), std::vector<std::string>{early});
  page.Pump();
  ASSERT_EQ(page.received.size(), 1u);
  EXPECT_EQ(page.received[0].message, organizer::WM_ORGANIZER_LIST_ADDED);
  EXPECT_EQ(page.received[0].subject, early);
}

TEST_F(CatalogueLists, TheFilterChoosesAListByNameOrThePool) {
  const std::string rock = MakeList(Other("Rock.qsl"), "Rock");
  std::filesystem::create_directories(SongLists());
  WriteList(ListsFile(), {Entry(rock)});
  struct Case {
    const char* saved;
    bool listCurrent;
  } const cases[] = {{"ROCK", true}, {"Rock", true}, {"Jazz", false}, {"", false}};
  for (const Case& c : cases) {
    TestCatalogue catalogue(SongLists());
    catalogue.filter = c.saved;
    catalogue.LoadTrackPool();
    catalogue.LoadTrackLists();
    EXPECT_EQ(catalogue.IsTrackListCurrent(), c.listCurrent) << c.saved;
    catalogue.SaveFilter();
    EXPECT_EQ(catalogue.filter, c.listCurrent ? "Rock" : "") << c.saved;
  }
}

TEST_F(CatalogueLists, RenameWritesTheNewFileBeforeTheOldOneGoes) {
  TestCatalogue catalogue(SongLists());
  RecordingPage page(catalogue);
  catalogue.SetPageWindows(page.Handle(), nullptr, nullptr);
  catalogue.LoadTrackLists();
  organizer::TrackListPtr list;
  ASSERT_EQ(catalogue.LoadTrackListFile("Old", &list), 1);
  organizer::TrackListPtr blocker;
  ASSERT_EQ(catalogue.LoadTrackListFile("Taken", &blocker), 1);

  ASSERT_TRUE(catalogue.RenameTrackListFile(list, "New"));
  EXPECT_EQ(list->FilePath(), SongLists() + "New.qsl");
  EXPECT_TRUE(platform::FileExists(SongLists() + "New.qsl"));
  EXPECT_FALSE(platform::FileExists(SongLists() + "Old.qsl"));
  EXPECT_EQ(ListPaths(ListsFile()), (std::vector<std::string>{SongLists() + "New.qsl", SongLists() + "Taken.qsl"}));

  // Onto another list's file: refused, nothing changes.
  EXPECT_FALSE(catalogue.RenameTrackListFile(list, "Taken"));
  EXPECT_EQ(list->GetName(), "New");
  EXPECT_EQ(ListPaths(ListsFile()), (std::vector<std::string>{SongLists() + "New.qsl", SongLists() + "Taken.qsl"}));

  // A name whose file name is the same: saved in place.
  ASSERT_TRUE(catalogue.RenameTrackListFile(list, "New"));
  EXPECT_TRUE(platform::FileExists(SongLists() + "New.qsl"));

  page.Pump();
  ASSERT_EQ(page.received.size(), 2u);
  EXPECT_EQ(page.received[0].message, organizer::WM_ORGANIZER_LIST_CHANGED);
  EXPECT_EQ(page.received[0].subject, SongLists() + "New.qsl");
}

TEST_F(CatalogueLists, DeleteLeavesTheFileAndForgetsTheList) {
  TestCatalogue catalogue(SongLists());
  catalogue.LoadTrackPool();
  catalogue.LoadTrackLists();
  organizer::TrackListPtr list;
  ASSERT_EQ(catalogue.LoadTrackListFile("Doomed", &list), 1);
  catalogue.SelectListAsCurrent(list);
  ASSERT_TRUE(catalogue.IsTrackListCurrent());
  catalogue.DeleteTrackList(list);
  EXPECT_TRUE(catalogue.SnapshotTrackLists().empty());
  EXPECT_EQ(catalogue.FindTrackListObject(list.get()), nullptr);
  EXPECT_EQ(catalogue.FindTrackListBySerial(list->GetSerial()), nullptr);
  EXPECT_TRUE(ListPaths(ListsFile()).empty());
  EXPECT_TRUE(platform::FileExists(SongLists() + "Doomed.qsl"));
  EXPECT_FALSE(catalogue.IsTrackListCurrent());
}

}  // namespace
