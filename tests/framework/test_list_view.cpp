// The report list view, driven by its messages and by mouse and key messages as a user's
// presses arrive, with the parent's notifications written down by a host window.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "control_host.h"
#include "typed_keys.h"
#include "framework/image_list.h"
#include "framework/list_ctrl.h"
#include "framework/sys_colors.h"

using namespace framework;
using frameworktest::At;
using frameworktest::ControlHost;
using frameworktest::InputInterval;
using frameworktest::kEveryKeyAPause;
using frameworktest::kQuickSuccession;
using frameworktest::PressKeys;

namespace {

// Each test starts from a report list of three 80-pixel columns under the host, with full-row
// select and header dragging on; the three columns span x 0 to 240, so the area from 240 to the
// list's right edge at 300 lies right of every column.
class ListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // LVS_SHOWSELALWAYS is asked for here, and a later test checks how a selected row of an
    // unfocused list is painted.
    ASSERT_TRUE(list.Create("", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect{0, 0, 300, 200}, &host, 1008));
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    const char* headings[] = {"Title", "Artist", "Time"};
    for (int c = 0; c < 3; ++c) list.InsertColumn(c, headings[c], LVCFMT_LEFT, 80);
  }
  // Rows of (title, artist), item data 100 + index.
  void Fill(const std::vector<std::pair<std::string, std::string>>& rows) {
    // Each row is appended, because iItem is the current count, and gets item data 100 plus its
    // index: the first row holds 100, the second 101, and later tests rely on these numbers.
    for (const auto& [title, artist] : rows) {
      LVITEM item;
      item.mask = LVIF_TEXT | LVIF_PARAM;
      item.iItem = list.GetItemCount();
      item.pszText = const_cast<char*>(title.c_str());
      item.lParam = 100 + item.iItem;
      // InsertItem sets only the title in column 0, so the artist is set as sub-item 1 on the row
      // it returns.
      const int row = list.InsertItem(item);
      list.SetItemText(row, 1, artist);
    }
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (int r = 0; r < list.GetItemCount(); ++r) titles.push_back(list.GetItemText(r, 0));
    return titles;
  }
  std::vector<int> Selected() const {
    std::vector<int> rows;
    // GetNextItem from -1 gives the first selected row, and from r the next one after r; a
    // negative answer ends the walk, so the rows come out in ascending order.
    for (int r = list.GetNextItem(-1, LVNI_SELECTED); r >= 0; r = list.GetNextItem(r, LVNI_SELECTED)) rows.push_back(r);
    return rows;
  }
  CPoint RowPoint(int row) const {
    CRect rect;
    list.GetItemRect(row, &rect, LVIR_LABEL);
    // Five pixels in from the label's left edge and halfway down the row, so the point lands on
    // the row's text and not on its border or an icon.
    return {rect.left + 5, rect.top + rect.Height() / 2};
  }
  void Click(CPoint p, WPARAM keys = 0) {
    // The press carries MK_LBUTTON together with the modifier keys; the release carries only the
    // modifiers, because the button is up by then.
    list.SendMessage(platform::WM_LBUTTONDOWN, keys | MK_LBUTTON, At(p.x, p.y));
    list.SendMessage(platform::WM_LBUTTONUP, keys, At(p.x, p.y));
  }
  // The x of the middle of a column in display position.
  int HeaderX(int position) const {
    // The columns are summed in display order, not creation order. For example, with order {2, 0,
    // 1} and 80-pixel columns, position 1 gives 80 + 40 = 120, the middle of column 0.
    std::vector<int> order(3);
    list.GetColumnOrderArray(order.data(), 3);
    int x = 0;
    for (int k = 0; k < position; ++k) x += list.GetColumnWidth(order[static_cast<size_t>(k)]);
    return x + list.GetColumnWidth(order[static_cast<size_t>(position)]) / 2;
  }

  // host is declared before list, so it is built first and destroyed last, and it exists whenever
  // SetUp makes the list its child.
  ControlHost host;
  CListCtrl list;
};

}  // namespace

TEST_F(ListViewTest, ItemTextIsReadByMessageNumberIntoTheCallersBufferAndCutToItsSize) {
  Fill({{"Blue Train", "Coltrane"}});
  struct Case {
    int size;
    int subItem;
    std::string expected;
  };
  // Sizes count the terminator: a 5-character buffer gets "Blue", and a 1-character buffer gets
  // only the terminator. Sub-item 2 exists but is empty, while sub-item 7 does not exist; both
  // read as "".
  const Case cases[] = {{64, 0, "Blue Train"}, {64, 1, "Coltrane"}, {5, 0, "Blue"}, {1, 0, ""}, {64, 2, ""}, {64, 7, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " " + std::to_string(c.subItem));
    // The buffer is prefilled with 'x', so any character the control did not write would show up
    // in the result.
    std::string buffer(static_cast<size_t>(c.size), 'x');
    LVITEM item;
    item.iSubItem = c.subItem;
    item.pszText = buffer.data();
    item.cchTextMax = c.size;
    // The message is sent by number to the window handle rather than through CListCtrl, and its
    // result must equal the length of what was written.
    const LRESULT length = platform::SendMessage(list.GetSafeHwnd(), LVM_GETITEMTEXT, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::string(buffer.c_str()), c.expected);
    EXPECT_EQ(length, static_cast<LRESULT>(c.expected.size()));
  }
  EXPECT_EQ(platform::SendMessage(list.GetSafeHwnd(), LVM_GETITEMCOUNT, 0, 0), 1);
  // A row that does not exist reads nothing.
  LVITEM item;
  char buffer[8] = "x";
  item.pszText = buffer;
  item.cchTextMax = 8;
  // wParam names the row; only row 0 exists, so row 5 reads nothing and the call returns 0.
  EXPECT_EQ(platform::SendMessage(list.GetSafeHwnd(), LVM_GETITEMTEXT, 5, reinterpret_cast<LPARAM>(&item)), 0);
}

TEST_F(ListViewTest, ColumnOrderArraysPutTheNamedColumnsFirstAndRefuseBadArrays) {
  struct Case {
    const char* name;
    std::vector<int> given;
    bool accepted;
    std::vector<int> order;
  };
  // A short array puts the named columns first and leaves the rest in their earlier order, so {1}
  // gives {1, 0, 2}. A refused array leaves the order unchanged.
  const Case cases[] = {
      {"whole", {2, 0, 1}, true, {2, 0, 1}},
      {"fewer numbers than columns", {1}, true, {1, 0, 2}},
      {"empty", {}, true, {0, 1, 2}},
      {"a column twice", {1, 1, 0}, false, {0, 1, 2}},
      {"a column that does not exist", {0, 3, 1}, false, {0, 1, 2}},
      {"negative", {-1}, false, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from the identity order, so a refused case can be checked against {0, 1,
    // 2}.
    const int reset[] = {0, 1, 2};
    ASSERT_TRUE(list.SetColumnOrderArray(3, reset));
    EXPECT_EQ(list.SetColumnOrderArray(static_cast<int>(c.given.size()), c.given.data()), c.accepted);
    // The -9 fill would show any entry that GetColumnOrderArray left unwritten.
    std::vector<int> order(3, -9);
    ASSERT_TRUE(list.GetColumnOrderArray(order.data(), 3));
    EXPECT_EQ(order, c.order);
  }
  // More numbers than columns: refused, as the caller has to cut them to the count.
  const int four[] = {0, 1, 2, 0};
  EXPECT_FALSE(list.SetColumnOrderArray(4, four));
}

TEST_F(ListViewTest, AHeaderClickTellsTheColumnAndADraggedHeaderMovesTheColumnInstead) {
  // y 3 is inside the header band above the first row.
  const int y = 3;
  list.SendMessage(platform::WM_LBUTTONDOWN, MK_LBUTTON, At(HeaderX(1), y));
  list.SendMessage(platform::WM_LBUTTONUP, 0, At(HeaderX(1), y));
  ASSERT_EQ(host.Count(LVN_COLUMNCLICK), 1u);
  EXPECT_EQ(host.Last(LVN_COLUMNCLICK)->subItem, 1);

  // Column 2 ("Time") dragged onto the left half of column 0 goes first.
  list.SendMessage(platform::WM_LBUTTONDOWN, MK_LBUTTON, At(HeaderX(2), y));
  // The column's middle is at 200. The move goes to 140 first, then to x 10, on the left half of
  // column 0 (0 to 40), which is where a dropped column is placed ahead of the one under it.
  list.SendMessage(platform::WM_MOUSEMOVE, MK_LBUTTON, At(HeaderX(2) - 60, y));
  list.SendMessage(platform::WM_MOUSEMOVE, MK_LBUTTON, At(10, y));
  list.SendMessage(platform::WM_LBUTTONUP, 0, At(10, y));
  std::vector<int> order(3);
  list.GetColumnOrderArray(order.data(), 3);
  EXPECT_EQ(order, (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(host.Count(LVN_COLUMNCLICK), 1u) << "a drag is no click";
  // No mouse capture may be left over once a header drag has ended.
  EXPECT_EQ(CWnd::GetCapture(), nullptr);

  // Without the extended style a header does not move.
  list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  // With the order now {2, 0, 1}, this is a press on column 2's header (x 40) and a release over
  // column 1's header (x 200): neither a move nor a click.
  list.SendMessage(platform::WM_LBUTTONDOWN, MK_LBUTTON, At(HeaderX(0), y));
  list.SendMessage(platform::WM_MOUSEMOVE, MK_LBUTTON, At(HeaderX(2), y));
  list.SendMessage(platform::WM_LBUTTONUP, 0, At(HeaderX(2), y));
  list.GetColumnOrderArray(order.data(), 3);
  EXPECT_EQ(order, (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(host.Count(LVN_COLUMNCLICK), 1u) << "released over another header";
}

TEST_F(ListViewTest, ClicksWithControlAndShiftSelectAsTheKeysSay) {
  Fill({{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}, {"e", ""}, {"f", ""}});
  Click(RowPoint(1));
  EXPECT_EQ(Selected(), (std::vector<int>{1}));
  // Ctrl adds row 3 and also sets the mark there, so the next Shift range is measured from row 3.
  Click(RowPoint(3), MK_CONTROL);
  EXPECT_EQ(Selected(), (std::vector<int>{1, 3}));
  // The Shift range runs from the mark, row 3, to row 5, and it replaces the rows selected with
  // Ctrl.
  Click(RowPoint(5), MK_SHIFT);
  EXPECT_EQ(Selected(), (std::vector<int>{3, 4, 5})) << "from the mark (the last plain or Ctrl press)";
  // Ctrl on a selected row takes it out of the selection, yet it still receives the focus.
  Click(RowPoint(4), MK_CONTROL);
  EXPECT_EQ(Selected(), (std::vector<int>{3, 5}));
  EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 4);
  Click(RowPoint(0));
  EXPECT_EQ(Selected(), (std::vector<int>{0}));
  // Below the last row: nothing is selected.
  Click(CPoint{20, 190});
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(list.GetSelectedCount(), 0);
}

TEST_F(ListViewTest, ASingleSelectionListKeepsOneSelectedRow) {
  // The fixture's list is replaced by one that allows a single selection and lacks WS_VISIBLE; it
  // reuses the same id and host.
  list.DestroyWindow();
  ASSERT_TRUE(list.Create("", WS_CHILD | LVS_REPORT | LVS_SINGLESEL, CRect{0, 0, 300, 200}, &host, 1008));
  list.InsertColumn(0, "Title", LVCFMT_LEFT, 100);
  Fill({{"a", ""}, {"b", ""}, {"c", ""}});
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  // Two rows are selected by program to see whether the later click leaves only one.
  list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  Click(RowPoint(1), MK_CONTROL);
  EXPECT_EQ(Selected(), (std::vector<int>{1}));
}

TEST_F(ListViewTest, StateChangesAreToldAndTheParentCanRefuseThem) {
  Fill({{"a", ""}, {"b", ""}});
  // The notices that Fill produced are cleared, so Last and Count see only what follows.
  host.notices.clear();
  list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  const auto* changed = host.Last(LVN_ITEMCHANGED);
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(changed->item, 1);
  EXPECT_EQ(changed->newState, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(changed->oldState, 0u);
  // 101 is the item data Fill gave row 1.
  EXPECT_EQ(changed->data, 101);

  // A nonzero answer to LVN_ITEMCHANGING refuses the change, so SetItemState reports failure and
  // the state stays as it was.
  host.answers[LVN_ITEMCHANGING] = [](NMHDR*) { return LRESULT{1}; };
  EXPECT_FALSE(list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED));
  EXPECT_EQ(list.GetItemState(0, LVIS_SELECTED), 0u);
  // Setting what is already set tells nobody.
  host.answers.clear();
  host.notices.clear();
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_TRUE(host.notices.empty());
}

TEST_F(ListViewTest, RowsAreFoundByItemDataOrByTheBeginningOfTheirText) {
  Fill({{"Alpha", ""}, {"beta", ""}, {"Gamma", ""}, {"Beta", ""}});
  struct Case {
    const char* name;
    LVFINDINFO find;
    int start;
    int expected;
  };
  // The fields are flags, text and item data. 102 is row 2 ("Gamma"), and 7 belongs to no row.
  LVFINDINFO byData{LVFI_PARAM, nullptr, 102};
  LVFINDINFO missingData{LVFI_PARAM, nullptr, 7};
  LVFINDINFO exact{LVFI_STRING, "BETA", 0};
  LVFINDINFO prefix{LVFI_PARTIAL | LVFI_STRING, "gam", 0};
  LVFINDINFO wrapping{LVFI_STRING | LVFI_WRAP, "alpha", 0};
  // The search starts after the row given, or at row 0 when given -1. "BETA" matches "beta" at row
  // 1, and starting from 1 it finds "Beta" at row 3. Without LVFI_WRAP, a search for "alpha"
  // starting at 0 never comes back to row 0.
  const Case cases[] = {
      {"data", byData, -1, 2},           {"data after its row", byData, 2, -1}, {"absent data", missingData, -1, -1},
      {"text ignoring case", exact, -1, 1}, {"next match", exact, 1, 3},        {"prefix", prefix, -1, 2},
      {"no wrap", {LVFI_STRING, "alpha", 0}, 0, -1}, {"wrap", wrapping, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(list.FindItem(c.find, c.start), c.expected);
  }
}

TEST_F(ListViewTest, HitTestsNameTheRowAndWhereOnIt) {
  CImageList images;
  // A 16-by-16 small image list gives every row an icon area ahead of its label, so icon and label
  // hits can be told apart.
  images.Create(16, 16, ILC_MASK, 1, 0);
  CBitmap icon;
  icon.CreateBitmap(16, 16);
  images.Add(&icon, &icon);
  list.SetImageList(&images, LVSIL_SMALL);
  Fill({{"a", "x"}, {"b", "y"}});
  CRect iconRect, label, second;
  list.GetItemRect(1, &iconRect, LVIR_ICON);
  list.GetItemRect(1, &label, LVIR_LABEL);
  list.GetSubItemRect(1, 1, LVIR_BOUNDS, &second);
  struct Case {
    const char* name;
    CPoint point;
    int row;
    UINT flags;
  };
  // With full-row select, a point on a sub-item counts as the label. The header band gives
  // LVHT_ABOVE, and x 290 lies past the 240 pixels the columns cover.
  const Case cases[] = {
      {"icon", {iconRect.left + 2, iconRect.top + 2}, 1, LVHT_ONITEMICON},
      {"label", {label.left + 3, label.top + 2}, 1, LVHT_ONITEMLABEL},
      {"a sub-item of a full-row list", {second.left + 3, second.top + 2}, 1, LVHT_ONITEMLABEL},
      {"the header", {5, 2}, -1, LVHT_ABOVE},
      {"below the rows", {5, 190}, -1, LVHT_NOWHERE},
      {"right of the columns", {290, label.top + 2}, -1, LVHT_NOWHERE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UINT flags = 0;
    EXPECT_EQ(list.HitTest(c.point, &flags), c.row);
    EXPECT_EQ(flags, c.flags);
  }
  LVHITTESTINFO sub;
  sub.pt = {second.left + 3, second.top + 2};
  // SubItemHitTest returns the row and writes the column into iSubItem.
  EXPECT_EQ(list.SubItemHitTest(sub), 1);
  EXPECT_EQ(sub.iSubItem, 1);
}

TEST_F(ListViewTest, EnsureVisibleScrollsARowIntoTheView) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (int i = 0; i < 60; ++i) rows.emplace_back("row " + std::to_string(i), "");
  Fill(rows);
  const int perPage = list.GetCountPerPage();
  // The page must hold fewer than the 60 rows, or nothing would scroll.
  ASSERT_GT(perPage, 2);
  ASSERT_LT(perPage, 60);
  struct Case {
    int row;
    int top;
  };
  // The cases run in order, each starting from the top the previous case left. For example, with
  // 10 rows per page: row 40 makes the top 31; row 35 is then in view and leaves it at 31; row 10
  // lies above and becomes the top; row 59 makes the top 50.
  const Case cases[] = {{0, 0}, {40, 40 - perPage + 1}, {35, 40 - perPage + 1}, {10, 10}, {59, 59 - perPage + 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_TRUE(list.EnsureVisible(c.row, false));
    EXPECT_EQ(list.GetTopIndex(), c.top);
  }
  // Only rows 0 to 59 exist.
  EXPECT_FALSE(list.EnsureVisible(60, false));
}

// What a sorting page does with the framework's calls: a header click sorts by that column,
// the same header again reverses, and the focused row stays focused and in view.
TEST_F(ListViewTest, SortingByAHeaderKeepsTheCurrentRowAndASecondClickReverses) {
  std::vector<std::pair<std::string, std::string>> rows;
  // Because 37 and 50 share no factor, (i * 37) % 50 yields all 50 values from 0 to 49, so the
  // titles are t1000 to t1049 in a mixed order (i = 1 gives t1037).
  for (int i = 0; i < 50; ++i) rows.emplace_back("t" + std::to_string(1000 + (i * 37) % 50), "");
  rows.emplace_back("ztop", "");
  Fill(rows);
  int sortColumn = -1;
  bool descending = false;
  // A click on the sorted column flips the direction; any other column restarts ascending. The
  // focused row's item data is read before the sort moves it, and afterwards it finds the row
  // again so it can be scrolled into view.
  host.answers[LVN_COLUMNCLICK] = [&](NMHDR* header) {
    const int column = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
    descending = column == sortColumn ? !descending : false;
    sortColumn = column;
    const LPARAM current = list.GetItemData(list.GetNextItem(-1, LVNI_FOCUSED));
    list.SortItemsByColumnText(column, descending);
    LVFINDINFO find{LVFI_PARAM, nullptr, current};
    list.EnsureVisible(list.FindItem(find), false);
    return LRESULT{0};
  };
  // "ztop" is the last row; it sorts last when ascending and first when descending, so the focus
  // has to travel both ways.
  list.SetItemState(50, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);  // "ztop"
  for (int click = 0; click < 2; ++click) {
    SCOPED_TRACE(click);
    list.SendMessage(platform::WM_LBUTTONDOWN, MK_LBUTTON, At(HeaderX(0), 3));
    list.SendMessage(platform::WM_LBUTTONUP, 0, At(HeaderX(0), 3));
    const std::vector<std::string> titles = Titles();
    std::vector<std::string> expected = titles;
    // The expected order is a sorted copy of the list's own titles, so the check covers order and
    // not content.
    std::sort(expected.begin(), expected.end());
    if (click == 1) std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(titles, expected);
    const int focused = list.GetNextItem(-1, LVNI_FOCUSED);
    EXPECT_EQ(list.GetItemText(focused, 0), "ztop");
    EXPECT_EQ(Selected(), (std::vector<int>{focused}));
    EXPECT_GE(focused, list.GetTopIndex());
    EXPECT_LT(focused, list.GetTopIndex() + list.GetCountPerPage());
  }
}

TEST_F(ListViewTest, TextSortsIgnoreCaseWidthAndAccentsAndKeepEqualRowsInTheirOrder) {
  // The second title is "été", and the sixth is a full-width A. The artist column records each
  // row's starting position so the order after the sort can be read.
  Fill({{"c", "1"}, {"\xC3\xA9t\xC3\xA9", "2"}, {"B", "3"}, {"a", "4"}, {"ETE", "5"}, {"\xEF\xBC\xA1", "6"}, {"d", "7"}});
  ASSERT_TRUE(list.SortItemsByColumnText(0, false));
  std::vector<std::string> artists;
  for (int r = 0; r < list.GetItemCount(); ++r) artists.push_back(list.GetItemText(r, 1));
  // a and the full-width A compare equal and keep their order; so do été and ETE.
  EXPECT_EQ(artists, (std::vector<std::string>{"4", "6", "3", "1", "7", "2", "5"}));
}

TEST_F(ListViewTest, ACallersComparisonSortsByItemDataAndStatesTravelWithTheirRows) {
  Fill({{"x", ""}, {"y", ""}, {"z", ""}});
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  // With sign 1 the comparison returns b - a, which sorts by descending item data: 102, 101, 100.
  ASSERT_TRUE(list.SortItems([](LPARAM a, LPARAM b, LPARAM sign) { return static_cast<int>((b - a) * sign); }, 1));
  EXPECT_EQ(Titles(), (std::vector<std::string>{"z", "y", "x"}));
  // The selection set on "x" at row 0 moves with that row to row 2.
  EXPECT_EQ(Selected(), (std::vector<int>{2}));
  EXPECT_EQ(list.GetItemData(0), 102);
}

TEST_F(ListViewTest, LabelEditsAreStartedEndedAndVetoedByTheParent) {
  struct Case {
    const char* name;
    bool vetoBegin;
    LRESULT endAnswer;
    bool escape;
    bool started;
    std::string endText;
    std::string label;
  };
  // A begin answer of 1 vetoes the edit; an end answer of 1 keeps the new text and 0 discards it.
  // A cancelled edit's end notice is expected with the text "(null)".
  const Case cases[] = {
      {"accepted", false, 1, false, true, "Renamed", "Renamed"},
      {"refused at the end", false, 0, false, true, "Renamed", "Old"},
      {"cancelled with Escape", false, 1, true, true, "(null)", "Old"},
      {"refused at the start", true, 1, false, false, "", "Old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a single "Old" row, so a rename left over from one case cannot affect
    // the next.
    list.DeleteAllItems();
    Fill({{"Old", ""}});
    host.notices.clear();
    host.answers[LVN_BEGINLABELEDIT] = [&](NMHDR*) { return LRESULT{c.vetoBegin}; };
    host.answers[LVN_ENDLABELEDIT] = [&](NMHDR*) { return c.endAnswer; };
    EXPECT_EQ(list.EditLabel(0), c.started);
    ASSERT_EQ(host.Count(LVN_BEGINLABELEDIT), 1u);
    EXPECT_EQ(host.Last(LVN_BEGINLABELEDIT)->text, "Old");
    if (c.started) {
      // The editor is looked up as a line edit among the list widget's children, where it must
      // exist while the edit runs.
      auto* editor = list.Widget()->findChild<QLineEdit*>();
      ASSERT_NE(editor, nullptr);
      editor->setText("Renamed");
      // Return ends the edit with its text; Escape cancels it.
      QKeyEvent key(QEvent::KeyPress, c.escape ? Qt::Key_Escape : Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(editor, &key);
      ASSERT_EQ(host.Count(LVN_ENDLABELEDIT), 1u);
      EXPECT_EQ(host.Last(LVN_ENDLABELEDIT)->text, c.endText);
    } else {
      EXPECT_EQ(host.Count(LVN_ENDLABELEDIT), 0u);
    }
    // Whatever the outcome, the edit must have ended by the time the checks run.
    EXPECT_FALSE(list.IsEditingLabel());
    EXPECT_EQ(list.GetItemText(0, 0), c.label);
  }
}

TEST_F(ListViewTest, PressesBecomeClicksDoubleClicksRightClicksAndDrags) {
  Fill({{"a", ""}, {"b", ""}, {"c", ""}});
  const CPoint b = RowPoint(1);
  Click(b);
  // Each kind of press has to be reported with the row under it, row 1.
  list.SendMessage(platform::WM_LBUTTONDBLCLK, MK_LBUTTON, At(b.x, b.y));
  list.SendMessage(platform::WM_RBUTTONDOWN, MK_RBUTTON, At(b.x, b.y));
  list.SendMessage(platform::WM_RBUTTONUP, 0, At(b.x, b.y));
  ASSERT_NE(host.Last(NM_CLICK), nullptr);
  EXPECT_EQ(host.Last(NM_CLICK)->item, 1);
  ASSERT_NE(host.Last(NM_DBLCLK), nullptr);
  EXPECT_EQ(host.Last(NM_DBLCLK)->item, 1);
  ASSERT_NE(host.Last(NM_RCLICK), nullptr);
  EXPECT_EQ(host.Last(NM_RCLICK)->item, 1);

  // Two selected rows dragged from the second: both stay selected, the drag is told once.
  list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  host.notices.clear();
  const CPoint c = RowPoint(2);
  list.SendMessage(platform::WM_LBUTTONDOWN, MK_LBUTTON, At(c.x, c.y));
  // A move of 2 pixels is within the drag distance; the later move of 20 by 30 is past it.
  list.SendMessage(platform::WM_MOUSEMOVE, MK_LBUTTON, At(c.x + 2, c.y + 2));
  EXPECT_EQ(host.Count(LVN_BEGINDRAG), 0u) << "within the drag distance";
  list.SendMessage(platform::WM_MOUSEMOVE, MK_LBUTTON, At(c.x + 20, c.y + 30));
  list.SendMessage(platform::WM_MOUSEMOVE, MK_LBUTTON, At(c.x + 40, c.y + 30));
  list.SendMessage(platform::WM_LBUTTONUP, 0, At(c.x + 40, c.y + 30));
  ASSERT_EQ(host.Count(LVN_BEGINDRAG), 1u);
  EXPECT_EQ(host.Last(LVN_BEGINDRAG)->item, 2);
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2}));
  // A press that became a drag is not reported as a click.
  EXPECT_EQ(host.Count(NM_CLICK), 0u);
  // A plain press and release on one of them selects it alone.
  Click(RowPoint(2));
  EXPECT_EQ(Selected(), (std::vector<int>{2}));
}

// A Ctrl press on a selected row takes it out of the selection at the release, not before: a drag
// from it carries the whole selection, the row among it.
TEST_F(ListViewTest, ACtrlDragFromASelectedRowCarriesItAndACtrlClickDeselectsIt) {
  Fill({{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}});
  Click(RowPoint(1));
  Click(RowPoint(3), MK_CONTROL);
  ASSERT_EQ(Selected(), (std::vector<int>{1, 3}));
  host.notices.clear();
  const CPoint d = RowPoint(3);
  // Ctrl held on the selected row 3: the deselection is held back until the release, so a drag can
  // still carry the row.
  list.SendMessage(platform::WM_LBUTTONDOWN, MK_CONTROL | MK_LBUTTON, At(d.x, d.y));
  EXPECT_EQ(Selected(), (std::vector<int>{1, 3})) << "the press alone changes nothing";
  list.SendMessage(platform::WM_MOUSEMOVE, MK_CONTROL | MK_LBUTTON, At(d.x + 20, d.y + 30));
  ASSERT_EQ(host.Count(LVN_BEGINDRAG), 1u);
  EXPECT_EQ(host.Last(LVN_BEGINDRAG)->item, 3);
  EXPECT_EQ(Selected(), (std::vector<int>{1, 3})) << "the dragged row is among the selected rows";
  // The release ends a drag and so does not deselect the row; only the Ctrl click after it does.
  list.SendMessage(platform::WM_LBUTTONUP, MK_CONTROL, At(d.x + 20, d.y + 30));
  EXPECT_EQ(Selected(), (std::vector<int>{1, 3}));
  Click(RowPoint(3), MK_CONTROL);
  EXPECT_EQ(Selected(), (std::vector<int>{1}));
  EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 3);
}

// A right press on the header is the header's: the rows keep their selection and no row's right
// click is told.
TEST_F(ListViewTest, ARightPressOnTheHeaderLeavesTheRowsAlone) {
  Fill({{"a", ""}, {"b", ""}});
  Click(RowPoint(1));
  host.notices.clear();
  // y 5 is on the header, over column 0.
  list.SendMessage(platform::WM_RBUTTONDOWN, MK_RBUTTON, At(HeaderX(0), 5));
  list.SendMessage(platform::WM_RBUTTONUP, 0, At(HeaderX(0), 5));
  EXPECT_EQ(Selected(), (std::vector<int>{1}));
  EXPECT_EQ(host.Last(NM_RCLICK), nullptr);
  EXPECT_EQ(host.Count(LVN_COLUMNCLICK), 0u);
}

TEST_F(ListViewTest, KeysAreToldFirstAndThenMoveTheFocusedRow) {
  Fill({{"a", ""}, {"b", ""}, {"c", ""}});
  list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  host.notices.clear();
  // The key is reported before the focus moves, with the virtual key code in the notice's item
  // field. Down moves the one selection from row 0 to row 1.
  list.SendMessage(platform::WM_KEYDOWN, VK_DOWN, 1);
  ASSERT_FALSE(host.notices.empty());
  EXPECT_EQ(host.notices.front().code, LVN_KEYDOWN);
  EXPECT_EQ(host.notices.front().item, VK_DOWN);
  EXPECT_EQ(Selected(), (std::vector<int>{1}));
  // End moves the focus to the last row, row 2.
  list.SendMessage(platform::WM_KEYDOWN, VK_END, 1);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 2);
}

TEST_F(ListViewTest, DeletingRowsTellsTheParentAndMovesTheRowsBelowUp) {
  Fill({{"a", ""}, {"b", ""}, {"c", ""}});
  host.notices.clear();
  EXPECT_TRUE(list.DeleteItem(1));
  // There is no row 5, so the call fails and sends no notice.
  EXPECT_FALSE(list.DeleteItem(5));
  ASSERT_EQ(host.Count(LVN_DELETEITEM), 1u);
  // 101 is the item data of "b", the row that was deleted.
  EXPECT_EQ(host.Last(LVN_DELETEITEM)->data, 101);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"a", "c"}));
  // Answering 1 to LVN_DELETEALLITEMS tells the list to send no per-row LVN_DELETEITEM notices.
  host.answers[LVN_DELETEALLITEMS] = [](NMHDR*) { return LRESULT{1}; };
  EXPECT_TRUE(list.DeleteAllItems());
  EXPECT_EQ(list.GetItemCount(), 0);
  EXPECT_EQ(host.Count(LVN_DELETEITEM), 1u) << "the parent asked for no per-row notices";
}

TEST_F(ListViewTest, CustomDrawColoursARowAsTheParentSays) {
  Fill({{"a", ""}, {"b", ""}});
  constexpr COLORREF kBack = RGB(10, 200, 30);
  host.answers[NM_CUSTOMDRAW] = [](NMHDR* header) {
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    // Answering the prepaint stage with CDRF_NOTIFYITEMDRAW asks for the per-item stages; without
    // it the item stage where the colour is set would never be reached.
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && draw->nmcd.dwItemSpec == 1) draw->clrTextBk = kBack;
    return CDRF_DODEFAULT;
  };
  list.SendMessage(platform::WM_PAINT);
  CRect row;
  list.GetItemRect(1, &row, LVIR_BOUNDS);
  // The pixel is taken 3 pixels in from the row's right end and 1 below its top, away from the
  // text, where only the background shows.
  const QRgb seen = list.Surface().pixel(row.right - 3, row.top + 1);
  EXPECT_EQ(RGB(qRed(seen), qGreen(seen), qBlue(seen)), kBack);
  list.GetItemRect(0, &row, LVIR_BOUNDS);
  const QRgb plain = list.Surface().pixel(row.right - 3, row.top + 1);
  EXPECT_EQ(RGB(qRed(plain), qGreen(plain), qBlue(plain)), GetSysColor(COLOR_WINDOW));
}

TEST_F(ListViewTest, ASelectedRowOfAnUnfocusedListShowsInTheFaceColour) {
  Fill({{"a", ""}, {"b", ""}});
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  // The list must not have the focus, because the colour checked here is the one used by a list
  // without it.
  ASSERT_FALSE(list.HasFocus());
  list.SendMessage(platform::WM_PAINT);
  CRect row;
  list.GetItemRect(1, &row, LVIR_BOUNDS);
  const QRgb seen = list.Surface().pixel(row.right - 3, row.top + 1);
  EXPECT_EQ(RGB(qRed(seen), qGreen(seen), qBlue(seen)), GetSysColor(COLOR_BTNFACE));
}

TEST_F(ListViewTest, ARowDragImageHoldsTheRowsLabel) {
  Fill({{"A long enough title", ""}});
  CPoint corner{-1, -1};
  // The unique_ptr takes over the returned image list; corner starts at -1, -1 so that an
  // unwritten value would show.
  std::unique_ptr<CImageList> image(list.CreateDragImage(0, &corner));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetImageCount(), 1);
  EXPECT_GT(image->GetIconSize().cx, 40);
  // The image's top is expected to be row 0's top.
  EXPECT_EQ(corner.y, 0 + [&] { CRect r; list.GetItemRect(0, &r, LVIR_BOUNDS); return r.top; }());
  // There is no row 3, so no image is made.
  EXPECT_EQ(list.CreateDragImage(3, nullptr), nullptr);
}

namespace {

// The organizer's list of tracks in small, in report view: rows of titles and artists, in
// columns laid out as the layout says.
class TrackRows {
 public:
  // The layout decides which column holds the titles and which column is shown first.
  enum class Layout {
    kTitleFirst,      // title, artist
    kIconsFirst,      // a column of icons alone (no texts), then title, artist
    kArtistInFront,   // title, artist, the artist's header dragged in front
  };
  // The rows are, in order: Alpha, Beta, Élan, elephant, Omega, Rain, Rhapsody, Road, Rock, Rondo,
  // Track 01 to Track 40, and Zulu. Zulu is the only row whose artist is not "Zed". The id 1009
  // differs from the fixture list's 1008.
  TrackRows(ControlHost& host, Layout layout) {
    EXPECT_TRUE(list.Create("", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect{0, 0, 300, 200}, &host, 1009));
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    const bool icons = layout == Layout::kIconsFirst;
    // m_title is the column holding the titles: 1 when an icon column comes first, otherwise 0.
    m_title = icons ? 1 : 0;
    if (icons) list.InsertColumn(0, "Icon", LVCFMT_LEFT, 22);
    list.InsertColumn(m_title, "Title", LVCFMT_LEFT, 120);
    list.InsertColumn(m_title + 1, "Artist", LVCFMT_LEFT, 100);
    std::vector<std::pair<std::string, std::string>> rows;
    for (const char* title : {"Alpha", "Beta", "\xc3\x89lan", "elephant", "Omega", "Rain", "Rhapsody", "Road", "Rock", "Rondo"})
      rows.emplace_back(title, "Zed");
    for (int number = 1; number <= 40; ++number) {
      char title[16];
      // "%02d" pads to two digits, "Track 01" to "Track 40", which fits in 16 bytes with the
      // terminator.
      std::snprintf(title, sizeof title, "Track %02d", number);
      rows.emplace_back(title, "Zed");
    }
    rows.emplace_back("Zulu", "Queen");
    for (const auto& [title, artist] : rows) {
      // With the icon layout column 0 gets an empty text, so a search that read only column 0
      // would find nothing.
      const int row = list.InsertItem(list.GetItemCount(), icons ? "" : title);
      if (icons) list.SetItemText(row, m_title, title);
      list.SetItemText(row, m_title + 1, artist);
    }
    if (layout == Layout::kArtistInFront) {
      // {1, 0} shows the artist column ahead of the title column, without changing which column
      // holds which text.
      const int order[] = {1, 0};
      EXPECT_TRUE(list.SetColumnOrderArray(2, order));
    }
  }
  int Row(const std::string& title) const {
    for (int row = 0; row < list.GetItemCount(); ++row)
      if (list.GetItemText(row, m_title) == title) return row;
    return -1;
  }
  void Choose(const std::string& title) {
    const int row = Row(title);
    // The selection mark is set as well, so that later moves start from this row.
    list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetSelectionMark(row);
  }
  // The focused row's title, and whether it is the one row selected.
  std::string Focused() const {
    const int row = list.GetNextItem(-1, LVNI_FOCUSED);
    return row >= 0 ? list.GetItemText(row, m_title) : "(none)";
  }
  bool FocusedAlone() const {
    const int row = list.GetNextItem(-1, LVNI_FOCUSED);
    // True only when exactly one row is selected and that row is the focused one.
    return list.GetSelectedCount() == 1 && list.GetNextItem(-1, LVNI_SELECTED) == row;
  }

  CListCtrl list;

 private:
  int m_title = 0;
};

}  // namespace

// Typed text moves the focus and the selection to the next row whose text in the first column
// shown starts with it, without regard to case and accents; letters in quick succession make
// one prefix, the same letter again steps on, a pause or another key starts anew.
TEST_F(ListViewTest, TypedTextMovesToTheNextRowThatStartsWithIt) {
  using Layout = TrackRows::Layout;
  struct Case {
    const char* name;
    std::string start;
    std::vector<std::string> steps;
    int interval;
    std::string focused;
    Layout layout = Layout::kTitleFirst;
  };
  // From Beta, "r" reaches Rain, and a second "r" steps on to Rhapsody. "ro" goes straight to
  // Road, and "roc" to Rock. In "ele", the "e" reaches Élan and "ele" passes on to elephant. After
  // a pause "ro" means "r" to Rain, then a new "o" search that wraps around to Omega. "Track 02"
  // does not start with "track 2", so the first match is Track 20.
  const Case cases[] = {
      {"a letter", "Beta", {"r"}, kQuickSuccession, "Rain"},
      {"the same letter again", "Beta", {"rr"}, kQuickSuccession, "Rhapsody"},
      {"the same letter thrice", "Beta", {"rrr"}, kQuickSuccession, "Road"},
      {"letters in quick succession", "Beta", {"ro"}, kQuickSuccession, "Road"},
      {"a longer prefix stays on a row that still matches", "Beta", {"roc"}, kQuickSuccession, "Rock"},
      {"capitals, typed with Shift, select the row alone", "Beta", {"RO"}, kQuickSuccession, "Road"},
      {"accents, typed or in the text", "Beta", {"\xc3\xa9la"}, kQuickSuccession, "\xc3\x89lan"},
      {"past a row the prefix leaves", "Beta", {"ele"}, kQuickSuccession, "elephant"},
      {"spaces and digits", "Alpha", {"track 2"}, kQuickSuccession, "Track 20"},
      {"after a pause a new search", "Beta", {"ro"}, kEveryKeyAPause, "Omega"},
      {"after a pause the same letter on", "Beta", {"rr"}, kEveryKeyAPause, "Rhapsody"},
      {"nothing matches", "Beta", {"x"}, kQuickSuccession, "Beta"},
      {"round past the end", "Rondo", {"a"}, kQuickSuccession, "Alpha"},
      {"a move by another key between letters starts a new search", "Beta", {"r", "<Down>", "o"}, kQuickSuccession, "Omega"},
      {"a first column of icons alone is passed over", "Beta", {"ro"}, kQuickSuccession, "Road", Layout::kIconsFirst},
      {"the column shown first, wherever it was made", "Beta", {"q"}, kQuickSuccession, "Zulu", Layout::kArtistInFront},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds its own rows, which are destroyed at the end of the iteration.
    TrackRows tracks(host, c.layout);
    // The case's key interval is kept for this iteration's presses.
    InputInterval interval(c.interval);
    tracks.Choose(c.start);
    for (const std::string& step : c.steps) PressKeys(tracks.list, step);
    EXPECT_EQ(tracks.Focused(), c.focused);
    EXPECT_TRUE(tracks.FocusedAlone());
  }
}

// A typed letter's move is told to the parent as an arrow key's is: its key first (a letter
// without a key code of its own as VK_PACKET), then the same changes of the rows' states; the
// row it reaches is scrolled into view, and the parent may refuse the move.
TEST_F(ListViewTest, ATypedMoveIsToldAsAnArrowKeysMove) {
  InputInterval interval(kEveryKeyAPause);
  // Each run starts from fresh rows and cleared notices, so the copy it returns holds only what
  // the step caused.
  const auto movedBy = [this](const std::string& step, const char* from) {
    TrackRows tracks(host, TrackRows::Layout::kTitleFirst);
    tracks.Choose(from);
    host.notices.clear();
    PressKeys(tracks.list, step);
    return host.notices;
  };
  const auto sameChanges = [](const std::vector<ControlHost::Notice>& typed, const std::vector<ControlHost::Notice>& arrow) {
    ASSERT_EQ(typed.size(), arrow.size());
    // The comparison starts at index 1 because the first notice is the key itself, whose code
    // differs between an arrow and a letter.
    for (size_t k = 1; k < typed.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(typed[k].code, arrow[k].code);
      EXPECT_EQ(typed[k].item, arrow[k].item);
      EXPECT_EQ(typed[k].newState, arrow[k].newState);
      EXPECT_EQ(typed[k].oldState, arrow[k].oldState);
    }
  };
  const std::vector<ControlHost::Notice> arrow = movedBy("<Down>", "Beta");
  ASSERT_FALSE(arrow.empty());
  ASSERT_TRUE(std::any_of(arrow.begin(), arrow.end(), [](const ControlHost::Notice& n) { return n.code == LVN_ITEMCHANGED; }));
  // From Beta, Down, "e", "é" and "E" all reach Élan, the next row, so all of them must cause the
  // same state changes.
  for (const std::string& letter : {std::string("e"), std::string("\xc3\xa9"), std::string("E")}) {
    SCOPED_TRACE(letter);
    const std::vector<ControlHost::Notice> typed = movedBy(letter, "Beta");
    ASSERT_FALSE(typed.empty());
    EXPECT_EQ(typed.front().code, LVN_KEYDOWN);
    // "e" and "E" share the key code 'E'; "é", which has no key code of its own, arrives as
    // VK_PACKET.
    EXPECT_EQ(typed.front().item, letter == "\xc3\xa9" ? VK_PACKET : 'E');
    sameChanges(typed, arrow);
  }

  TrackRows tracks(host, TrackRows::Layout::kTitleFirst);
  tracks.Choose("Alpha");
  // Zulu is the last of 51 rows, so reaching it requires scrolling.
  PressKeys(tracks.list, "z");
  const int zulu = tracks.Row("Zulu");
  EXPECT_EQ(tracks.Focused(), "Zulu");
  EXPECT_LE(tracks.list.GetTopIndex(), zulu);
  EXPECT_LT(zulu, tracks.list.GetTopIndex() + tracks.list.GetCountPerPage());
  // With the change refused, "a" must leave the focus on Zulu; the answer is then removed from the
  // host again.
  host.answers[LVN_ITEMCHANGING] = [](NMHDR*) { return LRESULT{1}; };
  PressKeys(tracks.list, "a");
  EXPECT_EQ(tracks.Focused(), "Zulu");
  host.answers.erase(LVN_ITEMCHANGING);
}
