// Track lists: new lists and their file names, the set's order, the list of track lists and its
// load, the queue before the load, the filter, renames and deletions.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>

#include "catalogue_fixture.h"
#include "support/file_size_limit.h"
#include "support/generated_locale.h"
#include "support/tree_digest.h"

namespace {

using catalogue_test::Entry;
using catalogue_test::ListPaths;
using catalogue_test::RecordingPage;
using catalogue_test::TestCatalogue;
using catalogue_test::ReadBytes;
using catalogue_test::WriteBytes;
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
  static std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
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

// A list whose file is not there at the load (deleted, or on a share not connected) is not
// loaded, and its entry stays in MASTERTRACKS.QSI, which the load does not write; a list made
// again under that file takes the entry it left.
TEST_F(CatalogueLists, LoadKeepsTheEntriesOfListsThatAreAway) {
  const std::string kept = MakeList(Other("Kept.qsl"), "Kept");
  const std::string gone = SongLists() + "Gone.qsl";
  const std::string away = m_folder.Path() + "Share/Away.qsl";
  std::filesystem::create_directories(SongLists());
  WriteList(ListsFile(), {Entry(kept), Entry(gone), Entry(away)});
  const auto before = platform::GetFileVersion(ListsFile());
  {
    TestCatalogue catalogue(SongLists());
    ASSERT_TRUE(catalogue.LoadTrackLists());
    EXPECT_FALSE(catalogue.IsListScanPending());
    EXPECT_EQ(Names(catalogue), std::vector<std::string>{"Kept@" + kept});
    EXPECT_EQ(platform::GetFileVersion(ListsFile()), before);
  }
  TestCatalogue catalogue(SongLists());
  ASSERT_TRUE(catalogue.LoadTrackLists());
  organizer::TrackListPtr made;
  ASSERT_EQ(catalogue.LoadTrackListFile("Gone", &made), 1);
  EXPECT_EQ(made->FilePath(), gone);
  EXPECT_EQ(ListPaths(ListsFile()), (std::vector<std::string>{kept, gone, away}));
}

// Under a locale whose code page is not UTF-8, the lists that MASTERTRACKS.QSI names by paths
// written under UTF-8 load wherever the page holds their letters. One whose letters it lacks
// names no file this run can reach: its entry stays as stored, through the load and through a
// later save that takes in another process's addition.
TEST_F(CatalogueLists, ListPathsWrittenUnderUtf8LoadUnderALegacyCodePage) {
  const testsupport::GeneratedLocale legacyLocale("de_DE", "ISO-8859-1");
  if (!legacyLocale.Missing().empty()) GTEST_SKIP() << legacyLocale.Missing();
  const std::string latin = MakeList(Other("Caf\xC3\xA9.qsl"), "Cafe");
  const std::string cyrillic = MakeList(Other("\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD0\xB8.qsl"), "Pesni");
  const std::string greek = MakeList(Other("\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1.qsl"), "Athina");
  const auto addUnderUtf8 = [&](const std::string& path) {
    testsupport::ScopedLocale utf8("C.UTF-8");
    TestCatalogue catalogue(SongLists());
    ASSERT_TRUE(catalogue.LoadTrackLists());
    ASSERT_EQ(catalogue.AddTrackListFile(path, false), organizer::kAddAdded);
  };
  addUnderUtf8(latin);
  addUnderUtf8(cyrillic);
  const std::string written = ReadBytes(ListsFile());

  testsupport::ScopedCLocale legacy(legacyLocale);
  ASSERT_TRUE(legacy.Set());
  TestCatalogue catalogue(SongLists());
  ASSERT_TRUE(catalogue.LoadTrackLists());
  EXPECT_EQ(Names(catalogue), std::vector<std::string>{"Cafe@" + Other("Caf\xE9.qsl")});
  EXPECT_EQ(ReadBytes(ListsFile()), written) << "a load writes nothing";

  addUnderUtf8(greek);
  ASSERT_EQ(catalogue.LoadTrackListFile("New", nullptr), 1);
  testsupport::ScopedLocale utf8("C.UTF-8");
  EXPECT_EQ(ListPaths(ListsFile()), (std::vector<std::string>{latin, cyrillic, SongLists() + "New.qsl", greek}));
}

// A list file of the user's that does not load whole is left exactly as it is, however it comes:
// found by a scan, dropped or imported, or named by MASTERTRACKS.QSI at a start. It stays out of
// the catalogue (a scan or a drop adds nothing; a listed one keeps its entry, as a list that is
// away does). Only a list of the catalogue's own, in its SongList folder, is moved aside.
TEST_F(CatalogueLists, AListFileOfTheUsersThatDoesNotLoadIsLeftAsItIsAndStaysOut) {
  std::mt19937 random(3000);
  std::string noise(3000, '\0');
  for (char& byte : noise) byte = static_cast<char>(random());
  const std::string intact = ReadBytes(MakeList(Other("model.qsl"), "Model"));
  const std::string cut = intact.substr(0, intact.size() - 8);  // inside its one entry's text
  const std::string noMagic = std::string(40, 'n') + "XXXX" + std::string(100, '\x01');
  enum class Came { kScan, kDrop, kListed };
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {{"3000 random bytes", noise}, {"a list cut inside its entries", cut}, {"a header with no list magic", noMagic}};
  const struct {
    const char* name;
    Came came;
  } ways[] = {{"found by a scan", Came::kScan}, {"dropped", Came::kDrop}, {"listed at a start", Came::kListed}};
  int round = 0;
  for (const auto& file : files) {
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(file.name) + ", " + way.name);
      std::filesystem::remove_all(SongLists());
      const std::string folder = Other("lists" + std::to_string(round++) + "/");
      const std::string path = folder + "garbage.qsl";
      WriteBytes(path, file.bytes);
      const auto version = platform::GetFileVersion(path);
      if (way.came == Came::kListed) {
        std::filesystem::create_directories(SongLists());
        WriteList(ListsFile(), {Entry(path)});
      }
      TestCatalogue catalogue(SongLists());
      ASSERT_TRUE(catalogue.LoadTrackLists());
      if (way.came != Came::kListed) {
        EXPECT_EQ(catalogue.AddTrackListFile(path, way.came == Came::kScan), organizer::kAddNotTaken);
      }
      EXPECT_TRUE(catalogue.SnapshotTrackLists().empty());
      EXPECT_FALSE(catalogue.FindTrackList(path, nullptr));
      EXPECT_EQ(ListPaths(ListsFile()), way.came == Came::kListed ? std::vector<std::string>{path} : std::vector<std::string>{});
      EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"garbage.qsl"}) << "nothing moved, renamed or made beside it";
      EXPECT_EQ(ReadBytes(path), file.bytes);
      EXPECT_EQ(platform::GetFileVersion(path), version);
    }
  }

  // The same cut list made by the catalogue in its own folder: moved aside, its entries read
  // kept under its name.
  std::filesystem::remove_all(SongLists());
  const std::string own = SongLists() + "Model.qsl";
  WriteBytes(own, cut);
  WriteList(ListsFile(), {Entry(own)});
  TestCatalogue catalogue(SongLists());
  ASSERT_TRUE(catalogue.LoadTrackLists());
  EXPECT_EQ(Names(catalogue), std::vector<std::string>{"Model@" + own});
  std::vector<std::string> aside;
  for (const std::string& name : FolderNames(SongLists())) {
    if (name.rfind("Model.qsl.unreadable-", 0) == 0) aside.push_back(name);
  }
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadBytes(SongLists() + aside[0]), cut);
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

// Names that differ only in letter case live side by side: the saved name chooses its own list
// before one that matches it only without case, and a name another list begins with is no match.
TEST_F(CatalogueLists, TheFilterChoosesAListByNameOrThePool) {
  std::filesystem::create_directories(SongLists());
  // In the set's order (by bytes): "ROCK 2", "Rock", "ÉMILE", "Émile".
  WriteList(ListsFile(), {Entry(MakeList(Other("Rock.qsl"), "Rock")), Entry(MakeList(Other("Rock2.qsl"), "ROCK 2")),
                          Entry(MakeList(Other("Emile1.qsl"), "Émile")), Entry(MakeList(Other("Emile2.qsl"), "ÉMILE"))});
  struct Case {
    const char* saved;
    const char* current;  // the list's name; empty: the pool
  } const cases[] = {
      {"Rock", "Rock"},          {"ROCK", "Rock"},   {"rock 2", "ROCK 2"}, {"Roc", ""},
      {"Émile", "Émile"},        {"ÉMILE", "ÉMILE"}, {"ÉMile", "ÉMILE"},   {"Jazz", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    TestCatalogue catalogue(SongLists());
    catalogue.filter = c.saved;
    catalogue.LoadTrackPool();
    catalogue.LoadTrackLists();
    EXPECT_EQ(catalogue.IsTrackListCurrent(), *c.current != '\0') << c.saved;
    catalogue.SaveFilter();
    EXPECT_EQ(catalogue.filter, c.current) << c.saved;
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

  // Its user made the file private; the renamed one stays so.
  ASSERT_EQ(chmod((SongLists() + "Old.qsl").c_str(), 0600), 0);
  ASSERT_TRUE(catalogue.RenameTrackListFile(list, "New"));
  EXPECT_EQ(std::filesystem::status(SongLists() + "New.qsl").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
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

TEST_F(CatalogueLists, ASaveWithNewTracksAndANameChangesTheListOnlyOnceItsFileHoldsThem) {
  TestCatalogue catalogue(SongLists());
  RecordingPage page(catalogue);
  catalogue.SetPageWindows(page.Handle(), nullptr, nullptr);
  catalogue.LoadTrackLists();
  organizer::TrackListPtr list;
  ASSERT_EQ(catalogue.LoadTrackListFile("Old", &list), 1);
  organizer::TrackListPtr taken;
  ASSERT_EQ(catalogue.LoadTrackListFile("Taken", &taken), 1);
  const std::string stray = MakeList(SongLists() + "Stray.qsl", "Stray");
  media::COrganizerSongList tracks;
  tracks.InsertPath(0, m_folder.Path() + "Music/gone.wav");

  struct Case {
    const char* name;
    bool overwrite;
    bool stored;
    const char* listName;  // afterwards
  } const cases[] = {
      {"another list's file without overwrite", false, false, "Old"},
      {"a stray file without overwrite", false, false, "Old"},
      {"a folder of that name", true, false, "Old"},
      {"a stray file with overwrite", true, true, "Stray"},
  };
  std::filesystem::create_directories(SongLists() + "Folder.qsl");
  const char* targets[] = {"Taken", "Stray", "Folder", "Stray"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(catalogue.SaveTrackListFile(list, tracks, targets[i], c.overwrite), c.stored);
    EXPECT_EQ(list->GetName(), c.listName);
    EXPECT_EQ(list->GetCount(), c.stored ? 1 : 0) << "the entries change with the file";
  }
  EXPECT_EQ(list->FilePath(), stray);
  EXPECT_EQ(ListPaths(stray), (std::vector<std::string>{m_folder.Path() + "Music/gone.wav"}));
  EXPECT_FALSE(platform::FileExists(SongLists() + "Old.qsl"));
  EXPECT_EQ(ListPaths(ListsFile()), (std::vector<std::string>{stray, SongLists() + "Taken.qsl"}));
  EXPECT_EQ(ListPaths(SongLists() + "Taken.qsl"), std::vector<std::string>{});
}

TEST_F(CatalogueLists, AListFileWrittenOverFromOutsideIsTakenInByTheListThatHoldsIt) {
  TestCatalogue catalogue(SongLists());
  RecordingPage page(catalogue);
  catalogue.SetPageWindows(page.Handle(), nullptr, nullptr);
  catalogue.LoadTrackLists();
  organizer::TrackListPtr list;
  ASSERT_EQ(catalogue.LoadTrackListFile("Mix", &list), 1);
  ASSERT_EQ(list->GetCount(), 0);

  // An import or the player's Save As writes the file anew, under another name in its header.
  MakeList(SongLists() + "Mix.qsl", "Mixed");
  EXPECT_EQ(catalogue.TakeInTrackListFile(SongLists() + "Mix.qsl"), organizer::kAddKnown);
  organizer::TrackListPtr held;
  ASSERT_TRUE(catalogue.FindTrackList(SongLists() + "Mix.qsl", &held));
  EXPECT_EQ(held, list);
  EXPECT_EQ(list->GetName(), "Mixed");
  EXPECT_EQ(list->GetCount(), 1);
  EXPECT_EQ(list->GetTotalTime(), 2500);
  EXPECT_EQ(Names(catalogue), (std::vector<std::string>{"Mixed@" + SongLists() + "Mix.qsl"})) << "the set is ordered by the new name";

  // A file no list holds joins the lists.
  const std::string other = MakeList(Other("New.qsl"), "New");
  EXPECT_EQ(catalogue.TakeInTrackListFile(other), organizer::kAddAdded);
  EXPECT_TRUE(catalogue.FindTrackList(other, nullptr));

  page.Pump();
  ASSERT_EQ(page.received.size(), 2u);
  EXPECT_EQ(page.received[0].message, organizer::WM_ORGANIZER_LIST_CHANGED);
  EXPECT_EQ(page.received[0].subject, SongLists() + "Mix.qsl");
  EXPECT_EQ(page.received[1].message, organizer::WM_ORGANIZER_LIST_ADDED);
}

TEST_F(CatalogueLists, ANewListWritesOverAStrayFileOnlyWhenAskedTo) {
  TestCatalogue catalogue(SongLists());
  catalogue.LoadTrackLists();
  const std::string stray = MakeList(SongLists() + "Stray.qsl", "Stray");
  organizer::TrackListPtr list;
  EXPECT_EQ(catalogue.LoadTrackListFile("Stray", &list), 0);
  EXPECT_EQ(ListPaths(stray).size(), 1u);
  ASSERT_EQ(catalogue.LoadTrackListFile("Stray", &list, true), 1);
  EXPECT_EQ(ListPaths(stray).size(), 0u);
  // A list's own file is written over only with overwrite, which replaces the list.
  organizer::TrackListPtr again;
  EXPECT_EQ(catalogue.LoadTrackListFile("Stray", &again), 0);
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(ListPaths(ListsFile()), (std::vector<std::string>{stray}));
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

// Yes to "overwrite?" for a list's file: the list that held it leaves the set, is announced
// removed and stops being current, only once the new list is registered there; the file is
// named once.
TEST_F(CatalogueLists, OverwriteReplacesTheListThatHoldsTheFile) {
  struct Case {
    const char* name;
    bool rename;  // Big renamed to Small, else a new list named Small
    std::vector<std::string> registered;
  } const cases[] = {
      {"a rename", true, {"Small.qsl"}},
      {"a new list", false, {"Small.qsl", "Big.qsl"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempFolder folder;
    const std::string songLists = folder.Path() + "SongList/";
    TestCatalogue catalogue(songLists);
    RecordingPage page(catalogue);
    catalogue.SetPageWindows(page.Handle(), nullptr, nullptr);
    catalogue.LoadTrackPool();
    catalogue.LoadTrackLists();
    organizer::TrackListPtr small, big, made;
    ASSERT_EQ(catalogue.LoadTrackListFile("Small", &small), 1);
    ASSERT_EQ(catalogue.LoadTrackListFile("Big", &big), 1);
    catalogue.SelectListAsCurrent(small);
    page.Pump();
    page.received.clear();

    if (c.rename) {
      ASSERT_TRUE(catalogue.RenameTrackListFile(big, "Small", true));
      made = big;
    } else {
      ASSERT_EQ(catalogue.LoadTrackListFile("Small", &made, true), 1);
    }
    EXPECT_EQ(made->FilePath(), songLists + "Small.qsl");
    EXPECT_EQ(catalogue.FindTrackListObject(small.get()), nullptr);
    organizer::TrackListPtr holder;
    ASSERT_TRUE(catalogue.FindTrackList(songLists + "Small.qsl", &holder));
    EXPECT_EQ(holder, made);
    EXPECT_FALSE(catalogue.IsTrackListCurrent()) << "the pool shows in place of the replaced list";
    std::vector<std::string> registered;
    for (const std::string& name : c.registered) registered.push_back(songLists + name);
    EXPECT_EQ(ListPaths(songLists + "MASTERTRACKS.QSI"), registered);
    page.Pump();
    ASSERT_FALSE(page.received.empty());
    EXPECT_EQ(page.received[0].message, organizer::WM_ORGANIZER_LIST_REMOVED);
    EXPECT_EQ(page.received[0].lParam, static_cast<platform::LPARAM>(small->GetSerial()));
    for (const auto& entry : std::filesystem::directory_iterator(songLists))
      EXPECT_EQ(entry.path().string().find(".tavoro-tmp-"), std::string::npos) << "nothing is left aside";
  }
}

// On a nearly full disk (a limit on the size of a written file), a change of the lists whose
// track-list file or MASTERTRACKS.QSI does not fit is refused, and it changes nothing: not a file,
// not the set, not what the next save writes, not what the next start reads.
TEST_F(CatalogueLists, AListChangeThatCannotBeWrittenChangesNothing) {
  constexpr rlim_t kRoom = 4096;
  using Change = std::function<bool(TestCatalogue&, const organizer::TrackListPtr& big, const organizer::TrackListPtr& small)>;
  struct Case {
    const char* name;
    bool longListOfLists;  // MASTERTRACKS.QSI does not fit; else only Big's tracks do not
    Change change;
  };
  const std::string dropped = MakeList(Other("Dropped.qsl"), "Dropped");
  const Case cases[] = {
      {"Big renamed over Small, Big's tracks too long", false,
       [](TestCatalogue& catalogue, auto& big, auto&) { return catalogue.RenameTrackListFile(big, "Small", true); }},
      {"Small renamed over Big", true,
       [](TestCatalogue& catalogue, auto&, auto& small) { return catalogue.RenameTrackListFile(small, "Big", true); }},
      {"Small renamed to a new name", true,
       [](TestCatalogue& catalogue, auto&, auto& small) { return catalogue.RenameTrackListFile(small, "Fresh"); }},
      {"a new list", true,
       [](TestCatalogue& catalogue, auto&, auto&) {
         organizer::TrackListPtr made;
         return catalogue.LoadTrackListFile("Four K list", &made) == 1;
       }},
      {"a new list over Small", true,
       [](TestCatalogue& catalogue, auto&, auto&) {
         organizer::TrackListPtr made;
         return catalogue.LoadTrackListFile("Small", &made, true) == 1;
       }},
      {"Small deleted", true, [](TestCatalogue& catalogue, auto&, auto& small) { return catalogue.DeleteTrackList(small); }},
      {"a list file added", true,
       [&](TestCatalogue& catalogue, auto&, auto&) { return catalogue.AddTrackListFile(dropped, false) == organizer::kAddAdded; }},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string songLists = m_folder.Path() + "case" + std::to_string(++number) + "/";
    std::filesystem::create_directories(songLists);
    std::vector<media::songlist_entry> tracks(60, Entry(m_folder.Path() + "Music/x.wav", "X", 2500));
    WriteList(songLists + "Big.qsl", tracks, "Big");
    WriteList(songLists + "Small.qsl", {tracks[0]}, "Small");
    std::vector<media::songlist_entry> lists{Entry(songLists + "Big.qsl"), Entry(songLists + "Small.qsl")};
    // Entries of lists on a share that is not mounted: kept, not loaded.
    for (int i = 0; c.longListOfLists && i < 40; ++i)
      lists.push_back(Entry(m_folder.Path() + "Share/a list kept on a share that is away " + std::to_string(i) + ".qsl"));
    WriteList(songLists + "MASTERTRACKS.QSI", lists);
    ASSERT_GT(std::filesystem::file_size(songLists + "Big.qsl"), kRoom);
    ASSERT_EQ(std::filesystem::file_size(songLists + "MASTERTRACKS.QSI") > kRoom, c.longListOfLists);

    TestCatalogue catalogue(songLists);
    catalogue.LoadTrackLists();
    organizer::TrackListPtr big, small;
    ASSERT_TRUE(catalogue.FindTrackList(songLists + "Big.qsl", &big));
    ASSERT_TRUE(catalogue.FindTrackList(songLists + "Small.qsl", &small));
    const auto describe = [](const organizer::COrganizerCatalogue& lists) {
      std::vector<std::string> described;
      for (const auto& list : lists.SnapshotTrackLists())
        described.push_back(list->GetName() + "@" + list->FilePath() + " tracks " + std::to_string(list->GetCount()));
      return described;
    };
    const std::vector<std::string> listsBefore = describe(catalogue);
    const testsupport::TreeDigest filesBefore = testsupport::DigestTree(songLists);
    std::vector<std::string> registered = ListPaths(songLists + "MASTERTRACKS.QSI");

    bool changed = true;
    testing::internal::CaptureStderr();
    {
      testsupport::FileSizeLimit nearlyFull(kRoom);
      ASSERT_TRUE(nearlyFull.IsSet());
      changed = c.change(catalogue, big, small);
    }
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(changed);
    EXPECT_EQ(testsupport::DigestTree(songLists), filesBefore);
    EXPECT_EQ(describe(catalogue), listsBefore);
    // The next save writes the lists as they were, and a restart reads them so.
    organizer::TrackListPtr later;
    ASSERT_EQ(catalogue.LoadTrackListFile("Later", &later), 1);
    registered.push_back(songLists + "Later.qsl");
    EXPECT_EQ(ListPaths(songLists + "MASTERTRACKS.QSI"), registered);
    TestCatalogue restarted(songLists);
    restarted.LoadTrackLists();
    EXPECT_EQ(describe(restarted), describe(catalogue));
  }
}

}  // namespace
