// The page's track-list commands in a real organizer window (offscreen), each followed by the
// bytes of the ".qsl" files and of MASTERTRACKS.QSI as a reader of the file layout of its own
// reads them: saves from a track tree (missing tracks kept), reserved names, renames (39 and 40
// characters, onto another list's file, onto the list's own file, a change of letter case),
// new lists, deletions, Cancel in the name dialog, a folder that cannot be written and a disk
// without room.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/frame_wnd.h"
#include "framework/list_tree_messages.h"
#include "framework/test_answers.h"
#include "framework/win_app.h"
#include "organizer/pages/organizer_pages.h"
#include "organizer/pages/track_pool_page.h"
#include "organizer/window/organizer_sheet.h"
#include "organizer/window/track_tree_ctrl.h"
#include "organizer_pages/organizer_page_fixture.h"
#include "platform/file_system.h"
#include "platform/qt_message_pump.h"
#include "support/file_size_limit.h"
#include "support/registry_sandbox.h"
#include "support/run_without_root.h"
#include "support/saved_track_list.h"
#include "support/test_data_dir.h"

using namespace framework;
using organizer::CTrackTreeCtrl;
using organizer::TrackListPtr;
using Paths = std::vector<std::string>;

namespace {

// The dialog and message answers the commands take.
constexpr char kYes[] = "6";
// kYes and kNo are the answers the yes/no boxes take in the scripts below: in the rename and
// new-list cases, kYes writes over the other file and kNo leads to the name dialog again.
constexpr char kNo[] = "7";

// Runs the track pool page's list commands against a tree control of the test's own. That tree is
// a child of the page, so each command is given a tree the test filled item by item, not one the
// page built.
class TrackListCommandsTest : public organizertest::OrganizerPageTest<CFrameWnd> {
 protected:
  // The order matters: the sheet exists before tracks join its pool, and the page is shown before
  // it is fetched and cast. The tree is created only after the page has settled. The early return
  // keeps a failed base set-up from reaching MakeSheet.
  void SetUp() override {
    OrganizerPageTest::SetUp();
    if (HasFatalFailure()) return;
    MakeSheet();
    // Alpha, Beta and Gamma join the pool here. Track() must build these same paths, because
    // AddTrackItem finds each track in the pool by that path.
    for (const char* name : {"Alpha", "Beta", "Gamma"}) ASSERT_TRUE(m_sheet->AddTrackFile(Wav(std::string(name) + ".wav")));
    ASSERT_TRUE(m_sheet->ShowPage(kTrackPoolPage, &m_player));
    m_page = dynamic_cast<organizer::CTrackPoolPage*>(m_sheet->GetPage(kTrackPoolPage));
    ASSERT_NE(m_page, nullptr);
    // The page's load thread must have ended, and its posted messages must have been handled,
    // before the tree is made and any command runs.
    ASSERT_TRUE(SettleCommandsPage());
    // The id 4711 only has to be unique among the page's children. TVS_EDITLABELS matches the
    // label-editing tree the Track Lists page uses.
    ASSERT_TRUE(m_tree.Create("", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_EDITLABELS, CRect{0, 0, 200, 200}, m_page, 4711));
  }
  void TearDown() override {
    // The SongList folder is made writable again first. Two tests set it to 0555, and a test that
    // stops between its two chmod calls would otherwise leave it read-only for the base teardown.
    chmod(SongLists().c_str(), 0755);
    m_tree.DestroyWindow();
    OrganizerPageTest::TearDown();
  }

  // The page's load thread has ended and the messages the commands posted are handled.
  bool SettleCommandsPage() {
    // Both conditions must hold at once: no load running and a busy count of zero. A load that has
    // ended can still leave posted messages behind.
    return organizertest::PumpPagesUntil([this] { return !m_page->IsLoading() && m_sheet->GetBusyCount() == 0; });
  }
  std::string Track(const char* name) const { return m_folder.Path() + name + ".wav"; }
  // For example, "Mix" becomes SongLists() + "Mix.qsl". SongLists() already ends in a separator,
  // as its use with "MASTERTRACKS.QSI" shows.
  std::string ListFile(const std::string& name) const { return SongLists() + name + ".qsl"; }
  // A track list of the tracks, saved and registered as a new list is.
  TrackListPtr MakeList(const std::string& name, const Paths& tracks) {
    // LoadTrackListFile returning 1 is what a new, registered list gives. An EXPECT is used rather
    // than an ASSERT because this helper returns a value, so callers check for nullptr themselves.
    TrackListPtr list;
    EXPECT_EQ(m_sheet->LoadTrackListFile(name, &list), 1) << name;
    if (!list) return nullptr;
    // Each path is inserted at the current count, so the list keeps the order of tracks as given.
    for (const std::string& track : tracks) list->InsertPath(list->GetCount(), track);
    EXPECT_TRUE(list->SaveFile());
    return list;
  }
  // The list and its tracks in the tree, as the Track Lists page shows them.
  HTREEITEM ShowList(const TrackListPtr& list) { return m_sheet->AddTrackListToTree(&m_tree, list, 0); }
  void AddTrackItem(HTREEITEM listItem, const std::string& path) {
    // An ASSERT here ends only this helper and not the test. The message names the path whose pool
    // record was not found.
    ASSERT_NE(m_sheet->InsertTrackTreeItem(&m_tree, listItem, m_sheet->FindPoolTrack(path), 0), nullptr) << path;
  }
  // MASTERTRACKS.QSI is read with the same reader as a list file. Its paths are the list files the
  // organizer has registered.
  Paths Registered() const { return testsupport::ReadSavedTrackList(SongLists() + "MASTERTRACKS.QSI").paths; }
  static Paths InMemory(const TrackListPtr& list) {
    Paths paths;
    // These are the entries in the list's order as the organizer holds it in memory, to compare
    // with what the file holds.
    for (int i = 0; i < list->GetCount(); ++i) paths.push_back(list->EntryPath(i));
    return paths;
  }
  // Runs a command with its questions' lines on standard error.
  std::string Said(const std::function<void()>& command) {
    // An answered question leaves a line starting "answer " and its key on standard error. The
    // tests search that text to learn which questions were asked.
    testing::internal::CaptureStderr();
    command();
    return testing::internal::GetCapturedStderr();
  }

  // This is the page that runs the commands. It is set once in SetUp and is owned by the sheet.
  organizer::CTrackPoolPage* m_page = nullptr;
  // This is the tree the commands read and change. TearDown destroys it before the base fixture
  // takes the sheet down.
  CTrackTreeCtrl m_tree;
};

TEST_F(TrackListCommandsTest, ASaveFromTheTreeWritesItsOrderAndKeepsAMissingTrackByItsPath) {
  const TrackListPtr mix = MakeList("Mix", {Track("Alpha"), Track("Beta")});
  const HTREEITEM item = ShowList(mix);
  ASSERT_NE(item, nullptr);
  // The user moved Beta first, added Gamma, and a track whose file is gone is still shown.
  m_tree.DeleteChildren(item);
  AddTrackItem(item, Track("Beta"));
  // The folder "gone" is never created, so this item carries a path with no pool record behind it.
  const std::string lost = m_folder.Path() + "gone/Lost.wav";
  ASSERT_NE(m_sheet->InsertMissingTreeItem(&m_tree, item, lost), nullptr);
  AddTrackItem(item, Track("Alpha"));
  AddTrackItem(item, Track("Gamma"));

  // With an empty script, any question would show on standard error with no answer to take. The
  // check below expects none.
  Answer("");
  const std::string said = Said([&] { m_page->UpdateTrackListFromTree(&m_tree, mix.get(), item); });
  EXPECT_EQ(said.find("answer "), std::string::npos) << "an ordinary save asks nothing: " << said;
  const testsupport::SavedTrackList saved = testsupport::ReadSavedTrackList(ListFile("Mix"));
  ASSERT_TRUE(saved.readable);
  EXPECT_EQ(saved.name, "Mix");
  EXPECT_EQ(saved.paths, (Paths{Track("Beta"), lost, Track("Alpha"), Track("Gamma")}));
  // The list in memory must match the file entry for entry, not only the bytes on disk.
  EXPECT_EQ(InMemory(mix), saved.paths);
  EXPECT_EQ(Registered(), (Paths{ListFile("Mix")}));
  EXPECT_EQ(m_tree.GetItemText(item), "Mix");

  // A track removed from the list in the tree: nothing is asked, the list is saved without it.
  HTREEITEM second = m_tree.GetNextSiblingItem(m_tree.GetChildItem(item));
  ASSERT_TRUE(m_tree.SelectItem(second));
  const std::string removeSaid = Said([&] { EXPECT_EQ(m_page->DeleteTrackList(&m_tree), item); });
  EXPECT_EQ(removeSaid.find("answer "), std::string::npos) << removeSaid;
  EXPECT_EQ(testsupport::ReadSavedTrackList(ListFile("Mix")).paths, (Paths{Track("Beta"), Track("Alpha"), Track("Gamma")}));
  EXPECT_EQ(InMemory(mix), (Paths{Track("Beta"), Track("Alpha"), Track("Gamma")}));
}

TEST_F(TrackListCommandsTest, AReservedNameIsReplacedBeforeTheSaveAndItsFileGoesOnlyAfter) {
  // Each case gives the list a reserved name and then saves it from the tree. The answers script
  // first supplies the new name the dialog asks for.
  struct Case {
    const char* name;
    const char* listName;
    std::string answers;
    const char* savedAs;  // null: cancelled, nothing changes
    bool toldInvalid;
  };
  const Case cases[] = {
      {"a new name", "Untitled 1", "type:463 1111 Fresh\ndlg:463 1\n", "Fresh", false},
      {"reserved in another letter case, then a new name", "New Untitled",
       "type:463 1111 untitled 1\ndlg:463 1\nbox:1379 1\ntype:463 1111 Fresh\ndlg:463 1\n", "Fresh", true},
      {"cancelled in the name dialog", "Untitled 1", "dlg:463 2\n", nullptr, false},
  };
  // Each case starts with no registered lists, without the reserved or the "Fresh" file, and with
  // an empty tree, so no case sees another's state.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const TrackListPtr& list : m_sheet->SnapshotTrackLists()) m_sheet->DeleteTrackList(list);
    std::filesystem::remove(ListFile(c.listName));
    std::filesystem::remove(ListFile("Fresh"));
    m_tree.DeleteAllItems();
    // The file is saved holding only Alpha. The tree then gains Gamma, so a save writes Alpha,
    // Gamma and a cancel keeps Alpha alone.
    const TrackListPtr reserved = MakeList(c.listName, {Track("Alpha")});
    ASSERT_NE(reserved, nullptr);
    const HTREEITEM item = ShowList(reserved);
    AddTrackItem(item, Track("Gamma"));

    Answer(c.answers);
    const std::string said = Said([&] { m_page->UpdateTrackListFromTree(&m_tree, reserved.get(), item); });
    // Only the second case expects the box with key 1379. There the name typed differs from
    // "Untitled 1" only in letter case, and it is still refused before "Fresh" is accepted.
    EXPECT_EQ(said.find("answer box:1379 ") != std::string::npos, c.toldInvalid) << said;
    if (c.savedAs) {
      const testsupport::SavedTrackList saved = testsupport::ReadSavedTrackList(ListFile(c.savedAs));
      EXPECT_EQ(saved.name, c.savedAs);
      EXPECT_EQ(saved.paths, (Paths{Track("Alpha"), Track("Gamma")}));
      EXPECT_FALSE(platform::FileExists(ListFile(c.listName))) << "the reserved name's file goes after the save";
      EXPECT_EQ(Registered(), (Paths{ListFile(c.savedAs)}));
      EXPECT_EQ(reserved->GetName(), c.savedAs);
      EXPECT_EQ(m_tree.GetItemText(item), c.savedAs) << "the list item shows the name the user gave";
    } else {
      // Cancel loses nothing: the file, the list of lists and the list as the organizer holds it.
      const testsupport::SavedTrackList kept = testsupport::ReadSavedTrackList(ListFile(c.listName));
      EXPECT_EQ(kept.name, c.listName);
      EXPECT_EQ(kept.paths, (Paths{Track("Alpha")}));
      EXPECT_EQ(Registered(), (Paths{ListFile(c.listName)}));
      EXPECT_EQ(InMemory(reserved), (Paths{Track("Alpha")}));
      EXPECT_EQ(m_tree.GetItemText(item), c.listName);
    }
  }
}

TEST_F(TrackListCommandsTest, RenamesCheckTheLengthAndMoveTheFileThroughTheListOfLists) {
  const std::string name39(39, 'n');
  const std::string name40(40, 'n');
  // A name holds 39 bytes of the code page: in UTF-8, 19 Greek letters and not 20.
  std::string greek19, greek20;
  // Each U+03A9 is two bytes of UTF-8. Nineteen letters make 38 bytes, which fit in 39; twenty
  // make 40, which do not, so the 20-letter case is refused like the 40-character one.
  for (int i = 0; i < 19; ++i) greek19 += "\u03A9";
  greek20 = greek19 + "\u03A9";
  struct Case {
    const char* name;
    const char* startName;
    std::string newName;
    int result;
    const char* told;        // the message box key shown, or null
    std::string nameAfter;   // the list's name afterwards
    std::string fileAfter;   // the file that holds it afterwards, without ".qsl"
  };
  // In the last case the list starts as "Mix_" and is renamed "Mix?". The file expected afterwards
  // is still Mix_.qsl, while the header takes the name as typed.
  const Case cases[] = {
      {"39 characters", "Mix", name39, 1, nullptr, name39, name39},
      {"40 characters", "Mix", name40, 0, "box:1104", "Mix", "Mix"},
      {"19 Greek letters", "Mix", greek19, 1, nullptr, greek19, greek19},
      {"20 Greek letters", "Mix", greek20, 0, "box:1104", "Mix", "Mix"},
      {"blank", "Mix", "", 0, "box:1106", "Mix", "Mix"},
      {"the same name", "Mix", "Mix", 1, nullptr, "Mix", "Mix"},
      {"a change of letter case", "Mix", "MIX", 1, nullptr, "MIX", "MIX"},
      {"a reserved name (a rename does not test it)", "Mix", "Untitled 1", 1, nullptr, "Untitled 1", "Untitled 1"},
      {"a name that maps to the list's own file", "Mix_", "Mix?", 1, nullptr, "Mix?", "Mix_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing every .qsl makes the count at the end count only this case's file.
    for (const TrackListPtr& list : m_sheet->SnapshotTrackLists()) m_sheet->DeleteTrackList(list);
    for (const auto& entry : std::filesystem::directory_iterator(SongLists()))
      if (entry.path().extension() == ".qsl") std::filesystem::remove(entry.path());
    const TrackListPtr mix = MakeList(c.startName, {Track("Beta"), Track("Alpha")});
    ASSERT_NE(mix, nullptr);

    // For example, "box:1104" becomes the script "box:1104 1\n". Cases that expect no box get an
    // empty script.
    Answer(c.told ? std::string(c.told) + " 1\n" : "");
    int result = -1;
    const std::string said = Said([&] { result = m_page->RenameTrackList(mix.get(), c.newName); });
    EXPECT_EQ(result, c.result);
    // A refused rename must show its box, and an accepted one must ask nothing at all.
    if (c.told) EXPECT_NE(said.find(std::string("answer ") + c.told + " "), std::string::npos) << said;
    else EXPECT_EQ(said.find("answer "), std::string::npos) << said;
    EXPECT_EQ(mix->GetName(), c.nameAfter);
    EXPECT_EQ(mix->FilePath(), ListFile(c.fileAfter));
    const testsupport::SavedTrackList saved = testsupport::ReadSavedTrackList(ListFile(c.fileAfter));
    EXPECT_EQ(saved.name, c.nameAfter);
    EXPECT_EQ(saved.paths, (Paths{Track("Beta"), Track("Alpha")}));
    EXPECT_EQ(Registered(), (Paths{ListFile(c.fileAfter)}));
    size_t lists = 0;
    // Exactly one .qsl must remain. Even for "MIX" the old Mix.qsl must be gone, since the two
    // names are different files on a case-sensitive disk.
    for (const auto& entry : std::filesystem::directory_iterator(SongLists())) lists += entry.path().extension() == ".qsl";
    EXPECT_EQ(lists, 1u) << "the old file goes once the new one is registered";
  }
}

// A new list's name from a long file name is cut to the room of the list's header at a whole
// letter: a Greek letter takes two bytes of UTF-8, and half of one would be a broken name.
TEST_F(TrackListCommandsTest, ALongNameIsCutAtAWholeLetter) {
  std::string greek25, greek19;
  for (int i = 0; i < 25; ++i) greek25 += "\u03A9";
  for (int i = 0; i < 19; ++i) greek19 += "\u03A9";
  const TrackListPtr list = MakeList(greek25 + ".m3u", {Track("Alpha")});
  ASSERT_NE(list, nullptr);
  // The name given was 25 Greek letters plus ".m3u". The list keeps 19 letters (38 bytes), because
  // a 20th letter would reach 40 bytes, past the 39 allowed.
  EXPECT_EQ(list->GetName(), greek19);
  EXPECT_EQ(list->FilePath(), ListFile(greek19));
  EXPECT_EQ(testsupport::ReadSavedTrackList(ListFile(greek19)).name, greek19);
  // The same cut applies directly to a name: 25 letters plus "x" give 19 letters, and 45 ASCII
  // bytes give 39.
  EXPECT_EQ(m_sheet->CutListName(greek25 + "x"), greek19);
  EXPECT_EQ(m_sheet->CutListName(std::string(45, 'a')), std::string(39, 'a'));
}

TEST_F(TrackListCommandsTest, ARenameOntoAnotherListsFileAsksWhetherToReplaceIt) {
  struct Case {
    const char* name;
    std::string answers;
    bool otherRegistered;  // "Taken" is a list of the organizer, not a stray file
    std::string expectedFile;
  };
  const Case cases[] = {
      {"Yes replaces the other list", std::string("box:3035 ") + kYes + "\n", true, "Taken"},
      {"Yes replaces a file no list holds", std::string("box:3035 ") + kYes + "\n", false, "Taken"},
      {"No asks for another name", std::string("box:3035 ") + kNo + "\ntype:463 1111 Other\ndlg:463 1\n", true, "Other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const TrackListPtr& list : m_sheet->SnapshotTrackLists()) m_sheet->DeleteTrackList(list);
    for (const auto& entry : std::filesystem::directory_iterator(SongLists()))
      if (entry.path().extension() == ".qsl") std::filesystem::remove(entry.path());
    const TrackListPtr mix = MakeList("Mix", {Track("Beta")});
    const TrackListPtr taken = MakeList("Taken", {Track("Gamma")});
    ASSERT_TRUE(mix && taken);
    // When the case calls for it, Taken is dropped from the organizer only. Its file stays on disk
    // as a stray that no list holds.
    if (!c.otherRegistered) m_sheet->DeleteTrackList(taken);

    Answer(c.answers);
    int result = -1;
    const std::string said = Said([&] { result = m_page->RenameTrackList(mix.get(), "Taken"); });
    EXPECT_EQ(result, 1);
    // Every case must ask the replace question with key 3035, whether or not Taken is still a
    // list.
    EXPECT_NE(said.find("answer box:3035 "), std::string::npos) << said;
    EXPECT_EQ(mix->GetName(), c.expectedFile);
    EXPECT_EQ(mix->FilePath(), ListFile(c.expectedFile));
    const testsupport::SavedTrackList saved = testsupport::ReadSavedTrackList(ListFile(c.expectedFile));
    EXPECT_EQ(saved.name, c.expectedFile);
    EXPECT_EQ(saved.paths, (Paths{Track("Beta")}));
    // After every case, Mix.qsl is gone: the list now lives in Taken.qsl or in Other.qsl.
    EXPECT_FALSE(platform::FileExists(ListFile("Mix")));
    if (c.expectedFile == "Taken") {
      EXPECT_EQ(m_sheet->FindTrackListObject(taken.get()), nullptr) << "the replaced list leaves the organizer";
      EXPECT_EQ(Registered(), (Paths{ListFile("Taken")})) << "its file is named once";
    } else {
      EXPECT_EQ(testsupport::ReadSavedTrackList(ListFile("Taken")).paths, (Paths{Track("Gamma")}));
      // When the user answers No, Taken keeps its own list and file. The registered paths name
      // both Other.qsl and Taken.qsl.
      EXPECT_EQ(Registered(), (Paths{ListFile("Other"), ListFile("Taken")})) << "the renamed list's entry names its new file";
      EXPECT_NE(m_sheet->FindTrackListObject(taken.get()), nullptr);
    }
  }
}

TEST_F(TrackListCommandsTest, ANewListTakesTheValidFileNameAndAsksAboutTheFileItReallyUses) {
  const TrackListPtr road = MakeList("Road", {Track("Alpha")});
  ASSERT_NE(road, nullptr);
  struct Case {
    const char* name;
    std::string answers;
    const char* created;  // the new list's name, or null for none
  };
  // The cases share state and run in order. "Rock_ Live" made by the first case is still there at
  // the end, and Road is replaced only in the last case.
  const Case cases[] = {
      {"characters a file name cannot hold", "type:463 1111 Rock: Live\ndlg:463 1\n", "Rock_ Live"},
      {"cancelled", "dlg:463 2\n", nullptr},
      {"the name of an existing list, No, then cancelled", std::string("type:463 1111 Road\ndlg:463 1\nbox:3035 ") + kNo + "\ndlg:463 2\n",
       nullptr},
      {"a name with a '.' whose first part is an existing list's, Yes",
       std::string("type:463 1111 Road.Trip\ndlg:463 1\nbox:3035 ") + kYes + "\n", "Road"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The count of lists before each case shows whether a cancelled case added anything.
    const size_t before = m_sheet->SnapshotTrackLists().size();
    Answer(c.answers);
    const std::string said = Said([&] { m_page->NewTrackList(); });
    // Cancelled cases leave the count unchanged and Road's file still holding Alpha.
    if (!c.created) {
      EXPECT_EQ(m_sheet->SnapshotTrackLists().size(), before);
      EXPECT_EQ(testsupport::ReadSavedTrackList(ListFile("Road")).paths, (Paths{Track("Alpha")}));
      continue;
    }
    const testsupport::SavedTrackList saved = testsupport::ReadSavedTrackList(ListFile(c.created));
    EXPECT_TRUE(saved.readable);
    EXPECT_EQ(saved.name, c.created);
    EXPECT_TRUE(saved.paths.empty());
    TrackListPtr made;
    ASSERT_TRUE(m_sheet->FindTrackList(ListFile(c.created), &made));
    EXPECT_EQ(made->GetName(), c.created);
    // "Road.Trip" is expected to make a list named "Road" in Road.qsl. The question asked is the
    // replace question with key 3035, and Yes drops the old Road list.
    if (std::string(c.created) == "Road") {
      EXPECT_NE(said.find("answer box:3035 "), std::string::npos) << "the question concerns Road.qsl: " << said;
      EXPECT_EQ(m_sheet->FindTrackListObject(road.get()), nullptr) << "the replaced list leaves the organizer";
    }
  }
  // Sorting makes the check independent of registration order. Road appears once even though its
  // list was replaced.
  Paths expected{ListFile("Road"), ListFile("Rock_ Live")};
  Paths registered = Registered();
  std::sort(registered.begin(), registered.end());
  EXPECT_EQ(registered, expected) << "each file is named once";
}

TEST_F(TrackListCommandsTest, DeletingAListAsksAndThenRemovesItsFileAndEntry) {
  const TrackListPtr mix = MakeList("Mix", {Track("Alpha")});
  const TrackListPtr keep = MakeList("Keep", {Track("Beta")});
  const HTREEITEM mixItem = ShowList(mix);
  const HTREEITEM keepItem = ShowList(keep);
  ASSERT_TRUE(mixItem && keepItem);

  // No keeps the list; Yes with "Don't ask me this again" ticked deletes it.
  for (const char* answer : {"2", "1213 1"}) {
    SCOPED_TRACE(answer);
    ASSERT_TRUE(m_tree.SelectItem(mixItem));
    Answer(std::string("dlg:581 ") + answer + "\n");
    const std::string said = Said([&] { m_page->DeleteTrackList(&m_tree); });
    EXPECT_NE(said.find("answer dlg:581 "), std::string::npos) << said;
    EXPECT_EQ(platform::FileExists(ListFile("Mix")), answer[0] == '2');
  }
  EXPECT_EQ(m_sheet->FindTrackListObject(mix.get()), nullptr);
  EXPECT_EQ(Registered(), (Paths{ListFile("Keep")}));
  // After the deletion, Keep's item is the tree's only root.
  EXPECT_EQ(m_tree.GetRootItem(), keepItem);
  EXPECT_EQ(m_tree.GetNextSiblingItem(keepItem), nullptr);
  EXPECT_EQ(testsupport::ReadSavedTrackList(ListFile("Keep")).paths, (Paths{Track("Beta")}));

  // The answer is remembered under "TrkListDelAsk": the next list goes without a question.
  EXPECT_EQ(m_app.GetProfileInt("Settings", "TrkListDelAsk", 0), 1);
  ASSERT_TRUE(m_tree.SelectItem(keepItem));
  Answer("");
  // With the question no longer asked, the last list goes straight away. Since no item is left in
  // the tree, the command returns null.
  const std::string said = Said([&] { EXPECT_EQ(m_page->DeleteTrackList(&m_tree), nullptr); });
  EXPECT_EQ(said.find("answer "), std::string::npos) << said;
  EXPECT_FALSE(platform::FileExists(ListFile("Keep")));
  EXPECT_EQ(Registered(), Paths{});
  EXPECT_EQ(m_tree.GetRootItem(), nullptr);
}

TEST_F(TrackListCommandsTest, ASaveOrRenameThatCannotBeWrittenSaysSoAndChangesNothing) {
  const TrackListPtr mix = MakeList("Mix", {Track("Alpha")});
  const HTREEITEM item = ShowList(mix);
  AddTrackItem(item, Track("Beta"));
  // The bytes of the list file and of MASTERTRACKS.QSI are taken before the change, so the test
  // can prove that neither file was touched.
  const std::string fileBefore = testsupport::ReadImportFile(ListFile("Mix"));
  const std::string listsBefore = testsupport::ReadImportFile(SongLists() + "MASTERTRACKS.QSI");
  // The script holds two answers for two failure boxes: one for the save and one for the rename.
  Answer("box:0 1\nbox:0 1\n");
  // Another user may enter the test's folders, but cannot write in the SongList folder.
  ASSERT_EQ(chmod(m_folder.Path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(SongLists().c_str(), 0555), 0);
  testing::internal::CaptureStderr();
  // Root would write despite mode 0555, so the commands run as another user. The returned text is
  // all the test sees of the list in that run.
  const std::string seen = testsupport::RunWithoutRoot([&] {
    m_page->UpdateTrackListFromTree(&m_tree, mix.get(), item);
    // The text has the form "count result name path". For example, "1 0 Mix .../Mix.qsl" means
    // Beta from the tree was not kept in memory and the rename returned 0.
    std::string text = std::to_string(mix->GetCount());
    text += " " + std::to_string(m_page->RenameTrackList(mix.get(), "Moved"));
    return text + " " + mix->GetName() + " " + mix->FilePath();
  });
  const std::string said = testing::internal::GetCapturedStderr();
  // The folder is made writable again before the checks, so a failed expectation cannot leave it
  // read-only.
  chmod(SongLists().c_str(), 0755);
  EXPECT_EQ(seen, "1 0 Mix " + ListFile("Mix")) << "the list in memory keeps its one track, its name and its file";
  size_t told = 0;
  // Each search starts one past the previous match, so each "answer box:0 " is counted once.
  for (size_t at = said.find("answer box:0 "); at != std::string::npos; at = said.find("answer box:0 ", at + 1)) ++told;
  EXPECT_EQ(told, 2u) << "the save and the rename each say that nothing was written: " << said;
  EXPECT_EQ(testsupport::ReadImportFile(ListFile("Mix")), fileBefore);
  EXPECT_EQ(testsupport::ReadImportFile(SongLists() + "MASTERTRACKS.QSI"), listsBefore);
  EXPECT_FALSE(platform::FileExists(ListFile("Moved")));
}

// Room for 4 KB on the disk (a limit on the size of a written file), where neither Big's tracks
// nor MASTERTRACKS.QSI fit, or a SongList folder that cannot be written: a rename over another
// list, a new list and a deletion each say that they failed, and every list, its file, its item
// and MASTERTRACKS.QSI stay as they were.
TEST_F(TrackListCommandsTest, AListCommandThatCannotBeWrittenSaysSoAndLosesNoList) {
  // 4096 bytes is the largest file the limit lets a command write. The two checks below prove that
  // both Big.qsl and MASTERTRACKS.QSI exceed it.
  constexpr rlim_t kRoom = 4096;
  // Forty copies of Alpha's path make Big's file larger than kRoom.
  const TrackListPtr big = MakeList("Big", Paths(40, Track("Alpha")));
  const TrackListPtr small = MakeList("Small", {Track("Beta")});
  ASSERT_TRUE(big && small);
  // Sixty lists with long names lengthen MASTERTRACKS.QSI past kRoom, so rewriting it fails under
  // the limit.
  for (int i = 0; i < 60; ++i) ASSERT_NE(MakeList("List " + std::to_string(i) + " that lengthens the lists file", {}), nullptr);
  ASSERT_GT(std::filesystem::file_size(ListFile("Big")), kRoom);
  ASSERT_GT(std::filesystem::file_size(SongLists() + "MASTERTRACKS.QSI"), kRoom);
  const HTREEITEM smallItem = ShowList(small);
  ASSERT_NE(smallItem, nullptr);
  // These snapshots are compared after every case. Each case must leave the files, the registered
  // paths and the number of lists exactly as they were.
  const std::string bigBefore = testsupport::ReadImportFile(ListFile("Big"));
  const std::string smallBefore = testsupport::ReadImportFile(ListFile("Small"));
  const Paths registeredBefore = Registered();
  const size_t listsBefore = m_sheet->SnapshotTrackLists().size();

  struct Case {
    const char* name;
    bool readOnlyFolder;  // else the disk has room for 4 KB
    std::string answers;
    std::function<void()> command;
  };
  const Case cases[] = {
      {"Big renamed over Small, Yes", false, std::string("box:3035 ") + kYes + "\nbox:0 1\n",
       [&] { EXPECT_EQ(m_page->RenameTrackList(big.get(), "Small"), 0); }},
      {"a new list", false, "type:463 1111 Four K list\ndlg:463 1\nbox:0 1\n", [&] { m_page->NewTrackList(); }},
      {"Small deleted", false, "dlg:581 1\nbox:0 1\n",
       [&] {
         ASSERT_TRUE(m_tree.SelectItem(smallItem));
         EXPECT_EQ(m_page->DeleteTrackList(&m_tree), smallItem);
       }},
      {"Small deleted from a folder that cannot be written", true, "dlg:581 1\nbox:0 1\n",
       [&] {
         ASSERT_TRUE(m_tree.SelectItem(smallItem));
         EXPECT_EQ(m_page->DeleteTrackList(&m_tree), smallItem);
       }},
  };
  // The cases share one sheet and run in order. Each one passes only if it left everything
  // unchanged for the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answer(c.answers);
    std::string said;
    if (c.readOnlyFolder) {
      // Another user may enter the test's folders, but cannot write in the SongList folder.
      ASSERT_EQ(chmod(m_folder.Path().c_str(), 0755), 0);
      ASSERT_EQ(chmod(SongLists().c_str(), 0555), 0);
      testing::internal::CaptureStderr();
      const std::string seen = testsupport::RunWithoutRoot([&] {
        c.command();
        // The text "held shown" means Small is still a list of the organizer and its item is still
        // the tree's root.
        std::string text = m_sheet->FindTrackListObject(small.get()) ? "held" : "dropped";
        return text + (m_tree.GetRootItem() == smallItem ? " shown" : " gone");
      });
      said = testing::internal::GetCapturedStderr();
      chmod(SongLists().c_str(), 0755);
      EXPECT_EQ(seen, "held shown");
    } else {
      said = Said([&] {
        // The limit is declared inside the lambda, so it lasts only as long as the command. The
        // later settling and file reads run without it.
        testsupport::FileSizeLimit nearlyFull(kRoom);
        ASSERT_TRUE(nearlyFull.IsSet());
        c.command();
      });
      // The command may have posted messages. These are handled before the state is checked.
      ASSERT_TRUE(SettleCommandsPage());
    }
    EXPECT_NE(said.find("answer box:0 "), std::string::npos) << "the failure is told: " << said;
    EXPECT_EQ(testsupport::ReadImportFile(ListFile("Big")), bigBefore);
    EXPECT_EQ(testsupport::ReadImportFile(ListFile("Small")), smallBefore);
    EXPECT_EQ(Registered(), registeredBefore);
    // The new-list case must not leave a "Four K list" file behind after its failed registration.
    EXPECT_FALSE(platform::FileExists(ListFile("Four K list"))) << "no file is left that no list names";
    EXPECT_EQ(m_sheet->SnapshotTrackLists().size(), listsBefore);
    EXPECT_NE(m_sheet->FindTrackListObject(small.get()), nullptr);
    EXPECT_EQ(big->GetName(), "Big");
    // Small's item is still the tree's root after every case, including the deletions that failed.
    EXPECT_EQ(m_tree.GetRootItem(), smallItem);
  }
}

}  // namespace
