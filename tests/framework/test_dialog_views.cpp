// List views, tree views and ComboBoxEx controls made by a dialog template: found by id,
// answering their messages by number, and taken over by a class of the dialog's own.
#include <QWidget>
#include <gtest/gtest.h>

#include "framework/combo_box_ex.h"
#include "framework/dialog.h"
#include "framework/list_ctrl.h"
#include "framework/notify_map.h"
#include "framework/tree_ctrl.h"
#include "framework_test_ids.h"
#include "framework_test_resources.h"
#include "platform/window_registry.h"
#include "support/app_resource_module_scope.h"

using namespace framework;

namespace {

class ViewsDialogTest : public ::testing::Test {
 protected:
  // For each test, the compiled framework test resources are the application's resource module,
  // which is where IDD_VIEWS_DIALOG's template is looked up.
  testsupport::AppResourceModuleScope m_resources{testsupport::CompiledModule(resources::FrameworkTest())};
};

// A list of the dialog's own that handles its double clicks itself (a reflected entry), so
// that its parent never hears of them.
class OwnList final : public CListCtrl {
 public:
  const MessageMap* GetMessageMap() const override {
    // The map is built once and chains to CListCtrl's entries. Its reflected NM_DBLCLK entry lets
    // the list handle the notification it would otherwise send to its parent.
    static const MessageMap map(CListCtrl::StaticMap(), {MapNotifyReflect<OwnList>(NM_DBLCLK, &OwnList::OnDblClk)});
    return &map;
  }
  void OnDblClk(NMHDR*, LRESULT* result) {
    ++doubleClicks;
    *result = 0;
  }
  int doubleClicks = 0;
};

class ViewsDialog final : public CDialog {
 public:
  ViewsDialog() : CDialog(IDD_VIEWS_DIALOG) {}
  const MessageMap* GetMessageMap() const override {
    // The dialog maps both double clicks and clicks from IDC_TRACKS. Only the click entry is
    // expected to fire, because the list's reflected entry takes the double click first.
    static const MessageMap map(CDialog::StaticMap(), {MapNotify<ViewsDialog>(IDC_TRACKS, NM_DBLCLK, &ViewsDialog::OnListDblClk),
                                                       MapNotify<ViewsDialog>(IDC_TRACKS, NM_CLICK, &ViewsDialog::OnListClick)});
    return &map;
  }
  bool OnInitDialog() override {
    // This runs in OnInitDialog, once the template's controls exist. The member list then stands
    // in for the template's list at IDC_TRACKS, and the result is kept for the test to check.
    subclassed = list.SubclassDlgItem(IDC_TRACKS, this);
    return true;
  }
  void OnListDblClk(NMHDR*, LRESULT*) { ++parentDoubleClicks; }
  void OnListClick(NMHDR*, LRESULT*) { ++parentClicks; }
  OwnList list;
  bool subclassed = false;
  int parentDoubleClicks = 0, parentClicks = 0;
};

}  // namespace

TEST_F(ViewsDialogTest, TemplateControlsAreTheFrameworksViewsAndAnswerByNumber) {
  CDialog dialog(IDD_VIEWS_DIALOG);
  ASSERT_TRUE(dialog.CreateFromTemplate());
  auto* list = dynamic_cast<CListCtrl*>(dialog.GetDlgItem(IDC_TRACKS));
  auto* tree = dynamic_cast<CTreeCtrl*>(dialog.GetDlgItem(IDC_LISTS));
  auto* combo = dynamic_cast<CComboBoxEx*>(dialog.GetDlgItem(IDC_FOLDERS));
  ASSERT_NE(list, nullptr);
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(dialog.GetControl(IDC_TRACKS), list);
  EXPECT_EQ(list->GetStyle() & LVS_REPORT, LVS_REPORT);
  // The list's template is expected to carry the accept-files extended style, which shows as Qt
  // accepting drops; the tree's template is not.
  EXPECT_TRUE(list->Widget()->acceptDrops()) << "WS_EX_ACCEPTFILES";
  EXPECT_FALSE(tree->Widget()->acceptDrops());
  list->InsertColumn(0, "Title");
  list->InsertItem(0, "one");
  tree->InsertItem("list");
  tree->InsertItem("other");
  // The counts are read by sending raw message numbers to each control's handle rather than
  // through the class methods: one item in the list, two in the tree and none in the combo.
  EXPECT_EQ(platform::SendMessage(list->GetSafeHwnd(), LVM_GETITEMCOUNT, 0, 0), 1);
  EXPECT_EQ(platform::SendMessage(tree->GetSafeHwnd(), TVM_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(platform::SendMessage(combo->GetSafeHwnd(), 0x0146 /* CB_GETCOUNT */, 0, 0), 0);
  EXPECT_EQ(platform::GetWindowClassName(tree->GetSafeHwnd()), "SysTreeView32");
  dialog.DestroyWindow();
}

TEST_F(ViewsDialogTest, ADialogsOwnListTakesTheTemplatesPlaceAndReflectedEntriesComeFirst) {
  ViewsDialog dialog;
  ASSERT_TRUE(dialog.CreateFromTemplate());
  ASSERT_TRUE(dialog.subclassed);
  EXPECT_EQ(dialog.GetDlgItem(IDC_TRACKS), &dialog.list);
  CRect rect;
  dialog.list.GetWindowRect(rect);
  // This is the list's template rectangle in dialog units. Only width and height are compared,
  // because GetWindowRect gives screen coordinates.
  CRect expected{7, 7, 157, 107};
  dialog.MapDialogRect(expected);
  EXPECT_EQ(rect.Width(), expected.Width());
  EXPECT_EQ(rect.Height(), expected.Height());
  EXPECT_EQ(dialog.list.GetStyle() & LVS_SHOWSELALWAYS, LVS_SHOWSELALWAYS);
  dialog.list.InsertColumn(0, "Title", LVCFMT_LEFT, 100);
  dialog.list.InsertItem(0, "one");
  CRect row;
  dialog.list.GetItemRect(0, &row, LVIR_LABEL);
  // A point a few pixels inside the first row's label, packed with x in the low half, so the mouse
  // messages land on the item.
  const LPARAM at = MAKELPARAM(row.left + 3, row.top + 2);
  dialog.list.SendMessage(platform::WM_LBUTTONDOWN, MK_LBUTTON, at);
  dialog.list.SendMessage(platform::WM_LBUTTONUP, 0, at);
  // After the down and up, the click reaches the parent's NM_CLICK entry; the double click is
  // taken by the list.
  dialog.list.SendMessage(platform::WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  EXPECT_EQ(dialog.list.doubleClicks, 1);
  EXPECT_EQ(dialog.parentDoubleClicks, 0) << "taken by the list's reflected entry";
  EXPECT_EQ(dialog.parentClicks, 1) << "the list has no entry of its own for clicks";
  EXPECT_FALSE(dialog.list.SubclassDlgItem(4711, &dialog)) << "no such control";
  dialog.DestroyWindow();
}
