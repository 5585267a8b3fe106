// The tree view, driven by its messages and by mouse and key messages as a user's presses
// arrive, with the parent's notifications written down by a host window.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyleHints>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/smoothed_ink.h"
#include "control_host.h"
#include "typed_keys.h"
#include "framework/image_list.h"
#include "framework/sys_colors.h"
#include "framework/tree_ctrl.h"
#include "platform/qt_message_pump.h"

using namespace framework;
using frameworktest::At;
using frameworktest::ControlHost;
using frameworktest::InputInterval;
using frameworktest::kEveryKeyAPause;
using frameworktest::kQuickSuccession;
using frameworktest::PressKeys;

namespace {

// Each test gets a fresh ControlHost and a tree created as its child with id 1202. The host
// records every notice the tree sends in notices, and for a code found in answers it returns that
// function's result to the tree.
class TreeViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // TVS_EDITLABELS lets EditLabel start an edit in the label tests.
    ASSERT_TRUE(tree.Create("", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS,
                            CRect{0, 0, 250, 200}, &host, 1202));
  }
  std::vector<std::string> Children(HTREEITEM parent) const {
    std::vector<std::string> texts;
    // A null parent lists the root items; the walk follows next-sibling links until one gives
    // null.
    for (HTREEITEM item = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
      texts.push_back(tree.GetItemText(item));
    return texts;
  }
  CPoint LabelPoint(HTREEITEM item) const {
    // Passing true asks for the label's rect alone. The point lies 3 pixels inside its left edge
    // at half its height, so a label from (40, 18) to (100, 36) gives (43, 27).
    CRect rect;
    EXPECT_TRUE(tree.GetItemRect(item, &rect, true));
    return {rect.left + 3, rect.top + rect.Height() / 2};
  }

  // host is declared before tree, so the tree is destroyed first and its parent outlives it.
  ControlHost host;
  CTreeCtrl tree;
};

}  // namespace

TEST_F(TreeViewTest, ItemsGoFirstLastSortedOrAfterASibling) {
  struct Step {
    const char* text;
    HTREEITEM after;  // null: after the item named by afterText
    const char* afterText;
  };
  HTREEITEM list = tree.InsertItem("List");
  std::map<std::string, HTREEITEM> made;
  // Traced: m, z gives m z; a first gives a m z; N goes before z, the first item that sorts after
  // it, giving a m N z; b after a gives a b m N z; B ties with b, so it goes before m, giving a b
  // B m N z; y after z stays there even though it sorts before z.
  const Step steps[] = {{"m", TVI_LAST, ""},   {"z", TVI_LAST, ""},  {"a", TVI_FIRST, ""}, {"N", TVI_SORT, ""},
                        {"b", nullptr, "a"}, {"B", TVI_SORT, ""}, {"y", nullptr, "z"}};
  for (const Step& step : steps) {
    // A step with a null place names its sibling by text, looked up among the items made so far.
    HTREEITEM after = step.after ? step.after : made.at(step.afterText);
    made[step.text] = tree.InsertItem(step.text, list, after);
    ASSERT_NE(made[step.text], nullptr) << step.text;
  }
  // TVI_SORT puts an item before the first that sorts after it, without regard to case.
  EXPECT_EQ(Children(list), (std::vector<std::string>{"a", "b", "B", "m", "N", "z", "y"}));
  // An item of another parent as the place: the new one goes last.
  HTREEITEM other = tree.InsertItem("Other");
  // other is a root item, not a child of list.
  tree.InsertItem("last", list, other);
  EXPECT_EQ(Children(list).back(), "last");
  EXPECT_EQ(tree.InsertItem("x", reinterpret_cast<HTREEITEM>(uintptr_t{999999})), nullptr) << "a parent that does not exist";
  // 10 counts every item in the tree, roots included: List, its seven children, Other and last.
  EXPECT_EQ(platform::SendMessage(tree.GetSafeHwnd(), TVM_GETCOUNT, 0, 0), 10);
}

TEST_F(TreeViewTest, WalksDeletionsAndHandlesOfDeletedItems) {
  // This overload also sets the item data: 11 here and 22 for child. The delete notices report
  // this data back.
  HTREEITEM first = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "first", 0, 0, 0, 0, 11, TVI_ROOT, TVI_LAST);
  HTREEITEM second = tree.InsertItem("second");
  HTREEITEM child = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "child", 0, 0, 0, 0, 22, first, TVI_LAST);
  HTREEITEM grandchild = tree.InsertItem("grandchild", child);
  HTREEITEM sibling = tree.InsertItem("sibling", first);
  EXPECT_EQ(tree.GetRootItem(), first);
  EXPECT_EQ(tree.GetNextSiblingItem(first), second);
  EXPECT_EQ(tree.GetPrevSiblingItem(second), first);
  EXPECT_EQ(tree.GetChildItem(first), child);
  EXPECT_EQ(tree.GetParentItem(grandchild), child);
  EXPECT_EQ(tree.GetParentItem(first), nullptr);
  EXPECT_EQ(tree.GetItemData(child), 22);
  EXPECT_TRUE(tree.ItemHasChildren(first));
  EXPECT_FALSE(tree.ItemHasChildren(second));

  // Deleting an item deletes its children first, each one told.
  host.notices.clear();
  // child holds grandchild, so two notices come: grandchild's first, then child's, carrying
  // child's data 22.
  EXPECT_TRUE(tree.DeleteItem(child));
  ASSERT_EQ(host.Count(TVN_DELETEITEM), 2u);
  EXPECT_EQ(host.notices[0].treeItem, grandchild);
  EXPECT_EQ(host.notices[1].data, 22);
  EXPECT_EQ(tree.GetChildItem(first), sibling);
  // The 3 items left are first, second and sibling, because child's whole subtree is gone.
  EXPECT_EQ(tree.GetCount(), 3u);
  // The handles of deleted items name nothing from now on.
  EXPECT_FALSE(tree.DeleteItem(child));
  EXPECT_EQ(tree.GetItemText(grandchild), "");
  EXPECT_FALSE(tree.SetItemData(child, 5));
  // A fresh item takes none of the handles just freed, so a stale handle can't name it.
  HTREEITEM again = tree.InsertItem("again", first);
  EXPECT_NE(again, child);
  EXPECT_NE(again, grandchild);

  EXPECT_TRUE(tree.DeleteAllItems());
  EXPECT_EQ(tree.GetCount(), 0u);
  EXPECT_EQ(tree.GetRootItem(), nullptr);
}

// A list "L" of tracks 1, 2, 3 and a second list "M": which item is selected after a deletion,
// and that the change is told as one the program made.
TEST_F(TreeViewTest, DeletingTheSelectedItemSelectsItsNextSiblingElseThePreviousElseItsParent) {
  // Each case rebuilds the tree, and after names the item expected to be selected once deleted is
  // gone. For "a list whose track is selected", deleting L takes track 2 with it and selects M,
  // L's next sibling.
  const struct {
    const char* name;
    const char* selected;
    const char* deleted;
    const char* after;  // "" for no selection
  } cases[] = {
      {"a middle track", "2", "2", "3"},
      {"the last track", "3", "3", "2"},
      {"a list whose track is selected", "2", "L", "M"},
      {"another item", "2", "1", "2"},
      {"the last list", "M", "M", "L"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tree.DeleteAllItems();
    std::map<std::string, HTREEITEM> items;
    items["L"] = tree.InsertItem("L");
    for (const char* track : {"1", "2", "3"}) items[track] = tree.InsertItem(track, items["L"]);
    items["M"] = tree.InsertItem("M");
    tree.Expand(items["L"], TVE_EXPAND);
    tree.SelectItem(items[c.selected]);
    host.notices.clear();
    ASSERT_TRUE(tree.DeleteItem(items[c.deleted]));
    const HTREEITEM expected = *c.after ? items[c.after] : nullptr;
    EXPECT_EQ(tree.GetSelectedItem(), expected);
    // When the selection stays where it was, as in "another item", no change notice is checked;
    // only a moved selection must be told.
    if (expected && expected != items[c.selected]) {
      ASSERT_NE(host.Last(TVN_SELCHANGED), nullptr);
      EXPECT_EQ(host.Last(TVN_SELCHANGED)->treeItem, expected);
      EXPECT_EQ(host.Last(TVN_SELCHANGED)->action, TVC_UNKNOWN);
    }
  }
  // The only item, and every item at once: nothing is left to select.
  tree.DeleteAllItems();
  HTREEITEM only = tree.InsertItem("only");
  tree.SelectItem(only);
  EXPECT_TRUE(tree.DeleteItem(only));
  EXPECT_EQ(tree.GetSelectedItem(), nullptr);
  HTREEITEM a = tree.InsertItem("a");
  tree.InsertItem("b");
  tree.SelectItem(a);
  EXPECT_TRUE(tree.DeleteAllItems());
  EXPECT_EQ(tree.GetSelectedItem(), nullptr);
}

TEST_F(TreeViewTest, ExpansionDecidesWhichItemsShowAndACollapseMovesTheSelectionUp) {
  HTREEITEM a = tree.InsertItem("a");
  HTREEITEM a1 = tree.InsertItem("a1", a);
  HTREEITEM b = tree.InsertItem("b");
  // a starts collapsed, so its child is skipped and the item shown after a is b.
  EXPECT_EQ(tree.GetNextVisibleItem(a), b);
  EXPECT_TRUE(tree.Expand(a, TVE_EXPAND));
  EXPECT_EQ(tree.GetItemState(a, TVIS_EXPANDED), TVIS_EXPANDED);
  EXPECT_EQ(tree.GetNextVisibleItem(a), a1);
  EXPECT_EQ(tree.GetNextVisibleItem(a1), b);
  tree.SelectItem(a1);
  host.notices.clear();
  // a is expanded, so the toggle collapses it, and the selection on the now-hidden a1 moves up to
  // a.
  EXPECT_TRUE(tree.Expand(a, TVE_TOGGLE));
  EXPECT_EQ(tree.GetSelectedItem(), a);
  EXPECT_EQ(host.Count(TVN_ITEMEXPANDING), 0u) << "the program's expansions are not told";
  // Selecting a hidden item shows it.
  EXPECT_TRUE(tree.SelectItem(a1));
  EXPECT_EQ(tree.GetItemState(a, TVIS_EXPANDED), TVIS_EXPANDED);
}

TEST_F(TreeViewTest, SelectionChangesSayWhoMadeThemAndCanBeRefused) {
  HTREEITEM a = tree.InsertItem("a");
  HTREEITEM b = tree.InsertItem("b");
  tree.SelectItem(a);
  ASSERT_NE(host.Last(TVN_SELCHANGED), nullptr);
  EXPECT_EQ(host.Last(TVN_SELCHANGED)->action, TVC_UNKNOWN);
  const CPoint onB = LabelPoint(b);
  // One press and release on b's label: the change is marked as made by mouse, and a single
  // NM_CLICK follows.
  tree.SendMessage(platform::WM_LBUTTONDOWN, MK_LBUTTON, At(onB.x, onB.y));
  tree.SendMessage(platform::WM_LBUTTONUP, 0, At(onB.x, onB.y));
  EXPECT_EQ(host.Last(TVN_SELCHANGED)->action, TVC_BYMOUSE);
  EXPECT_EQ(host.Last(TVN_SELCHANGED)->treeItem, b);
  EXPECT_EQ(host.Count(NM_CLICK), 1u);
  // VK_UP, with a repeat count of 1, moves the selection from b to a, the item above it.
  tree.SendMessage(platform::WM_KEYDOWN, VK_UP, 1);
  EXPECT_EQ(host.Last(TVN_SELCHANGED)->action, TVC_BYKEYBOARD);
  EXPECT_EQ(tree.GetSelectedItem(), a);
  // The key was told before it moved the selection.
  size_t key = 0, change = 0;
  // Keeps the index of the last notice of each code, so the comparison below checks that the key
  // notice came before the change it caused.
  for (size_t i = 0; i < host.notices.size(); ++i) {
    if (host.notices[i].code == TVN_KEYDOWN) key = i;
    if (host.notices[i].code == TVN_SELCHANGED) change = i;
  }
  EXPECT_LT(key, change);
  // An answer of 1 to TVN_SELCHANGING refuses the change: SelectItem fails and a stays selected.
  host.answers[TVN_SELCHANGING] = [](NMHDR*) { return LRESULT{1}; };
  EXPECT_FALSE(tree.SelectItem(b));
  EXPECT_EQ(tree.GetSelectedItem(), a);
}

TEST_F(TreeViewTest, HitTestsNameTheItemAndWhereOnIt) {
  CImageList images;
  // Two 16 by 16 images are cut from one 32 by 16 strip, so items carry icons and the hit tests
  // find an icon area left of each label.
  images.Create(16, 16, ILC_MASK, 2, 0);
  CBitmap strip;
  strip.CreateBitmap(32, 16);
  images.Add(&strip, &strip);
  tree.SetImageList(&images, TVSIL_NORMAL);
  HTREEITEM list = tree.InsertItem("List", 0, 0);
  HTREEITEM track = tree.InsertItem("Track", 1, 1, list);
  tree.Expand(list, TVE_EXPAND);
  CRect label, row;
  // true gives the label alone; false gives the whole row.
  tree.GetItemRect(track, &label, true);
  tree.GetItemRect(track, &row, false);
  const int middle = label.top + label.Height() / 2;
  CRect listLabel;
  tree.GetItemRect(list, &listLabel, true);
  struct Case {
    const char* name;
    CPoint point;
    HTREEITEM item;
    UINT flags;
  };
  // The button point steps back from the list's label by 16 for the icon, then 3 and 9 more; a
  // label whose left is 45 and top is 0 gives (17, 5). y = 150 lies below the tree's two rows.
  const Case cases[] = {
      {"label", {label.left + 2, middle}, track, TVHT_ONITEMLABEL},
      {"icon", {label.left - 5, middle}, track, TVHT_ONITEMICON},
      {"indent", {2, middle}, track, TVHT_ONITEMINDENT},
      {"right of the label", {label.right + 5, middle}, track, TVHT_ONITEMRIGHT},
      {"button of an item with children", {listLabel.left - 16 - 3 - 9, listLabel.top + 5}, list, TVHT_ONITEMBUTTON},
      {"below the items", {10, 150}, nullptr, TVHT_NOWHERE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UINT flags = 0;
    EXPECT_EQ(tree.HitTest(c.point, &flags), c.item);
    EXPECT_EQ(flags, c.flags);
  }
  // A press on the button toggles the item, and the user's expansion is told.
  tree.SendMessage(platform::WM_LBUTTONDOWN, MK_LBUTTON, At(cases[4].point.x, cases[4].point.y));
  // cases[4] is the button point. list was expanded above, so the press collapses it and tells one
  // TVN_ITEMEXPANDED.
  EXPECT_EQ(tree.GetItemState(list, TVIS_EXPANDED), 0u);
  EXPECT_EQ(host.Count(TVN_ITEMEXPANDED), 1u);
  // The image list is local to this test, while the tree lives on in the fixture, so the tree
  // drops it first.
  tree.SetImageList(nullptr, TVSIL_NORMAL);
}

TEST_F(TreeViewTest, LabelEditsAreStartedEndedAndVetoedByTheParent) {
  struct Case {
    const char* name;
    bool vetoBegin;
    LRESULT endAnswer;
    bool escape;
    bool started;
    std::string endText;
    std::string label;
  };
  // endAnswer is the parent's reply to TVN_ENDLABELEDIT: 1 keeps the typed text, and 0 keeps the
  // old label even though the notice carried the new one. A cancelled edit's notice is recorded as
  // "(null)". A begin answer of 1 refuses the edit, yet its notice is still sent once.
  const Case cases[] = {
      {"accepted", false, 1, false, true, "Road Trip", "Road Trip"},
      {"the parent sets the text itself and answers 0", false, 0, false, true, "Road Trip", "Mix"},
      {"cancelled with Escape", false, 1, true, true, "(null)", "Mix"},
      {"refused at the start", true, 1, false, false, "", "Mix"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree.DeleteAllItems();
    HTREEITEM item = tree.InsertItem("Mix");
    host.notices.clear();
    host.answers[TVN_BEGINLABELEDIT] = [&](NMHDR*) { return LRESULT{c.vetoBegin}; };
    host.answers[TVN_ENDLABELEDIT] = [&](NMHDR*) { return c.endAnswer; };
    EXPECT_EQ(tree.EditLabel(item), c.started);
    ASSERT_EQ(host.Count(TVN_BEGINLABELEDIT), 1u);
    EXPECT_EQ(host.Last(TVN_BEGINLABELEDIT)->text, "Mix");
    EXPECT_EQ(host.Last(TVN_BEGINLABELEDIT)->treeItem, item);
    if (c.started) {
      // The editor is a QLineEdit child of the tree's widget. Setting its text and sending Return
      // or Escape ends the edit as a user's keys would.
      auto* editor = tree.Widget()->findChild<QLineEdit*>();
      ASSERT_NE(editor, nullptr);
      editor->setText("Road Trip");
      QKeyEvent key(QEvent::KeyPress, c.escape ? Qt::Key_Escape : Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(editor, &key);
      ASSERT_EQ(host.Count(TVN_ENDLABELEDIT), 1u);
      EXPECT_EQ(host.Last(TVN_ENDLABELEDIT)->text, c.endText);
    }
    // Each case ends with no edit open and with the label as the parent's answer left it.
    EXPECT_FALSE(tree.IsEditingLabel());
    EXPECT_EQ(tree.GetItemText(item), c.label);
  }
  // The box grows with a name longer than the old one, so that all of it shows, but not beyond
  // the tree's right edge.
  HTREEITEM shortName = tree.InsertItem("M");
  // This item and the ones below share the tree left by the last case.
  host.answers.clear();
  ASSERT_TRUE(tree.EditLabel(shortName));
  auto* editor = tree.Widget()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  const int before = editor->width();
  editor->setText("A much longer name for the list");
  EXPECT_GT(editor->width(), before);
  EXPECT_GE(editor->width(), editor->fontMetrics().horizontalAdvance(editor->text()));
  // 200 'W's are far wider than the 250-pixel tree, so only the clamp to its right edge can keep
  // the box inside.
  editor->setText(std::string(200, 'W').c_str());
  EXPECT_LE(editor->x() + editor->width(), tree.Widget()->width());
  // Ends this edit so the next part starts with none open.
  tree.EndEditLabelNow(true);

  // An item deleted while its label is edited ends the edit as a cancelled one.
  HTREEITEM gone = tree.InsertItem("gone");
  host.answers.clear();
  host.notices.clear();
  ASSERT_TRUE(tree.EditLabel(gone));
  // Deleting the item being edited ends the edit and sends one TVN_ENDLABELEDIT whose text is
  // recorded as "(null)".
  EXPECT_TRUE(tree.DeleteItem(gone));
  EXPECT_FALSE(tree.IsEditingLabel());
  ASSERT_EQ(host.Count(TVN_ENDLABELEDIT), 1u);
  EXPECT_EQ(host.Last(TVN_ENDLABELEDIT)->text, "(null)");
}

// A click on the label of the item that is selected already edits it, once the double-click time
// has passed: not a click that selects the item, and not the first click of a double click.
TEST_F(TreeViewTest, ASecondClickOnTheSelectedLabelEditsItUnlessADoubleClickFollows) {
  const HTREEITEM mix = tree.InsertItem("Mix");
  tree.InsertItem("Other");
  const CPoint p = LabelPoint(mix);
  const int doubleClickMs = QGuiApplication::styleHints()->mouseDoubleClickInterval();
  // The tree holds the keyboard of the active window, as after a user's click.
  QWidget* window = tree.Widget()->window();
  host.ShowWindow(SW_SHOW);
  // Activation arrives through the event loop, so the loop is pumped until it comes, for at most 5
  // seconds.
  tree.SetForegroundWindow();
  QElapsedTimer activating;
  activating.start();
  while (QApplication::activeWindow() != window && activating.elapsed() < 5000) platform::WaitAndPumpMessages(10);
  ASSERT_EQ(QApplication::activeWindow(), window);
  // Pumps until the label editor shows, or for twice the double-click time.
  auto editorShows = [&] {
    // The limit is 2 * doubleClickMs + 200, so with a 400 ms setting the wait gives up after 1000
    // ms.
    QElapsedTimer waited;
    waited.start();
    while (!tree.IsEditingLabel() && waited.elapsed() < 2 * doubleClickMs + 200) platform::WaitAndPumpMessages(10);
    return tree.IsEditingLabel();
  };
  const struct {
    const char* name;
    bool doubleClick;
    bool edits;
  } cases[] = {{"the click that selects it", false, false},
               {"a click on it selected", false, true},
               {"a double click on it selected", true, false}};
  // The cases run in order on the same tree. The first click selects Mix; the second finds it
  // already selected and edits it; the third is followed by a double click, so no edit comes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tree.SendMessage(platform::WM_LBUTTONDOWN, MK_LBUTTON, At(p.x, p.y));
    tree.SendMessage(platform::WM_LBUTTONUP, 0, At(p.x, p.y));
    if (c.doubleClick) {
      tree.SendMessage(platform::WM_LBUTTONDBLCLK, MK_LBUTTON, At(p.x, p.y));
      tree.SendMessage(platform::WM_LBUTTONUP, 0, At(p.x, p.y));
    }
    ASSERT_EQ(tree.GetSelectedItem(), mix);
    EXPECT_EQ(editorShows(), c.edits);
    // Closes any edit that opened, so the next case begins with none.
    if (tree.IsEditingLabel()) tree.EndEditLabelNow(true);
  }
}

TEST_F(TreeViewTest, PressAndMoveBeginsADragOfTheItemAndDoubleClicksToggle) {
  HTREEITEM list = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "List", 0, 0, 0, 0, 7, TVI_ROOT, TVI_LAST);
  tree.InsertItem("Track", list);
  const CPoint p = LabelPoint(list);
  // A move of 3 pixels with the button held begins no drag, but one of 30 across and 20 down does.
  // The release after a drag sends no NM_CLICK.
  tree.SendMessage(platform::WM_LBUTTONDOWN, MK_LBUTTON, At(p.x, p.y));
  tree.SendMessage(platform::WM_MOUSEMOVE, MK_LBUTTON, At(p.x + 3, p.y));
  EXPECT_EQ(host.Count(TVN_BEGINDRAG), 0u);
  tree.SendMessage(platform::WM_MOUSEMOVE, MK_LBUTTON, At(p.x + 30, p.y + 20));
  tree.SendMessage(platform::WM_LBUTTONUP, 0, At(p.x + 30, p.y + 20));
  ASSERT_EQ(host.Count(TVN_BEGINDRAG), 1u);
  EXPECT_EQ(host.Last(TVN_BEGINDRAG)->treeItem, list);
  EXPECT_EQ(host.Last(TVN_BEGINDRAG)->data, 7);
  EXPECT_EQ(host.Count(NM_CLICK), 0u);

  // list starts collapsed, so the double click sends NM_DBLCLK and expands it.
  tree.SendMessage(platform::WM_LBUTTONDBLCLK, MK_LBUTTON, At(p.x, p.y));
  EXPECT_EQ(host.Count(NM_DBLCLK), 1u);
  EXPECT_EQ(tree.GetItemState(list, TVIS_EXPANDED), TVIS_EXPANDED);
  // A parent that takes the double click keeps the item as it is.
  host.answers[NM_DBLCLK] = [](NMHDR*) { return LRESULT{1}; };
  // Answered 1, the parent takes the double click, so this second one does not toggle list back
  // and it stays expanded.
  tree.SendMessage(platform::WM_LBUTTONDBLCLK, MK_LBUTTON, At(p.x, p.y));
  EXPECT_EQ(tree.GetItemState(list, TVIS_EXPANDED), TVIS_EXPANDED);
  // A right press and release send one NM_RCLICK.
  tree.SendMessage(platform::WM_RBUTTONDOWN, MK_RBUTTON, At(p.x, p.y));
  tree.SendMessage(platform::WM_RBUTTONUP, 0, At(p.x, p.y));
  EXPECT_EQ(host.Count(NM_RCLICK), 1u);
}

TEST_F(TreeViewTest, ChildrenSortByLabelOrByTheCallersComparison) {
  HTREEITEM root = tree.InsertItem("root");
  const char* labels[] = {"delta", "Alpha", "charlie", "BRAVO"};
  LPARAM data = 4;
  // data counts down from 4, so delta gets 4, Alpha 3, charlie 2 and BRAVO 1.
  for (const char* label : labels) tree.InsertItem(TVIF_TEXT | TVIF_PARAM, label, 0, 0, 0, 0, data--, root, TVI_LAST);
  // Labels compare without regard to case, which puts BRAVO between Alpha and charlie.
  EXPECT_TRUE(tree.SortChildren(root));
  EXPECT_EQ(Children(root), (std::vector<std::string>{"Alpha", "BRAVO", "charlie", "delta"}));
  TVSORTCB sort;
  sort.hParent = root;
  // The comparison gets each item's data and returns b - a, giving a descending order: 4, 3, 2, 1
  // brings back delta, Alpha, charlie, BRAVO.
  sort.lpfnCompare = [](LPARAM a, LPARAM b, LPARAM) { return static_cast<int>(b - a); };
  EXPECT_TRUE(tree.SortChildrenCB(sort));
  EXPECT_EQ(Children(root), (std::vector<std::string>{"delta", "Alpha", "charlie", "BRAVO"}));
}

TEST_F(TreeViewTest, AnItemDragImageHoldsItsLabel) {
  HTREEITEM item = tree.InsertItem("Some track title");
  // The unique_ptr deletes the returned list. A single image wider than 40 pixels shows that the
  // label is drawn in, not just an icon.
  std::unique_ptr<CImageList> image(tree.CreateDragImage(item));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetImageCount(), 1);
  EXPECT_GT(image->GetIconSize().cx, 40);
  // A null item gives no image.
  EXPECT_EQ(tree.CreateDragImage(nullptr), nullptr);
}

namespace {

// The colours in an item's label on the tree's own image; a smoothed pixel on the edge of a
// letter, a mix of ink and back, counts as ink.
std::set<COLORREF> LabelColours(CTreeCtrl& tree, HTREEITEM item, COLORREF ink, COLORREF back) {
  CRect label;
  EXPECT_TRUE(tree.GetItemRect(item, &label, true));
  std::set<COLORREF> seen;
  for (int y = label.top; y < label.bottom; ++y)
    for (int x = label.left; x < label.right; ++x) {
      const QRgb pixel = tree.Surface().pixel(x, y);
      // Each pixel is mapped by InkOrPixel and only distinct colours are kept, so a label drawn in
      // ink on back gives exactly {ink, back}.
      seen.insert(testsupport::InkOrPixel(RGB(qRed(pixel), qGreen(pixel), qBlue(pixel)), ink, back));
    }
  return seen;
}

}  // namespace

TEST_F(TreeViewTest, CustomDrawColoursAnItemAndSkipsOrDeletesOthersSafely) {
  HTREEITEM plain = tree.InsertItem("Plain item");
  HTREEITEM linked = tree.InsertItem("Linked item");
  HTREEITEM skipped = tree.InsertItem("Skipped item");
  HTREEITEM doomed = tree.InsertItem("Deleted while drawn");
  tree.SetItemData(linked, 7);
  tree.SelectItem(plain);
  constexpr COLORREF kInk = RGB(0, 0, 220), kBack = RGB(250, 240, 10);
  std::map<uintptr_t, NMTVCUSTOMDRAW> offered;
  // CDDS_PREPAINT is answered with CDRF_NOTIFYITEMDRAW so that each item then gets a notice of its
  // own. Each item's notice is copied into offered, keyed by handle, before any colour in it is
  // changed.
  host.answers[NM_CUSTOMDRAW] = [&](NMHDR* header) -> LRESULT {
    auto* draw = reinterpret_cast<NMTVCUSTOMDRAW*>(header);
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
    offered[draw->nmcd.dwItemSpec] = *draw;
    const auto item = reinterpret_cast<HTREEITEM>(draw->nmcd.dwItemSpec);
    // CDRF_SKIPDEFAULT for skipped means the tree draws nothing of it.
    if (item == skipped) return CDRF_SKIPDEFAULT;
    if (item == doomed) {
      // doomed is deleted inside its own notice, and the paint has to go on without it.
      tree.DeleteItem(doomed);
      return CDRF_DODEFAULT;
    }
    // The comma operator sets both colours, and only for linked, which is found by its data 7.
    if (draw->nmcd.lItemlParam == 7) draw->clrText = kInk, draw->clrTextBk = kBack;
    return CDRF_DODEFAULT;
  };
  // One paint runs the stages once for all four items.
  tree.SendMessage(platform::WM_PAINT);

  // Each item is offered with its data, its state and its usual colours.
  ASSERT_EQ(offered.count(reinterpret_cast<uintptr_t>(linked)), 1u);
  const NMTVCUSTOMDRAW& linkedOffer = offered[reinterpret_cast<uintptr_t>(linked)];
  EXPECT_EQ(linkedOffer.nmcd.lItemlParam, 7);
  // Root items are at level 0.
  EXPECT_EQ(linkedOffer.iLevel, 0);
  const NMTVCUSTOMDRAW& plainOffer = offered[reinterpret_cast<uintptr_t>(plain)];
  EXPECT_EQ(plainOffer.nmcd.uItemState & CDIS_SELECTED, CDIS_SELECTED);
  EXPECT_EQ(plainOffer.clrTextBk, GetSysColor(COLOR_BTNFACE)) << "an unfocused selection shows in the face colour";
  EXPECT_EQ(linkedOffer.clrText, GetSysColor(COLOR_WINDOWTEXT));

  // linked is drawn only in the two colours the answer set.
  EXPECT_EQ(LabelColours(tree, linked, kInk, kBack), (std::set<COLORREF>{kInk, kBack}));
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  EXPECT_EQ(LabelColours(tree, skipped, window, window), (std::set<COLORREF>{window})) << "nothing of a skipped item is drawn";
  EXPECT_EQ(LabelColours(tree, plain, GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_BTNFACE)),
            (std::set<COLORREF>{GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_BTNFACE)}));
  // 3 items remain, because doomed is gone.
  EXPECT_EQ(tree.GetCount(), 3u);
}

namespace {

// The organizer's track tree in small: a list of every track, expanded; a collapsed list whose
// hidden track no key reaches; a list after it.
class TrackTree {
 public:
  // Built on the given host with id 1203 and without TVS_EDITLABELS. 53 items show: All Tracks,
  // its ten titles and forty tracks, Road Trip and rock classics.
  explicit TrackTree(ControlHost& host) {
    EXPECT_TRUE(tree.Create("", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                            CRect{0, 0, 250, 200}, &host, 1203));
    const HTREEITEM all = tree.InsertItem("All Tracks");
    for (const char* title : {"Alpha", "Beta", "\xc3\x89lan", "elephant", "Omega", "Rain", "Rhapsody", "Road", "Rock", "Rondo"})
      tree.InsertItem(title, all);
    for (int number = 1; number <= 40; ++number) {
      char title[16];
      // %02d pads the number, so titles run from Track 01 to Track 40, and "track 2" matches only
      // Track 20 to Track 29.
      std::snprintf(title, sizeof title, "Track %02d", number);
      tree.InsertItem(title, all);
    }
    tree.Expand(all, TVE_EXPAND);
    // The inner call makes Road Trip a root item. Rage goes under it and, never expanded, stays
    // hidden.
    tree.InsertItem("Rage", tree.InsertItem("Road Trip"));
    tree.InsertItem("rock classics");
  }
  // The labels of the items that show, top to bottom.
  std::vector<std::string> Shown() const {
    std::vector<std::string> shown;
    // The next-visible walk steps over collapsed children, so Shown and Find never reach Rage.
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextVisibleItem(item)) shown.push_back(tree.GetItemText(item));
    return shown;
  }
  HTREEITEM Find(const std::string& label) const {
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextVisibleItem(item))
      if (tree.GetItemText(item) == label) return item;
    return nullptr;
  }
  std::string Selected() const { return tree.GetItemText(tree.GetSelectedItem()); }

  CTreeCtrl tree;
};

}  // namespace

// Page Up and Page Down move the selection by the rows in sight less one, so that the row left
// stays in sight; typed text moves it to the next item that shows whose label starts with it,
// without regard to case and accents. Each move is told as the arrow keys' are.
TEST_F(TreeViewTest, PageKeysAndTypedTextMoveTheSelection) {
  // probe only measures: how many rows the 200-pixel tree shows, and the order of the labels
  // shown.
  TrackTree probe(host);
  const std::vector<std::string> shown = probe.Shown();
  const int rows = static_cast<int>(probe.tree.GetVisibleCount());
  ASSERT_GT(rows, 2);
  ASSERT_GT(static_cast<int>(shown.size()), 3 * rows) << "more items than three pages";
  const int last = static_cast<int>(shown.size()) - 1;
  // row clamps an index into the shown list; with rows = 10, Page Down from All Tracks at index 0
  // gives row(9).
  const auto row = [&](int index) { return shown[static_cast<size_t>(std::clamp(index, 0, last))]; };
  struct Case {
    const char* name;
    std::string start;
    std::vector<std::string> steps;
    int interval;
    std::string selected;
  };
  // Trace of "after a pause a new search": r moves from Beta to Rain; after the pause, o starts
  // afresh past Rain and, finding no label starting with o below, wraps round to Omega. In "ele",
  // the prefix "el" still matches the title before elephant, but "ele" does not, so the search
  // goes on to elephant.
  const Case cases[] = {
      {"Page Down", "All Tracks", {"<PgDn>"}, kQuickSuccession, row(rows - 1)},
      {"Page Down twice", "All Tracks", {"<PgDn>", "<PgDn>"}, kQuickSuccession, row(2 * (rows - 1))},
      {"Page Up from the end", "All Tracks", {"<End>", "<PgUp>"}, kQuickSuccession, row(last - (rows - 1))},
      {"Page Up at the top", "Alpha", {"<PgUp>"}, kQuickSuccession, "All Tracks"},
      {"Page Down near the end stops at the last", "All Tracks", {"<End>", "<Up>", "<PgDn>"}, kQuickSuccession, row(last)},
      {"a letter", "Beta", {"r"}, kQuickSuccession, "Rain"},
      {"the same letter again", "Beta", {"rr"}, kQuickSuccession, "Rhapsody"},
      {"the same letter thrice", "Beta", {"rrr"}, kQuickSuccession, "Road"},
      {"letters in quick succession", "Beta", {"ro"}, kQuickSuccession, "Road"},
      {"a longer prefix stays on an item that still matches", "Beta", {"roc"}, kQuickSuccession, "Rock"},
      {"capitals", "Beta", {"RO"}, kQuickSuccession, "Road"},
      {"accents, typed or in the label", "Beta", {"\xc3\xa9la"}, kQuickSuccession, "\xc3\x89lan"},
      {"past an item the prefix leaves", "Beta", {"ele"}, kQuickSuccession, "elephant"},
      {"spaces and digits", "Alpha", {"track 2"}, kQuickSuccession, "Track 20"},
      {"after a pause a new search", "Beta", {"ro"}, kEveryKeyAPause, "Omega"},
      {"after a pause the same letter on", "Beta", {"rr"}, kEveryKeyAPause, "Rhapsody"},
      {"nothing matches", "Beta", {"q"}, kQuickSuccession, "Beta"},
      {"a collapsed list's items are passed over", "Road Trip", {"r"}, kQuickSuccession, "rock classics"},
      {"round past the end", "rock classics", {"r"}, kQuickSuccession, "Rain"},
      {"a move by another key between letters starts a new search", "Beta", {"r", "<Up>", "o"}, kQuickSuccession, "Omega"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh TrackTree on the shared host, so earlier moves and searches
    // don't carry over.
    TrackTree tracks(host);
    // InputInterval sets the time between key presses while it lives. Quick succession extends a
    // search; a pause between every key starts a new one.
    InputInterval interval(c.interval);
    ASSERT_TRUE(tracks.tree.SelectItem(tracks.Find(c.start)));
    // Each step is a string of keys for PressKeys, in which names like "<PgDn>" stand for single
    // keys.
    for (const std::string& step : c.steps) PressKeys(tracks.tree, step);
    EXPECT_EQ(tracks.Selected(), c.selected);
  }

  // A typed letter's move is told as an arrow key's: the key first, then the change, made by the
  // keyboard, which the parent may refuse.
  TrackTree tracks(host);
  InputInterval interval(kEveryKeyAPause);
  ASSERT_TRUE(tracks.tree.SelectItem(tracks.Find("Beta")));
  // A letter without a key code of its own is pressed (VK_PACKET) before it types.
  for (const std::string& step : {std::string("r"), std::string("<PgDn>"), std::string("\xc3\xa9")}) {
    SCOPED_TRACE(step);
    // The three steps are a letter, a page key, and a letter outside the key codes.
    host.notices.clear();
    PressKeys(tracks.tree, step);
    // Each step must send exactly these three codes, in this order.
    ASSERT_EQ(host.Codes(), (std::vector<UINT>{TVN_KEYDOWN, TVN_SELCHANGING, TVN_SELCHANGED}));
    EXPECT_EQ(host.Last(TVN_SELCHANGED)->action, TVC_BYKEYBOARD);
    EXPECT_EQ(host.Last(TVN_SELCHANGED)->treeItem, tracks.tree.GetSelectedItem());
  }
  // With TVN_SELCHANGING refused, the typed a moves nothing.
  host.answers[TVN_SELCHANGING] = [](NMHDR*) { return LRESULT{1}; };
  const std::string before = tracks.Selected();
  PressKeys(tracks.tree, "a");
  EXPECT_EQ(tracks.Selected(), before);
}
