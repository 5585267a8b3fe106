/*
 * Drives the organizer's track tree and track list controls inside a parent window that records
 * the drop, item-change and double-click messages they send and counts their selection-change
 * notifications. Tree tests build two lists of tracks whose item data points at records owned by
 * the fixture. They set the control's drop, drag and edit members directly, call its methods, then
 * compare the labels under each list. Drop tests send a file drop to either control and compare
 * what reaches the parent with the refusals written to standard error. List tests fill three rows,
 * then click headers, change selections, move the mouse and build drag images.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/cursor.h"
#include "framework/list_tree_messages.h"
#include "framework/test_answers.h"
#include "organizer/pool_record.h"
#include "organizer/track_state.h"
#include "organizer/window/track_ctrl_messages.h"
#include "organizer/window/track_drop.h"
#include "organizer/window/track_list_ctrl.h"
#include "organizer/window/track_tree_ctrl.h"
#include "support/registry_sandbox.h"
#include "support/scoped_locale.h"

using namespace framework;
using organizer::CTrackListCtrl;
using organizer::CTrackTreeCtrl;
using organizer::PoolRecord;

namespace {

// The page's stand-in: it notes what its controls send it.
class RecordingPage : public CWnd {
 public:
  // One entry per intercepted message: text is filled only for the two drop messages and lParam
  // only for the item messages, so tests compare just the field their message uses.
  struct Sent {
    UINT message;
    WPARAM wParam;
    std::string text;  // a dropped path
    LPARAM lParam;
  };
  // A drop message's lParam is read as a C string and copied into a std::string at once, so the
  // entry keeps the path after the sender's buffer is gone. Item messages keep lParam untouched,
  // and anything not intercepted goes on to the base handler.
  LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == organizer::WM_ORGANIZER_DROP_TRACK || message == organizer::WM_ORGANIZER_DROP_LIST) {
      sent.push_back({message, wParam, reinterpret_cast<const char*>(lParam), 0});
      return 0;
    }
    // Every WM_NOTIFY is read as an NMHDR but only TVN_SELCHANGED is counted; the notification
    // still falls through to the base handler afterwards.
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == TVN_SELCHANGED) ++selectionChanges;
    if (message == organizer::WM_ORGANIZER_ITEM_CHANGED || message == organizer::WM_ORGANIZER_ITEM_DBLCLK) {
      sent.push_back({message, wParam, {}, lParam});
      return 0;
    }
    return CWnd::WindowProc(hwnd, message, wParam, lParam);
  }
  std::vector<Sent> sent;
  int selectionChanges = 0;
};

// Each title gets its own path under one fixed prefix and is also the entry's title, so rows and
// labels can be matched to records by title alone.
std::unique_ptr<PoolRecord> StreamRecord(const char* title) {
  auto record = std::make_unique<PoolRecord>();
  record->entry.kind = 2;
  record->entry.path = std::string("qvv://tracks.example/") + title;
  record->entry.title = title;
  return record;
}

// ---- Track tree -------------------------------------------------------------------------------

// Two lists, "L1" with tracks a and b and "L2" with track c; each list carries a non-zero
// data word, as a track list object does.
class TrackTreeTest : public ::testing::Test {
 protected:
  // The lists carry data 101 and 102, so GetParentItemData and the rename test can tell them from
  // an item inserted without data.
  void SetUp() override {
    ASSERT_TRUE(page.Create("page", 0, CRect{0, 0, 300, 300}, nullptr, 0));
    ASSERT_TRUE(tree.Create("", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_EDITLABELS, CRect{0, 0, 300, 300}, &page, 1009));
    l1 = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "L1", 0, 0, 0, 0, 101, TVI_ROOT, TVI_LAST);
    l2 = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "L2", 0, 0, 0, 0, 102, TVI_ROOT, TVI_LAST);
    a = Track("a", l1), b = Track("b", l1), c = Track("c", l2);
  }
  void TearDown() override { page.DestroyWindow(); }
  // The record is pushed before insertion and stays owned by records, so the item's data pointer
  // is valid only while the vector keeps it.
  HTREEITEM Track(const char* title, HTREEITEM list) {
    records.push_back(StreamRecord(title));
    return tree.InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE, title, 5, 5, 0, 0,
                           reinterpret_cast<LPARAM>(records.back().get()), list, TVI_LAST);
  }
  // Only direct children are read, in sibling order, so a top-level item inserted elsewhere never
  // shows up in a list's labels.
  std::vector<std::string> Labels(HTREEITEM list) const {
    std::vector<std::string> labels;
    for (HTREEITEM item = tree.GetChildItem(list); item; item = tree.GetNextSiblingItem(item)) labels.push_back(tree.GetItemText(item));
    return labels;
  }
  void Expand(HTREEITEM list, bool expanded) { tree.Expand(list, expanded ? TVE_EXPAND : TVE_COLLAPSE); }

  RecordingPage page;
  CTrackTreeCtrl tree;
  std::vector<std::unique_ptr<PoolRecord>> records;
  HTREEITEM l1 = nullptr, l2 = nullptr, a = nullptr, b = nullptr, c = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(TrackTreeTest, AddItemPlacesTheTrackByTheDropTarget) {
  struct Case {
    const char* name;
    int target;  // 0 L1, 1 track a, -1 none
    bool expanded;
    bool afterLast;
    int adds;
    Names l1;
  };
  const Case cases[] = {
      {"onto an expanded list: first", 0, true, false, 1, {"n1", "a", "b"}},
      {"onto a collapsed list: last", 0, false, false, 1, {"a", "b", "n1"}},
      {"onto a track: right after it", 1, true, false, 2, {"a", "n2", "n1", "b"}},
      {"after the last inserted, expanded", 0, true, true, 2, {"n1", "n2", "a", "b"}},
      {"after the last inserted, on a track", 1, false, true, 2, {"a", "n1", "n2", "b"}},
      {"no drop target: nothing", -1, true, false, 1, {"a", "b"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Each case rebuilds page and tree from scratch. The window is destroyed before records are
    // freed, so no item ever points at a freed record.
    TearDown();
    records.clear();
    // The tree object outlives its window between cases, so without this it would keep an item
    // handle from the previous case's destroyed window.
    tree.m_hLastInserted = nullptr;
    SetUp();
    Expand(l1, k.expanded);
    tree.SetInsertAfterLast(k.afterLast);
    tree.m_hDropTarget = k.target == 0 ? l1 : k.target == 1 ? a : nullptr;
    for (int i = 1; i <= k.adds; ++i) {
      records.push_back(StreamRecord(("n" + std::to_string(i)).c_str()));
      PoolRecord* record = records.back().get();
      // Worked case "onto a track": each add goes right after a, so n1 gives a,n1,b and then n2
      // gives a,n2,n1,b. With afterLast set, n2 follows the last inserted n1 instead, giving
      // a,n1,n2,b.
      HTREEITEM added = tree.AddItem(record);
      // With no drop target nothing is inserted, so the rest of the checks are skipped and L1 must
      // still read a,b.
      if (k.target < 0) {
        EXPECT_EQ(added, nullptr);
        continue;
      }
      ASSERT_NE(added, nullptr);
      EXPECT_EQ(tree.GetSelectedItem(), added);
      EXPECT_EQ(tree.m_hLastInserted, added);
      EXPECT_EQ(tree.GetItemData(added), reinterpret_cast<LPARAM>(record));
      int image = -2, selected = -2;
      tree.GetItemImage(added, image, selected);
      EXPECT_EQ(image, organizer::kStateStream);
      EXPECT_EQ(selected, organizer::kStateStream);
      // The state is checked on the record itself, not only on the item's images, because other
      // code can read it through the item data.
      EXPECT_EQ(record->state.load(), organizer::kStateStream) << "the probe is kept in the record";
    }
    EXPECT_EQ(Labels(l1), k.l1);
    EXPECT_EQ(Labels(l2), Names{"c"});
  }
}

TEST_F(TrackTreeTest, InsertDroppedItemMovesOrCopiesTheSource) {
  struct Case {
    const char* name;
    int target;  // 0 b, 1 c, 2 L2, 3 a itself, 4 none
    bool copy;
    bool expanded;  // of L2
    bool inserted;
    Names l1, l2;
  };
  const Case cases[] = {
      {"move after a track of its own list", 0, false, true, true, {"b", "a"}, {"c"}},
      {"copy after a track of another list", 1, true, true, true, {"a", "b"}, {"c", "a"}},
      {"move onto an expanded list: first", 2, false, true, true, {"b"}, {"a", "c"}},
      {"copy onto a collapsed list: last", 2, true, false, true, {"a", "b"}, {"c", "a"}},
      {"onto itself: nothing", 3, false, true, false, {"a", "b"}, {"c"}},
      {"no drop target: nothing", 4, true, true, false, {"a", "b"}, {"c"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TearDown();
    records.clear();
    SetUp();
    Expand(l2, k.expanded);
    tree.SetItemText(a, "a");
    // Captured before the drop, because a move may delete a's item and the check must compare
    // against the source's own record pointer.
    const LPARAM data = tree.GetItemData(a);
    tree.m_hDragSource = a;
    // The case's target field indexes this table: 0 b, 1 c, 2 L2, 3 a itself, 4 none.
    const HTREEITEM targets[] = {b, c, l2, a, nullptr};
    tree.m_hDropTarget = targets[k.target];
    HTREEITEM sourceList = nullptr;
    HTREEITEM added = tree.InsertDroppedItem(&sourceList, k.copy);
    EXPECT_EQ(added != nullptr, k.inserted);
    if (added) {
      // The list the source came from is reported through the out parameter whenever an item was
      // added, for moves and copies alike.
      EXPECT_EQ(sourceList, l1);
      EXPECT_EQ(tree.GetSelectedItem(), added);
      EXPECT_EQ(tree.GetItemData(added), data) << "the copy carries the source's record";
      int image = -2, selected = -2;
      tree.GetItemImage(added, image, selected);
      // 5 is the image Track gave the source, so the new item keeps the source's image rather than
      // one chosen by the tree.
      EXPECT_EQ(image, 5);
    }
    EXPECT_EQ(Labels(l1), k.l1);
    EXPECT_EQ(Labels(l2), k.l2);
  }
}

TEST_F(TrackTreeTest, ListQueriesAndChildren) {
  EXPECT_EQ(tree.GetParentOrSelf(a), l1);
  // A list returns itself, which is why GetParentItemData(l2) below yields 102, l2's own data.
  EXPECT_EQ(tree.GetParentOrSelf(l2), l2);
  EXPECT_EQ(tree.GetParentOrSelf(nullptr), nullptr);
  EXPECT_EQ(tree.GetParentItemData(b), 101);
  EXPECT_EQ(tree.GetParentItemData(l2), 102);
  EXPECT_TRUE(tree.IsSameList(a, b));
  EXPECT_TRUE(tree.IsSameList(a, l1));
  EXPECT_FALSE(tree.IsSameList(a, c));

  // The text lives in a std::string so pszText points at a writable buffer that outlives the
  // insert call.
  std::string text = "x";
  TVITEM item;
  item.mask = TVIF_TEXT;
  item.pszText = text.data();
  HTREEITEM x = tree.InsertItemAfter(item, a);
  EXPECT_EQ(tree.GetSelectedItem(), x);
  EXPECT_EQ(Labels(l1), (Names{"a", "x", "b"}));
  // Inserting after a list places the new item beside it at the top level, not inside it.
  HTREEITEM top = tree.InsertItemAfter(item, l1);
  EXPECT_EQ(tree.GetParentItem(top), nullptr) << "after a list: another list";
  EXPECT_EQ(tree.GetNextSiblingItem(l1), top);

  tree.DeleteChildren(l1);
  EXPECT_TRUE(Labels(l1).empty());
  EXPECT_EQ(tree.GetItemText(l1), "L1");
  // A null parent deletes nothing, so L2 keeps c.
  tree.DeleteChildren(nullptr);
  EXPECT_EQ(Labels(l2), Names{"c"});
}

// The children of a list deleted while one of them is selected: the list is selected once, and
// told once, however many children go; a selection elsewhere stays.
TEST_F(TrackTreeTest, DeletingAListsChildrenMovesASelectionAmongThemToTheListOnce) {
  // Two hundred extra children make many deletions, so a notification per deleted item would show
  // up as a count far above one.
  for (int i = 0; i < 200; ++i) Track("more", l1);
  Expand(l1, true);
  tree.SelectItem(b);
  page.selectionChanges = 0;
  tree.DeleteChildren(l1);
  EXPECT_TRUE(Labels(l1).empty());
  EXPECT_EQ(tree.GetSelectedItem(), l1);
  EXPECT_EQ(page.selectionChanges, 1);
  tree.SelectItem(c);
  page.selectionChanges = 0;
  // A fresh child is added so DeleteChildren has something to delete while the selection is
  // outside L1.
  Track("again", l1);
  tree.DeleteChildren(l1);
  EXPECT_EQ(tree.GetSelectedItem(), c);
  EXPECT_EQ(page.selectionChanges, 0);
}

TEST_F(TrackTreeTest, OnlyTrackListsWithDataAreRenamedAndOnlyWhenAllowed) {
  // Inserted at the root with no data, it looks like a list but has data 0.
  const HTREEITEM bare = tree.InsertItem("no data");
  struct Case {
    const char* name;
    HTREEITEM selected;
    bool allowRename;
    bool withText;
    bool allowed;
  };
  const Case cases[] = {
      {"a list, renaming not enabled", l1, false, true, false},
      {"a list, renaming enabled", l1, true, true, true},
      {"a track", a, true, true, false},
      {"a list without data", bare, true, true, false},
      {"no text", l2, true, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Renaming is never turned off again, so the first case runs with it still disabled and every
    // later case runs with it enabled; the case order matters.
    if (k.allowRename) tree.EnableListRename();
    tree.SelectItem(k.selected);
    // Cleared so each case shows only what its own begin-edit notification set.
    tree.m_hEditedItem = nullptr;
    std::string label = tree.GetItemText(k.selected);
    NMTVDISPINFO info;
    info.hdr.hwndFrom = tree.GetSafeHwnd();
    info.hdr.code = TVN_BEGINLABELEDIT;
    info.item.hItem = k.selected;
    info.item.pszText = k.withText ? label.data() : nullptr;
    // Sent as a reflected notification, as the parent would forward it; a non-zero result refuses
    // the edit, as TVN_BEGINLABELEDIT expects.
    const LRESULT refused = tree.SendMessage(OCM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(refused == 0, k.allowed);
    EXPECT_EQ(tree.m_hEditedItem, k.allowed ? k.selected : nullptr);
    if (k.allowed) {
      EXPECT_EQ(tree.m_strOldLabel, label);
    }
  }
}

// ---- Dropped files ----------------------------------------------------------------------------

TEST(TrackControlsDrop, TracksGoToThePageListsOnlyFromTheTreeAndOthersAreRefused) {
  testsupport::TempFolder folder;
  // Three answers are written and TestAnswers is reset before each case, so each case starts from
  // the first answer; the list-view case needs all three, the tree case one.
  std::ofstream(folder.Path() + "answers") << "box:0 1\nbox:0 1\nbox:0 1\n";
  setenv("TAVORO_TEST_ANSWERS", (folder.Path() + "answers").c_str(), 1);
  TestAnswers::Reset();
  const std::vector<std::string> files = {"/m/A.qv1", "/m/b.VQT", "/m/c.Mp3", "/m/d.wav", "/m/readme", "/m/song.txt", "/m/LIST.M3U", "/m/p.qsl"};
  struct Case {
    const char* name;
    bool tree;
    std::vector<std::pair<UINT, std::string>> sent;
    std::vector<std::string> refused;
  };
  const UINT track = organizer::WM_ORGANIZER_DROP_TRACK, list = organizer::WM_ORGANIZER_DROP_LIST;
  const std::vector<std::pair<UINT, std::string>> tracks = {{track, "/m/A.qv1"}, {track, "/m/b.VQT"}, {track, "/m/c.Mp3"}, {track, "/m/d.wav"}};
  auto withLists = tracks;
  withLists.push_back({list, "/m/LIST.M3U"});
  withLists.push_back({list, "/m/p.qsl"});
  const Case cases[] = {
      {"list view", false, tracks, {"/m/song.txt", "/m/LIST.M3U", "/m/p.qsl"}},
      {"tree", true, withLists, {"/m/song.txt"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TestAnswers::Reset();
    RecordingPage page;
    ASSERT_TRUE(page.Create("page", 0, CRect{0, 0, 200, 200}, nullptr, 0));
    CTrackListCtrl listCtrl;
    CTrackTreeCtrl treeCtrl;
    // The same drop is sent to whichever control the case names, so the two cases differ only in
    // which messages reach the page and which files are refused.
    CWnd& control = k.tree ? static_cast<CWnd&>(treeCtrl) : static_cast<CWnd&>(listCtrl);
    ASSERT_TRUE(control.Create("", WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect{0, 0, 200, 200}, &page, 1008));
    auto* drop = new DropFiles{files, {}};
    testing::internal::CaptureStderr();
    control.SendMessage(platform::WM_DROPFILES, reinterpret_cast<WPARAM>(drop));
    const std::string said = testing::internal::GetCapturedStderr();
    std::vector<std::pair<UINT, std::string>> sent;
    for (const auto& s : page.sent) {
      // Every drop message carries 0 in wParam; only the message id and the path are compared.
      EXPECT_EQ(s.wParam, 0u);
      sent.push_back({s.message, s.text});
    }
    EXPECT_EQ(sent, k.sent);
    size_t boxes = 0;
    // Each refused file leaves one "answer box:" line on standard error, so counting them gives
    // the number of refusals; on failure the whole output is printed.
    for (size_t at = said.find("answer box:"); at != std::string::npos; at = said.find("answer box:", at + 1)) ++boxes;
    EXPECT_EQ(boxes, k.refused.size()) << said;
    page.DestroyWindow();
  }
  unsetenv("TAVORO_TEST_ANSWERS");
  TestAnswers::Reset();
}

// ---- Track list -------------------------------------------------------------------------------

// Rows "c", "a", "B" (titles in column 1) with download dates "ff", "0", "1d" and images 14, 3,
// 11; columns: icon, title (text), download date.
class TrackListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(page.Create("page", 0, CRect{0, 0, 400, 300}, nullptr, 0));
    ASSERT_TRUE(list.Create("", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect{0, 0, 400, 300}, &page, 1008));
    const struct {
      const char* column;
      int type;
    } columns[] = {{"Icon", organizer::kSortIcon}, {"Title", organizer::kSortText}, {"Download Date", organizer::kSortDownloadDate}};
    for (const auto& c : columns) {
      std::string heading = c.column;
      LVCOLUMN column;
      column.mask = LVCF_TEXT | LVCF_WIDTH;
      column.pszText = heading.data();
      column.cx = 100;
      list.AddColumn(column, c.type);
    }
    const struct {
      const char* title;
      const char* date;
      int image;
    } rows[] = {{"c", "ff", 14}, {"a", "0", 3}, {"B", "1d", 11}};
    for (const auto& r : rows) {
      records.push_back(StreamRecord(r.title));
      records.back()->entry.extra = r.date;
      // Rows are appended at the end with their image, so row 0 is "c", row 1 "a" and row 2 "B"
      // before any sort.
      const int row = list.InsertItem(list.GetItemCount(), "", r.image);
      list.SetItemText(row, 1, r.title);
      list.SetItemData(row, reinterpret_cast<LPARAM>(records.back().get()));
    }
  }
  void TearDown() override { page.DestroyWindow(); }
  std::string Titles() const {
    std::string titles;
    for (int row = 0; row < list.GetItemCount(); ++row) titles += list.GetItemText(row, 1);
    return titles;
  }
  // A reflected LVN_COLUMNCLICK for the given column, as the parent would forward it.
  void ClickHeader(int column) {
    NMLISTVIEW click;
    click.hdr.hwndFrom = list.GetSafeHwnd();
    click.hdr.code = LVN_COLUMNCLICK;
    click.iSubItem = column;
    list.SendMessage(OCM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
  }

  RecordingPage page;
  CTrackListCtrl list;
  std::vector<std::unique_ptr<PoolRecord>> records;
};

TEST_F(TrackListTest, HeadersSortByTheirColumnsTypeAndTheSameHeaderTwiceReverses) {
  // Column 2 is set as the current sort column first, so the first click on header 1 counts as a
  // new column and sorts ascending.
  list.SetSortColumn(2);
  list.SelectItem(2);  // "B"
  struct Step {
    int header;
    const char* titles;
    int ascending;
  };
  const Step steps[] = {
      {1, "aBc", 1},  // text, ignoring case
      {1, "cBa", 0},  // the same header again
      {2, "aBc", 1},  // download dates 0, 1d, ff
      {0, "aBc", 1},  // images 3, 11, 14
      {0, "cBa", 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string("header ") + std::to_string(s.header) + " " + s.titles);
    ClickHeader(s.header);
    EXPECT_EQ(Titles(), s.titles);
    EXPECT_EQ(list.m_bAscending, s.ascending);
    EXPECT_EQ(list.m_nSortColumn, s.header);
    EXPECT_EQ(list.m_nLastSortColumn, s.header);
    ASSERT_GE(list.m_nCurrentRow, 0);
    EXPECT_EQ(list.GetItemText(list.m_nCurrentRow, 1), "B") << "the current row follows its record";
  }
  // Column -1 falls back to the last sort column, here 0 (images), ascending: 3,11,14 gives aBc.
  list.SortByColumn(-1, 1);
  EXPECT_EQ(Titles(), "aBc") << "column -1 is the last sort column";
  list.m_nLastSortColumn = -1;
  // With no last sort column a descending call would give cBa if it sorted, so aBc left unchanged
  // shows nothing happened.
  list.SortByColumn(-1, 0);
  EXPECT_EQ(Titles(), "aBc") << "no last sort column: nothing";
}

TEST_F(TrackListTest, SelectionMakesRowsCurrentAndDeselectionClearsThem) {
  const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
  list.SelectItem(0);
  // Selecting adds to the selection: row 0 stays selected while row 2 takes the focus and becomes
  // the current row.
  list.SelectItem(2);
  EXPECT_EQ(list.m_nCurrentRow, 2);
  EXPECT_EQ(list.GetItemState(0, both), LVIS_SELECTED) << "other rows keep their selection; one row has the focus";
  EXPECT_EQ(list.GetItemState(2, both), both);
  // -1 only clears the current row; the selection and focus stay as they were.
  list.SelectItem(-1);
  EXPECT_EQ(list.m_nCurrentRow, -1);
  EXPECT_EQ(list.GetItemState(2, both), both) << "-1 touches no selection";

  list.SelectItem(1);
  // Deselecting the current row clears it and leaves the other rows' selection alone.
  list.DeselectItem(1);
  EXPECT_EQ(list.m_nCurrentRow, -1);
  EXPECT_EQ(list.GetItemState(1, both), 0u);
  EXPECT_EQ(list.GetItemState(0, both), LVIS_SELECTED);
  list.SelectItem(1);
  // -1 deselects every row.
  list.DeselectItem(-1);
  for (int row = 0; row < 3; ++row) EXPECT_EQ(list.GetItemState(row, both), 0u) << row;
}

TEST_F(TrackListTest, ARowChangeIsReportedUnderTheMouseOrAfterAKey) {
  // The mouse far from the list: a change made by the program is not reported...
  SetCursorPos(3000, 3000);
  // The cursor is far outside the list, so this selection by the program alone reaches the page as
  // no message.
  list.SelectItem(1);
  EXPECT_TRUE(page.sent.empty());
  // ...unless a key was pressed in the list (which moves the selection); the flag is used once.
  list.DeselectItem(-1);
  // The flag makes exactly the next selection change reportable and is then cleared, as
  // m_bKeyboardSelect being 0 shows; the following selection of row 0 sends nothing.
  list.SetKeyboardSelect();
  list.SelectItem(2);
  ASSERT_EQ(page.sent.size(), 1u);
  EXPECT_EQ(page.sent[0].message, organizer::WM_ORGANIZER_ITEM_CHANGED);
  EXPECT_EQ(page.sent[0].wParam, 2u);
  // lParam is the row's record pointer, taken from the row's item data.
  EXPECT_EQ(page.sent[0].lParam, reinterpret_cast<LPARAM>(records[2].get()));
  EXPECT_EQ(list.m_bKeyboardSelect, 0);
  list.DeselectItem(-1);
  list.SelectItem(0);
  EXPECT_EQ(page.sent.size(), 1u);

  // With the mouse on row 1 its change is reported.
  CRect row;
  ASSERT_TRUE(list.GetItemRect(1, &row, LVIR_BOUNDS));
  CPoint on{row.left + 20, row.top + row.Height() / 2};
  list.ClientToScreen(on);
  SetCursorPos(on.x, on.y);
  CPoint now;
  GetCursorPos(&now);
  // The cursor can only be placed where the platform allows; if it stays elsewhere, the reporting
  // under the mouse cannot be checked.
  if (now.x != on.x || now.y != on.y) GTEST_SKIP() << "this platform does not move the mouse";
  list.DeselectItem(-1);
  list.SelectItem(1);
  ASSERT_EQ(page.sent.size(), 2u);
  EXPECT_EQ(page.sent[1].wParam, 1u);
  EXPECT_EQ(list.m_nCurrentRow, 1);

  // A double press on empty space below the rows plays nothing; one on a row plays the current row.
  NMLISTVIEW press;
  press.hdr.hwndFrom = list.GetSafeHwnd();
  press.hdr.code = NM_DBLCLK;
  press.iItem = -1;
  // A double press with no row sends nothing; one on row 1 sends WM_ORGANIZER_ITEM_DBLCLK with row
  // 1 and its record.
  list.SendMessage(OCM_NOTIFY, 0, reinterpret_cast<LPARAM>(&press.hdr));
  ASSERT_EQ(page.sent.size(), 2u);
  press.iItem = 1;
  list.SendMessage(OCM_NOTIFY, 0, reinterpret_cast<LPARAM>(&press.hdr));
  ASSERT_EQ(page.sent.size(), 3u);
  EXPECT_EQ(page.sent[2].message, organizer::WM_ORGANIZER_ITEM_DBLCLK);
  EXPECT_EQ(page.sent[2].wParam, 1u);
  EXPECT_EQ(page.sent[2].lParam, reinterpret_cast<LPARAM>(records[1].get()));
}

TEST_F(TrackListTest, TheDragImageIsTheRowsSizeWithItsTitle) {
  // A negative row gives no image; the returned list belongs to the caller, who deletes it.
  EXPECT_EQ(list.CreateDragImage(-1), nullptr);
  std::unique_ptr<CImageList> image(list.CreateDragImage(0));
  ASSERT_NE(image, nullptr);
  CRect row;
  list.GetItemRect(0, &row, LVIR_BOUNDS);
  EXPECT_EQ(image->GetImageCount(), 1);
  EXPECT_EQ(image->GetIconSize().cx, row.Width());
  EXPECT_EQ(image->GetIconSize().cy, row.Height());
  // The title's ink shows through the mask; the window colour around it does not.
  const QImage mask = image->MaskPixels(0);
  int shown = 0;
  for (int y = 0; y < mask.height(); ++y)
    for (int x = 0; x < mask.width(); ++x) shown += qGray(mask.pixel(x, y)) < 128;
  EXPECT_GT(shown, 0);
  EXPECT_LT(shown, mask.width() * mask.height() / 2);
}

// A title longer than the row ever shows is cut before it is drawn, at a letter's end: the row
// shows the letters it would show of the title cut by hand, not a half letter that turns the
// whole text into another code page's characters.
TEST_F(TrackListTest, ATitleCutForDrawingKeepsWholeLetters) {
  testsupport::ScopedLocale locale("C.UTF-8");
  std::string kept = "x";
  // 1 + 129 × 2 = 259 bytes; adding two more letters below makes 263, and an equal mask means both
  // titles were cut to the same whole letters.
  for (int i = 0; i < 129; ++i) kept += "\xD0\xAF";  // Я: "x" and 129 of them are 259 bytes
  const auto maskOf = [this](const std::string& title) {
    list.SetItemText(0, 1, title);
    std::unique_ptr<CImageList> image(list.CreateDragImage(0));
    // A missing image gives a null QImage, which the assertion below rejects.
    return image ? image->MaskPixels(0) : QImage();
  };
  const QImage cutByHand = maskOf(kept);
  ASSERT_FALSE(cutByHand.isNull());
  EXPECT_EQ(maskOf(kept + "\xD0\xAF\xD0\xAF"), cutByHand);
}

}  // namespace

namespace {

TEST_F(TrackListTest, DownloadDatesLongerThanAFieldOrNotHexadecimalSortAsNone) {
  // A text longer than any buffer of the date's and one of 33 bits sort as no date (0).
  records[0]->entry.extra = std::string(200, 'f');   // "c"
  records[2]->entry.extra = "100000000";             // "B"
  records[1]->entry.extra = "7";                     // "a"
  list.SetSortColumn(2);
  list.SortByColumn(2, 1);
  const std::string titles = Titles();
  EXPECT_EQ(titles.back(), 'a') << titles << ": the only date sorts last";
}

}  // namespace
