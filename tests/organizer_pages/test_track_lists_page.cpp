// The Track Lists page in a real organizer window (offscreen): its tree and list fills, the
// totals under the tree, play of lists and tracks, the organizer's change messages, and the
// drags the user builds lists with (rows onto a list or a track, tracks moved and copied
// between lists), driven by mouse messages at the items' rectangles and checked in the list
// files as an independent reader sees them.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/control.h"
#include "framework/cursor.h"
#include "framework/image_list.h"
#include "framework/list_tree_messages.h"
#include "framework/test_answers.h"
#include "framework/win_app.h"
#include "media/song_list.h"
#include "media/text_field.h"
#include "organizer/organizer_messages.h"
#include "organizer/pages/organizer_pages.h"
#include "organizer/pages/track_lists_page.h"
#include "organizer/window/missing_track_dlg.h"
#include "organizer/window/organizer_sheet.h"
#include "organizer/window/track_ctrl_messages.h"
#include "organizer_pages/organizer_page_fixture.h"
#include "platform/qt_message_pump.h"
#include "platform/window_messages.h"
#include "platform/window_registry.h"
#include "resources/organizer_ids.h"
#include "resources/organizer_scan_ids.h"
#include "support/registry_sandbox.h"
#include "support/saved_track_list.h"
#include "support/test_data_dir.h"

using namespace framework;
using organizer::CTrackListsPage;

namespace {

// The main window: what the page asks it to play, as "track:PATH", "list:FILE" or the paths of
// a list object.
class ListsPagePlayer : public CWnd {
 public:
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CWnd::StaticMap(), {
        MapMessage<ListsPagePlayer>(organizer::WM_PLAY_TRACK_LIST, &ListsPagePlayer::OnPlayList),
        MapMessage<ListsPagePlayer>(organizer::WM_PLAY_TRACK_RECORD, &ListsPagePlayer::OnPlayRecord)});
    return &map;
  }
  LRESULT OnPlayList(WPARAM kind, LPARAM list) {
    if (kind == 0) {
      played.push_back(std::string("list:") + reinterpret_cast<const char*>(list));
      return 0;
    }
    const auto* songs = reinterpret_cast<const media::CSongList*>(list);
    std::string paths = "tracks:";
    for (int i = 0; i < songs->GetCount(); ++i) {
      media::songlist_entry entry{};
      songs->GetEntry(i, entry);
      paths += std::string(media::FieldText(entry.path)) + ";";
    }
    played.push_back(paths);
    return 0;
  }
  LRESULT OnPlayRecord(WPARAM, LPARAM record) {
    played.push_back("track:" + std::string(media::FieldText(reinterpret_cast<const media::songlist_entry*>(record)->path)));
    return 0;
  }
  std::vector<std::string> played;
};

CPoint CentreOf(const CRect& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

class TrackListsPageTest : public organizertest::OrganizerPageTest<ListsPagePlayer> {
 protected:
  void SetUp() override {
    OrganizerPageTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* name : {"Alpha", "Beta", "Gamma", "Delta"}) m_tracks[name] = Wav(std::string(name) + ".wav");
    // Every question unanswered is cancelled: a missing track is kept as it is.
    Answer("");
  }
  // An organizer whose pool holds the four tracks, with "Mix" (Alpha, Beta) and "Rock" (Gamma)
  // and whatever further entries the lists are given, on the Track Lists page.
  void Open(const std::map<std::string, std::vector<std::string>>& extra = {}) {
    MakeSheet();
    for (const auto& [name, path] : m_tracks) ASSERT_TRUE(m_sheet->AddTrackFile(path)) << name;
    std::map<std::string, std::vector<std::string>> lists = {{"Mix", {m_tracks["Alpha"], m_tracks["Beta"]}},
                                                             {"Rock", {m_tracks["Gamma"]}}};
    for (const auto& [name, paths] : extra) lists[name].insert(lists[name].end(), paths.begin(), paths.end());
    for (const auto& [name, paths] : lists) {
      organizer::TrackListPtr list;
      ASSERT_EQ(m_sheet->LoadTrackListFile(name, &list), 1);
      for (const std::string& path : paths) list->InsertPath(list->GetCount(), path);
      ASSERT_TRUE(list->SaveFile());
      m_lists[name] = list;
    }
    ASSERT_TRUE(m_sheet->ShowPage(kTrackListsPage, &m_player));
    m_page = dynamic_cast<CTrackListsPage*>(m_sheet->GetPage(kTrackListsPage));
    ASSERT_NE(m_page, nullptr);
    ASSERT_TRUE(WaitForFills());
  }
  bool WaitForFills() {
    return organizertest::PumpPagesUntil([this] {
      return !m_page->IsTreeFilling() && !m_page->IsLoading() && m_sheet->GetBusyCount() == 0 && m_page->Tree().GetRootItem() &&
             m_page->ListView().GetItemCount() > 0;
    });
  }
  organizer::CTrackTreeCtrl& Tree() { return m_page->Tree(); }
  HTREEITEM ListItem(const std::string& name) {
    for (HTREEITEM item = Tree().GetRootItem(); item; item = Tree().GetNextSiblingItem(item))
      if (Tree().GetItemText(item) == name) return item;
    return nullptr;
  }
  HTREEITEM TrackItem(const std::string& list, const std::string& title) {
    for (HTREEITEM item = Tree().GetChildItem(ListItem(list)); item; item = Tree().GetNextSiblingItem(item))
      if (Tree().GetItemText(item) == title) return item;
    return nullptr;
  }
  std::vector<std::string> Children(const std::string& list) {
    std::vector<std::string> texts;
    for (HTREEITEM item = Tree().GetChildItem(ListItem(list)); item; item = Tree().GetNextSiblingItem(item))
      texts.push_back(Tree().GetItemText(item));
    return texts;
  }
  // The paths the list's file holds, read by the independent reader.
  std::vector<std::string> SavedPaths(const std::string& list) {
    const testsupport::SavedTrackList saved = testsupport::ReadSavedTrackList(m_lists[list]->FilePath());
    EXPECT_TRUE(saved.readable) << list;
    return saved.paths;
  }
  std::vector<std::string> Paths(const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back(m_tracks[name]);
    return paths;
  }
  int Row(const std::string& title) {
    for (int row = 0; row < m_page->ListView().GetItemCount(); ++row)
      if (m_page->ListView().GetItemText(row, 1) == title) return row;
    return -1;
  }
  // A point of a control's client area in the page's client area.
  CPoint InPage(const CWnd& control, CPoint point) {
    control.ClientToScreen(point);
    m_page->ScreenToClient(point);
    return point;
  }
  CPoint TreeItemPoint(HTREEITEM item) {
    CRect rect;
    EXPECT_TRUE(Tree().GetItemRect(item, &rect, true));
    return CentreOf(rect);
  }
  // The mouse pressed on the control at point and moved with the button held until it drags.
  void PressAndPull(CWnd& control, CPoint point) {
    control.SendMessage(platform::WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    control.SendMessage(platform::WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(point.x + 12, point.y + 3));
  }
  // Moves over the tree item (or elsewhere in the page) and releases there, with keys.
  void MoveAndRelease(CPoint inPage, WPARAM keys = 0) {
    m_page->SendMessage(platform::WM_MOUSEMOVE, MK_LBUTTON | keys, MAKELPARAM(inPage.x, inPage.y));
    m_page->SendMessage(platform::WM_LBUTTONUP, keys, MAKELPARAM(inPage.x, inPage.y));
  }
  // Drags the list view's rows (selected in that order) onto a tree item.
  void DragRows(const std::vector<std::string>& titles, HTREEITEM target, WPARAM keys = 0) {
    organizer::CTrackListCtrl& view = m_page->ListView();
    view.DeselectItem(-1);
    for (const std::string& title : titles) view.SetItemState(Row(title), LVIS_SELECTED, LVIS_SELECTED);
    CRect row;
    ASSERT_TRUE(view.GetItemRect(Row(titles.front()), &row, LVIR_LABEL));
    PressAndPull(view, CentreOf(row));
    ASSERT_TRUE(m_page->IsDragging()) << "the rows are dragged";
    MoveAndRelease(InPage(Tree(), TreeItemPoint(target)), keys);
  }
  void DragTreeItem(HTREEITEM item, HTREEITEM target, WPARAM keys = 0) {
    PressAndPull(Tree(), TreeItemPoint(item));
    ASSERT_TRUE(m_page->IsDragging()) << "the track is dragged";
    MoveAndRelease(InPage(Tree(), TreeItemPoint(target)), keys);
  }

  CTrackListsPage* m_page = nullptr;
  std::map<std::string, std::string> m_tracks;
  std::map<std::string, organizer::TrackListPtr> m_lists;
};

TEST_F(TrackListsPageTest, TheFillsShowEveryListWithItsTracksAndThePoolBesideThem) {
  const std::string gone = m_folder.Path() + "Gone.wav";
  Open({{"Rock", {gone}}});
  EXPECT_EQ(Tree().GetItemText(Tree().GetRootItem()), "Mix");
  EXPECT_EQ(Children("Mix"), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(Children("Rock"), (std::vector<std::string>{"Gamma", gone})) << "a missing track shows its path";
  EXPECT_EQ(Tree().GetItemData(TrackItem("Rock", gone)), 0) << "and holds no record";
  EXPECT_EQ(m_page->ListView().GetItemCount(), 4);
  EXPECT_EQ(m_page->ListView().GetColumnCount(), organizer::kTrackColumnCount);
  EXPECT_EQ(m_page->ListView().GetColumnWidth(1), 100) << "the page's own default widths";

  // The first list is chosen and its totals shown under the tree.
  EXPECT_EQ(Tree().GetSelectedItem(), ListItem("Mix"));
  EXPECT_EQ(m_page->GetDlgItemText(IDC_TRACK_LISTS_LIST_NAME), "Mix");
  EXPECT_EQ(m_page->GetDlgItemText(IDC_TRACK_LISTS_TRACK_COUNT), "2");
  EXPECT_EQ(m_page->GetDlgItemText(IDC_TRACK_LISTS_TOTAL_TIME), "00:00") << "two tracks of 0.4 s";
  EXPECT_EQ(m_page->GetDlgItemText(IDC_TRACK_LISTS_DELETE), "&Delete");

  // A track chosen: its details, "Remove" on the button, its list's totals.
  m_page->ShowTreeSelection(TrackItem("Rock", "Gamma"));
  EXPECT_EQ(m_page->GetDlgItemText(IDC_TRACK_LISTS_DELETE), "Re&move");
  EXPECT_EQ(m_page->GetDlgItemText(IDC_TRACK_LISTS_LIST_NAME), "Rock");
  EXPECT_EQ(m_page->GetDlgItemText(IDC_TRACK_LISTS_TRACK_COUNT), "2");
  EXPECT_EQ(m_page->GetDlgItemText(IDC_TRACK_LISTS_TITLE).rfind("Gamma", 0), 0u);
  m_page->ShowTreeSelection(TrackItem("Rock", gone));
  EXPECT_EQ(m_page->GetDlgItemText(IDC_TRACK_LISTS_TITLE), "Invalid or Missing Track");
  m_page->ShowListTotals(nullptr);
  EXPECT_EQ(m_page->GetDlgItemText(IDC_TRACK_LISTS_LIST_NAME), "");
  EXPECT_EQ(m_page->GetDlgItemText(IDC_TRACK_LISTS_TRACK_COUNT), "");
}

// A track that joins the pool while a removal is taken in at the same save (the removal makes the
// views again, with the new track, before the news of the addition arrives) shows once.
TEST_F(TrackListsPageTest, ATrackThatJoinsAsARemovalIsTakenInShowsOnce) {
  Open();
  const std::string epsilon = Wav("Epsilon.wav");
  ASSERT_TRUE(m_sheet->AddTrackFile(epsilon));
  ASSERT_EQ(m_sheet->RemovePoolTrack(m_sheet->FindPoolTrack(m_tracks["Delta"])), 1);
  platform::PumpWaitingMessages();
  std::vector<std::string> titles;
  for (int row = 0; row < m_page->ListView().GetItemCount(); ++row) titles.push_back(m_page->ListView().GetItemText(row, 1));
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{"Alpha", "Beta", "Epsilon", "Gamma"}));
}

TEST_F(TrackListsPageTest, PlayTakesATrackOrAListFromTheTreeAndRowsFromTheListView) {
  Open();
  Tree().SelectItem(TrackItem("Mix", "Beta"));
  m_page->SendMessage(platform::WM_COMMAND, organizer::kListsCommandPlayTreeItem, 0);
  Tree().SelectItem(ListItem("Rock"));
  m_page->SendMessage(platform::WM_COMMAND, organizer::kListsCommandPlayTreeItem, 0);
  // Enter in the list view plays its current row; several rows play as a list of them.
  organizer::CTrackListCtrl& view = m_page->ListView();
  view.DeselectItem(-1);
  view.SelectItem(Row("Delta"));
  m_page->SendMessage(platform::WM_COMMAND, organizer::kListsCommandPlayRow, 0);
  view.SetItemState(Row("Alpha"), LVIS_SELECTED, LVIS_SELECTED);
  m_page->OnPlayRow();
  EXPECT_EQ(m_player.played, (std::vector<std::string>{"track:" + m_tracks["Beta"], "list:" + m_lists["Rock"]->FilePath(),
                                                       "track:" + m_tracks["Delta"],
                                                       "tracks:" + m_tracks["Alpha"] + ";" + m_tracks["Delta"] + ";"}));
}

// Rows dropped onto the tree: where they go, in selection order, and the list's file after.
TEST_F(TrackListsPageTest, RowsDroppedOnAListOrATrackJoinItInOrderAndTheListIsSaved) {
  const struct {
    const char* name;
    bool expand;
    const char* target;  // a track of Mix, or Mix itself
    std::vector<std::string> expected;
  } cases[] = {
      {"onto an expanded list: first", true, nullptr, {"Delta", "Gamma", "Alpha", "Beta"}},
      {"onto a collapsed list: last", false, nullptr, {"Alpha", "Beta", "Delta", "Gamma"}},
      {"onto a track: after it", true, "Alpha", {"Alpha", "Delta", "Gamma", "Beta"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    Tree().Expand(ListItem("Mix"), c.expand ? TVE_EXPAND : TVE_COLLAPSE);
    DragRows({"Delta", "Gamma"}, c.target ? TrackItem("Mix", c.target) : ListItem("Mix"));
    EXPECT_FALSE(m_page->IsDragging());
    EXPECT_EQ(Children("Mix"), c.expected);
    EXPECT_EQ(SavedPaths("Mix"), Paths(c.expected));
    EXPECT_EQ(SavedPaths("Rock"), Paths({"Gamma"})) << "the other list is untouched";
    EXPECT_EQ(m_page->GetDlgItemText(IDC_TRACK_LISTS_TRACK_COUNT), "4") << "the totals of the list that took them";
    m_sheet->DestroyWindow();
    m_sheet.reset();
    std::filesystem::remove_all(SongLists());
    std::filesystem::create_directories(SongLists());
  }
}

TEST_F(TrackListsPageTest, RowsDroppedOutsideTheTreeOrOnNoItemChangeNothing) {
  Open();
  const std::string before = testsupport::ReadImportFile(m_lists["Mix"]->FilePath());
  organizer::CTrackListCtrl& view = m_page->ListView();
  view.DeselectItem(-1);
  view.SetItemState(Row("Delta"), LVIS_SELECTED, LVIS_SELECTED);
  CRect row;
  ASSERT_TRUE(view.GetItemRect(Row("Delta"), &row, LVIR_LABEL));
  PressAndPull(view, CentreOf(row));
  ASSERT_TRUE(m_page->IsDragging());
  // Over the list view the cursor says no; the release there drops nothing.
  MoveAndRelease(InPage(view, CentreOf(row)));
  EXPECT_FALSE(m_page->IsDragging());
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  EXPECT_EQ(Children("Mix"), (std::vector<std::string>{"Alpha", "Beta"}));

  // Inside the tree but below every item, with no target found on the way.
  PressAndPull(view, CentreOf(row));
  CRect client;
  Tree().GetClientRect(client);
  MoveAndRelease(InPage(Tree(), {client.right - 5, client.bottom - 5}));
  EXPECT_EQ(Children("Mix"), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(Children("Rock"), (std::vector<std::string>{"Gamma"}));
  EXPECT_EQ(testsupport::ReadImportFile(m_lists["Mix"]->FilePath()), before);

  // Escape (the capture taken away) in the middle of a drag drops nothing either.
  PressAndPull(view, CentreOf(row));
  ASSERT_TRUE(m_page->IsDragging());
  ReleaseCapture();
  EXPECT_FALSE(m_page->IsDragging());
  EXPECT_FALSE(CImageList::GetDragState().dragging);
}

TEST_F(TrackListsPageTest, ATrackMovedSavesBothListsAndOneCopiedWithCtrlSavesOnlyTheTarget) {
  const std::string gone = m_folder.Path() + "Gone.wav";
  Open({{"Rock", {gone}}});
  Tree().Expand(ListItem("Mix"), TVE_COLLAPSE);
  Tree().Expand(ListItem("Rock"), TVE_EXPAND);
  // Move: Gamma leaves Rock for the end of the collapsed Mix.
  DragTreeItem(TrackItem("Rock", "Gamma"), ListItem("Mix"));
  EXPECT_EQ(Children("Mix"), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  EXPECT_EQ(SavedPaths("Mix"), Paths({"Alpha", "Beta", "Gamma"}));
  EXPECT_EQ(Children("Rock"), (std::vector<std::string>{gone}));
  EXPECT_EQ(SavedPaths("Rock"), (std::vector<std::string>{gone})) << "the missing track is kept by its path";
  // The totals shown are the receiver's, which the user dropped on.
  EXPECT_EQ(m_page->GetDlgItemText(IDC_TRACK_LISTS_LIST_NAME), "Mix");
  EXPECT_EQ(m_page->GetDlgItemText(IDC_TRACK_LISTS_TRACK_COUNT), "3");

  // Copy: Ctrl at the release; Mix's Alpha copied after Rock's missing track. Mix's file stays.
  const std::string mixBytes = testsupport::ReadImportFile(m_lists["Mix"]->FilePath());
  Tree().Expand(ListItem("Mix"), TVE_EXPAND);
  DragTreeItem(TrackItem("Mix", "Alpha"), TrackItem("Rock", gone), MK_CONTROL);
  EXPECT_EQ(Children("Rock"), (std::vector<std::string>{gone, "Alpha"}));
  EXPECT_EQ(SavedPaths("Rock"), (std::vector<std::string>{gone, m_tracks["Alpha"]}));
  EXPECT_EQ(Children("Mix"), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  EXPECT_EQ(testsupport::ReadImportFile(m_lists["Mix"]->FilePath()), mixBytes);

  // A missing track moved keeps its whole path as its text, within its list too.
  DragTreeItem(TrackItem("Rock", gone), TrackItem("Rock", "Alpha"));
  EXPECT_EQ(Children("Rock"), (std::vector<std::string>{"Alpha", gone}));
  EXPECT_EQ(SavedPaths("Rock"), (std::vector<std::string>{m_tracks["Alpha"], gone}));
}

// A move whose receiving list cannot be written (told to the user) leaves the track where it was:
// its own list is not saved without it, and both lists show what their files hold.
TEST_F(TrackListsPageTest, ATrackMovedToAListThatCannotBeSavedStaysInItsOwnList) {
  Open();
  const std::string rockBytes = testsupport::ReadImportFile(m_lists["Rock"]->FilePath());
  // A folder (not empty) where Mix's file was: the new file cannot take its place.
  const std::string mixFile = m_lists["Mix"]->FilePath();
  std::filesystem::remove(mixFile);
  std::filesystem::create_directories(mixFile + "/held");
  Tree().Expand(ListItem("Mix"), TVE_EXPAND);
  Tree().Expand(ListItem("Rock"), TVE_EXPAND);
  DragTreeItem(TrackItem("Rock", "Gamma"), ListItem("Mix"));
  EXPECT_EQ(testsupport::ReadImportFile(m_lists["Rock"]->FilePath()), rockBytes) << "Gamma is still in Rock's file";
  EXPECT_EQ(Children("Rock"), (std::vector<std::string>{"Gamma"}));
  EXPECT_EQ(Children("Mix"), (std::vector<std::string>{"Alpha", "Beta"}));
  // The same within a list: the order shown is the file's.
  DragTreeItem(TrackItem("Mix", "Beta"), TrackItem("Mix", "Alpha"));
  EXPECT_EQ(Children("Mix"), (std::vector<std::string>{"Alpha", "Beta"}));
}

TEST_F(TrackListsPageTest, ATrackDroppedOnItselfOrAListDraggedChangesNothing) {
  Open();
  const std::string mixBytes = testsupport::ReadImportFile(m_lists["Mix"]->FilePath());
  Tree().Expand(ListItem("Mix"), TVE_EXPAND);
  DragTreeItem(TrackItem("Mix", "Beta"), TrackItem("Mix", "Beta"));
  EXPECT_EQ(Children("Mix"), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(testsupport::ReadImportFile(m_lists["Mix"]->FilePath()), mixBytes);

  // A track list is not dragged at all.
  PressAndPull(Tree(), TreeItemPoint(ListItem("Rock")));
  EXPECT_FALSE(m_page->IsDragging());
  EXPECT_EQ(Tree().m_bTreeDrag, 0);
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(TrackListsPageTest, TheOrganizersMessagesKeepTheTreeInStep) {
  Open();
  // A list added elsewhere joins the tree, chosen.
  organizer::TrackListPtr jazz;
  ASSERT_EQ(m_sheet->LoadTrackListFile("Jazz", &jazz), 1);
  jazz->InsertPath(0, m_tracks["Delta"]);
  ASSERT_TRUE(jazz->SaveFile());
  m_sheet->NotifyListAdded(jazz);
  ASSERT_TRUE(organizertest::PumpPagesUntil([this] { return ListItem("Jazz") != nullptr; }));
  EXPECT_EQ(Children("Jazz"), (std::vector<std::string>{"Delta"}));
  EXPECT_EQ(Tree().GetSelectedItem(), ListItem("Jazz"));
  EXPECT_EQ(m_page->GetDlgItemText(IDC_TRACK_LISTS_LIST_NAME), "Jazz");

  // A list changed on another page is shown anew; on this page the tree is already right.
  jazz->InsertPath(1, m_tracks["Alpha"]);
  m_page->SendMessage(organizer::WM_ORGANIZER_LIST_CHANGED, kTrackListsPage, static_cast<LPARAM>(jazz->GetSerial()));
  EXPECT_EQ(Children("Jazz"), (std::vector<std::string>{"Delta"}));
  Tree().SelectItem(TrackItem("Jazz", "Delta"));
  m_page->SendMessage(organizer::WM_ORGANIZER_LIST_CHANGED, kTrackPoolPage, static_cast<LPARAM>(jazz->GetSerial()));
  EXPECT_EQ(Children("Jazz"), (std::vector<std::string>{"Delta", "Alpha"}));
  EXPECT_EQ(Tree().GetSelectedItem(), TrackItem("Jazz", "Delta")) << "the chosen track stays chosen";

  // A list dropped by the catalogue leaves the tree; the others stay.
  const uint64_t jazzSerial = jazz->GetSerial();
  m_sheet->DeleteTrackList(jazz);
  jazz.reset();
  m_page->SendMessage(organizer::WM_ORGANIZER_LIST_REMOVED, 1, static_cast<LPARAM>(jazzSerial));
  EXPECT_EQ(ListItem("Jazz"), nullptr);
  EXPECT_NE(ListItem("Rock"), nullptr);
  EXPECT_NE(ListItem("Mix"), nullptr);

  // A track leaving the pool leaves both views before its record goes.
  const organizer::PoolRecordPtr gamma = m_sheet->FindPoolTrack(m_tracks["Gamma"]);
  ASSERT_NE(gamma, nullptr);
  m_sheet->RemovePoolTrack(gamma);
  EXPECT_EQ(Row("Gamma"), -1);
  EXPECT_EQ(m_page->ListView().GetItemCount(), 3);
  EXPECT_EQ(Children("Rock"), (std::vector<std::string>{m_tracks["Gamma"]})) << "now a missing track of its list";
}

// An import written over a list's file while this page shows it (a list "Rock" imported again
// with other tracks): the tree shows what the file now holds. A list that joins takes its
// place in the catalogue's order, by name.
TEST_F(TrackListsPageTest, AListImportedOverAnotherIsShownAsItsFileHoldsAndNewListsComeInOrder) {
  Open();
  ASSERT_EQ(m_sheet->GetActiveIndex(), kTrackListsPage);
  media::COrganizerSongList imported;
  imported.SetName("Rock");
  for (const char* name : {"Delta", "Alpha"}) imported.InsertPath(imported.GetCount(), m_tracks[name]);
  const std::string rock = m_lists["Rock"]->FilePath();
  ASSERT_EQ(imported.Save(&rock), 0);
  m_sheet->TakeInTrackListFile(rock);
  ASSERT_TRUE(organizertest::PumpPagesUntil([this] { return Children("Rock").size() == 2; })) << Children("Rock").size();
  EXPECT_EQ(Children("Rock"), (std::vector<std::string>{"Delta", "Alpha"}));

  std::vector<std::string> roots;
  auto rootNames = [&] {
    roots.clear();
    for (HTREEITEM item = Tree().GetRootItem(); item; item = Tree().GetNextSiblingItem(item)) roots.push_back(Tree().GetItemText(item));
    return roots;
  };
  for (const char* name : {"Jazz", "Ambient"}) {
    organizer::TrackListPtr list;
    ASSERT_EQ(m_sheet->LoadTrackListFile(name, &list), 1);
    m_sheet->NotifyListAdded(list);
  }
  ASSERT_TRUE(organizertest::PumpPagesUntil([&] { return rootNames().size() == 4; }));
  EXPECT_EQ(roots, (std::vector<std::string>{"Ambient", "Jazz", "Mix", "Rock"}));
}

// Answers the Missing Track question the user has before them as the user would: "Apply to
// all items" ticked, then Ignore. What the tree held at that moment is noted first.
class MissingTrackAnswerer : public CWnd {
 public:
  static constexpr UINT kAnswerNow = platform::WM_APP + 0x70;
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CWnd::StaticMap(), {MapMessage<MissingTrackAnswerer>(kAnswerNow, &MissingTrackAnswerer::OnAnswerNow)});
    return &map;
  }
  LRESULT OnAnswerNow(WPARAM, LPARAM) {
    if (noteTree) noteTree();
    auto* dialog = dynamic_cast<organizer::CMissingTrackDlg*>(platform::WindowProcedureOf(platform::FindWindowByTitle("Missing Track Error")));
    if (!dialog) return 0;
    dialog->CheckDlgButton(IDC_MISSING_APPLY_ALL, 1);
    dialog->SendMessage(platform::WM_COMMAND, MAKEWPARAM(IDC_MISSING_ABORT, BN_CLICKED), 0);
    answered = true;
    return 0;
  }
  std::function<void()> noteTree;
  bool answered = false;
};

// A scan of track lists brings the lists one by one, and another arrives while the user answers
// about a track of the first: its question waits for that answer instead of opening over it,
// and takes its "Apply to all items".
TEST_F(TrackListsPageTest, AListAddedWhileAMissingTrackQuestionIsUpIsAnsweredByItsApplyToAll) {
  Open();
  const std::string gone = m_folder.Path() + "gone/";
  std::map<std::string, organizer::TrackListPtr> added;
  for (const auto& [name, tracks] : std::map<std::string, std::vector<std::string>>{{"Jazz", {"1.wav", "2.wav"}}, {"Soul", {"3.wav"}}}) {
    ASSERT_EQ(m_sheet->LoadTrackListFile(name, &added[name]), 1);
    for (const std::string& track : tracks) added[name]->InsertPath(added[name]->GetCount(), gone + track);
    ASSERT_TRUE(added[name]->SaveFile());
  }
  // Jazz's first question is shown; the one answer left would go to a second question.
  Answer("dlg:590 show\ndlg:590 1257\n");
  MissingTrackAnswerer answerer;
  ASSERT_TRUE(answerer.Create("answerer", 0, CRect{0, 0, 10, 10}, nullptr, 0));
  bool soulShownWhileAsked = false;
  answerer.noteTree = [&] { soulShownWhileAsked = ListItem("Soul") != nullptr; };
  // Both come while Jazz's question is up: Soul's arrival first, then the user's answer.
  ASSERT_TRUE(platform::PostMessage(m_page->GetSafeHwnd(), organizer::WM_ORGANIZER_LIST_ADDED, 1, static_cast<LPARAM>(added["Soul"]->GetSerial())));
  ASSERT_TRUE(platform::PostMessage(answerer.GetSafeHwnd(), MissingTrackAnswerer::kAnswerNow, 0, 0));
  m_page->SendMessage(organizer::WM_ORGANIZER_LIST_ADDED, 1, static_cast<LPARAM>(added["Jazz"]->GetSerial()));
  EXPECT_TRUE(answerer.answered);
  EXPECT_FALSE(soulShownWhileAsked) << "Soul's question opened over Jazz's";
  ASSERT_TRUE(organizertest::PumpPagesUntil([this] { return ListItem("Soul") != nullptr; }));
  EXPECT_EQ(Children("Jazz"), (std::vector<std::string>{gone + "1.wav", gone + "2.wav"}));
  EXPECT_EQ(Children("Soul"), (std::vector<std::string>{gone + "3.wav"}));
  EXPECT_TRUE(TestAnswers::Take("dlg:590").has_value()) << "Soul's track was asked about";
  answerer.DestroyWindow();
}

TEST_F(TrackListsPageTest, AnM3uDroppedOnTheTreeIsImportedOnlyAfterYesAndAQslIsAddedAtOnce) {
  Open();
  const std::string m3u = m_folder.Path() + "Party.m3u";
  std::ofstream(m3u) << m_tracks["Alpha"] << "\n";
  // No: nothing is imported.
  Answer("box:0 7\n");
  EXPECT_EQ(m_page->SendMessage(organizer::WM_ORGANIZER_DROP_LIST, 0, reinterpret_cast<LPARAM>(m3u.c_str())), 0);
  EXPECT_FALSE(TestAnswers::Take("box:0")) << "the question was asked";
  EXPECT_FALSE(m_sheet->FindTrackList(SongLists() + "Party.qsl", nullptr));

  // A song list made elsewhere joins at once.
  const std::string qsl = m_folder.Path() + "Other.qsl";
  std::filesystem::copy_file(m_lists["Rock"]->FilePath(), qsl);
  EXPECT_EQ(m_page->SendMessage(organizer::WM_ORGANIZER_DROP_LIST, 0, reinterpret_cast<LPARAM>(qsl.c_str())), 1);
  EXPECT_EQ(m_page->SendMessage(organizer::WM_ORGANIZER_DROP_LIST, 0, reinterpret_cast<LPARAM>("")), 0);
}

TEST_F(TrackListsPageTest, TreeKeysAndPressesPlayOnlyAwayFromTheLinesAndEveryKeyboardMoveShows) {
  const std::string echo = "\xc3\x89" "cho";
  m_tracks[echo] = Wav(echo + ".wav");
  Open({{"Mix", {m_tracks[echo]}}});
  Tree().SelectItem(TrackItem("Mix", "Alpha"));
  // A double press within the tree's left margin plays nothing.
  CRect rect;
  ASSERT_TRUE(Tree().GetItemRect(TrackItem("Mix", "Alpha"), &rect, true));
  CPoint screen{organizer::kTreePlayMargin - 4, CentreOf(rect).y};
  Tree().ClientToScreen(screen);
  SetCursorPos(screen.x, screen.y);
  NMHDR press;
  press.hwndFrom = Tree().GetSafeHwnd();
  press.idFrom = IDC_TRACK_LISTS_TREE;
  press.code = NM_DBLCLK;
  m_page->SendMessage(WM_NOTIFY, IDC_TRACK_LISTS_TREE, reinterpret_cast<LPARAM>(&press));
  EXPECT_TRUE(m_player.played.empty());
  screen = CentreOf(rect);
  Tree().ClientToScreen(screen);
  SetCursorPos(screen.x, screen.y);
  m_page->SendMessage(WM_NOTIFY, IDC_TRACK_LISTS_TREE, reinterpret_cast<LPARAM>(&press));
  EXPECT_EQ(m_player.played, (std::vector<std::string>{"track:" + m_tracks["Alpha"]}));

  // Down moves the selection and the page shows what it moved to.
  Tree().SetFocus();
  Tree().SendMessage(platform::WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(Tree().GetSelectedItem(), TrackItem("Mix", "Beta"));
  EXPECT_EQ(m_page->GetDlgItemText(IDC_TRACK_LISTS_TITLE).rfind("Beta", 0), 0u);
  // So do every other key that moves it, pressed as the user presses them: a typed letter, the
  // page keys, a letter that has no key code of its own.
  struct Step {
    Qt::Key key;
    const char* text;
    const char* title;  // of the track selected; null for a list
    const char* list;
  };
  for (const Step& step : {Step{Qt::Key_A, "a", "Alpha", "Mix"}, Step{Qt::Key_PageDown, "", nullptr, "Rock"},
                           Step{Qt::Key_PageUp, "", nullptr, "Mix"}, Step{Qt::Key_B, "b", "Beta", "Mix"},
                           Step{Qt::Key_Up, "", "Alpha", "Mix"}, Step{Qt::Key_Eacute, "\xc3\xa9", echo.c_str(), "Mix"},
                           Step{Qt::Key_Up, "", "Beta", "Mix"}}) {
    SCOPED_TRACE(step.key);
    QKeyEvent press(QEvent::KeyPress, step.key, Qt::NoModifier, step.text);
    QApplication::sendEvent(Tree().Widget(), &press);
    EXPECT_EQ(m_page->GetDlgItemText(IDC_TRACK_LISTS_LIST_NAME), step.list);
    if (step.title) {
      EXPECT_EQ(Tree().GetItemText(Tree().GetSelectedItem()), step.title);
      EXPECT_EQ(m_page->GetDlgItemText(IDC_TRACK_LISTS_TITLE).rfind(step.title, 0), 0u);
    }
  }
  // Enter plays the selection, whatever control the key reaches first.
  EXPECT_TRUE(m_page->TranslatePageKey(VK_RETURN, false, false, false));
  EXPECT_EQ(m_player.played.back(), "track:" + m_tracks["Beta"]);
  // Escape in a rename ends only the rename; Escape in the tree then ends the window, as from
  // any other control.
  Tree().SelectItem(ListItem("Mix"));
  ASSERT_TRUE(Tree().EditLabel(ListItem("Mix")));
  auto* editor = Tree().Widget()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  QKeyEvent cancel(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(editor, &cancel);
  EXPECT_FALSE(Tree().IsEditingLabel());
  ASSERT_NE(m_sheet->GetSafeHwnd(), nullptr);
  EXPECT_EQ(Tree().GetItemText(ListItem("Mix")), "Mix");
  Tree().SetFocus();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(Tree().Widget(), &escape);
  EXPECT_EQ(m_sheet->GetSafeHwnd(), nullptr);
}

TEST_F(TrackListsPageTest, NewMakesAListDeleteAsksForAListAndRemovesATrackWithoutAsking) {
  Open();
  // New: the name as typed, made a valid file name; the tree shows the list, chosen.
  Answer("type:463 1111 Rock: Live\ndlg:463 1\n");
  m_page->SendMessage(platform::WM_COMMAND, IDC_TRACK_LISTS_NEW, 0);
  ASSERT_TRUE(organizertest::PumpPagesUntil([this] { return ListItem("Rock_ Live") != nullptr; }));
  EXPECT_TRUE(std::filesystem::exists(SongLists() + "Rock_ Live.qsl"));
  EXPECT_EQ(Tree().GetSelectedItem(), ListItem("Rock_ Live"));
  EXPECT_EQ(m_page->GetDlgItemText(IDC_TRACK_LISTS_TRACK_COUNT), "0");

  // A track is removed from its list at once, no question asked, and the list saved. The next
  // track is chosen in its place, "Remove" still on the button and its details shown; when the
  // last one goes, the list is chosen and the button says that a Delete deletes the list.
  Answer("");
  Tree().Expand(ListItem("Mix"), TVE_EXPAND);
  Tree().SelectItem(TrackItem("Mix", "Alpha"));
  m_page->SendMessage(platform::WM_COMMAND, organizer::kListsCommandRemove, 0);
  EXPECT_EQ(Children("Mix"), (std::vector<std::string>{"Beta"}));
  EXPECT_EQ(SavedPaths("Mix"), Paths({"Beta"}));
  EXPECT_FALSE(TestAnswers::Take("dlg:581")) << "nothing was asked";
  EXPECT_EQ(Tree().GetSelectedItem(), TrackItem("Mix", "Beta"));
  EXPECT_EQ(m_page->GetDlgItemText(IDC_TRACK_LISTS_DELETE), "Re&move");
  EXPECT_EQ(m_page->GetDlgItemText(IDC_TRACK_LISTS_TITLE).rfind("Beta", 0), 0u);
  Tree().SetFocus();
  Tree().SendMessage(platform::WM_KEYDOWN, VK_DELETE, 1);
  EXPECT_EQ(Children("Mix"), std::vector<std::string>{});
  EXPECT_FALSE(TestAnswers::Take("dlg:581")) << "nothing was asked";
  EXPECT_EQ(Tree().GetSelectedItem(), ListItem("Mix"));
  EXPECT_EQ(m_page->GetDlgItemText(IDC_TRACK_LISTS_DELETE), "&Delete");
  EXPECT_EQ(m_page->GetDlgItemText(IDC_TRACK_LISTS_TRACK_COUNT), "0");

  // A list: No keeps it; Yes deletes its file and its item.
  Answer("dlg:581 2\ndlg:581 1\n");
  Tree().SelectItem(ListItem("Rock"));
  m_page->SendMessage(platform::WM_COMMAND, IDC_TRACK_LISTS_DELETE, 0);
  EXPECT_NE(ListItem("Rock"), nullptr);
  EXPECT_TRUE(std::filesystem::exists(m_lists["Rock"]->FilePath()));
  Tree().SelectItem(ListItem("Rock"));
  Tree().SetFocus();
  Tree().SendMessage(platform::WM_KEYDOWN, VK_DELETE, 1);
  EXPECT_EQ(ListItem("Rock"), nullptr);
  EXPECT_FALSE(std::filesystem::exists(m_lists["Rock"]->FilePath()));
  EXPECT_FALSE(m_sheet->FindTrackList(m_lists["Rock"]->FilePath(), nullptr));
}

// A label edit ends with the typed text: the list is renamed through the page base, its file
// follows its name, and the item shows the name the list has afterwards.
TEST_F(TrackListsPageTest, ALabelEditRenamesTheListAndItsFileOrLeavesBothAsTheyWere) {
  const std::string name39(39, 'n'), name40(40, 'n');
  const struct {
    const char* name;
    std::string typed;
    std::string answers;
    std::string shown;       // the item's text afterwards
    bool renamed;            // Mix's file moved to the new name
  } cases[] = {
      {"39 characters", name39, "", name39, true},
      {"40 characters: refused", name40, "box:1104 1\n", "Mix", false},
      {"empty: refused", "", "box:1106 1\n", "Mix", false},
      {"a change of case", "MIX", "", "MIX", true},
      {"the name of another list, written over", "Rock", "box:3035 6\n", "Rock", true},
      {"the name of another list, then another name", "Rock", "box:3035 7\ntype:463 1111 Party\ndlg:463 1\n", "Party", true},
      {"the same name", "Mix", "", "Mix", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    const std::string oldPath = m_lists["Mix"]->FilePath();
    const std::string rockPath = m_lists["Rock"]->FilePath();
    Answer(c.answers);
    const HTREEITEM mix = ListItem("Mix");
    Tree().SelectItem(mix);
    ASSERT_TRUE(Tree().EditLabel(mix)) << "a list's label may be edited";
    ASSERT_TRUE(Tree().EndEditLabelNow(true));
    std::string typed = c.typed;
    NMTVDISPINFO edit;
    edit.hdr.hwndFrom = Tree().GetSafeHwnd();
    edit.hdr.idFrom = IDC_TRACK_LISTS_TREE;
    edit.hdr.code = TVN_ENDLABELEDIT;
    edit.item.hItem = mix;
    edit.item.pszText = typed.data();
    EXPECT_EQ(m_page->SendMessage(WM_NOTIFY, IDC_TRACK_LISTS_TREE, reinterpret_cast<LPARAM>(&edit)), 0);
    EXPECT_EQ(Tree().GetItemText(mix), c.shown);
    const std::string newPath = m_lists["Mix"]->FilePath();
    if (c.renamed) {
      EXPECT_NE(newPath, oldPath);
      EXPECT_EQ(testsupport::ReadSavedTrackList(newPath).name, c.shown);
      EXPECT_EQ(testsupport::ReadSavedTrackList(newPath).paths, Paths({"Alpha", "Beta"}));
      EXPECT_FALSE(std::filesystem::exists(oldPath)) << "the old file goes";
    } else {
      EXPECT_EQ(newPath, oldPath);
      EXPECT_EQ(testsupport::ReadSavedTrackList(oldPath).name, "Mix");
    }
    if (c.shown == "Rock") {
      EXPECT_EQ(ListItem("Rock"), mix) << "the list written over left the tree";
      EXPECT_EQ(testsupport::ReadSavedTrackList(rockPath).paths, Paths({"Alpha", "Beta"}));
    }
    // A track's label is never edited.
    Tree().Expand(ListItem(c.shown), TVE_EXPAND);
    const HTREEITEM track = Tree().GetChildItem(ListItem(c.shown));
    Tree().SelectItem(track);
    EXPECT_FALSE(Tree().EditLabel(track));
    m_sheet->DestroyWindow();
    m_sheet.reset();
    std::filesystem::remove_all(SongLists());
    std::filesystem::create_directories(SongLists());
  }
}

}  // namespace

// A right click on a tree item selects it and shows that item's menu at the cursor; the
// choice runs as the page's command.
TEST_F(TrackListsPageTest, RightClickOnATrackShowsTheTrackMenuWhoseChoiceRunsOnThatTrack) {
  Open();
  Tree().Expand(ListItem("Mix"), TVE_EXPAND);
  const HTREEITEM alpha = TrackItem("Mix", "Alpha");
  ASSERT_NE(alpha, nullptr);
  CPoint at = TreeItemPoint(alpha);
  CPoint screen = at;
  Tree().ClientToScreen(screen);
  SetCursorPos(screen.x, screen.y);
  Answer("menu " + std::to_string(organizer::kListsCommandRemove) + "\n");
  Tree().SendMessage(platform::WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
  Tree().SendMessage(platform::WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  platform::PumpWaitingMessages();
  EXPECT_EQ(Children("Mix"), (std::vector<std::string>{"Beta"}));
  EXPECT_EQ(SavedPaths("Mix"), Paths({"Beta"}));
}
