// Test program: shows controls and reports where they are.
//   controls_window sheet FOLDER   a modeless two-page sheet titled "Winsend Sheet"; writes each
//                                  first-page control's own drawing to FOLDER/<id>.png
//   controls_window labels         label windows with end and path ellipsis and owner-drawn
//                                  buttons pressed, disabled and focused
//   controls_window tree           a tree with the keyboard (controls_screen.h): prints "rows N"
//                                  (the rows in sight), and "selected LABEL" at each change of
//                                  its selection; typed text never pauses long enough to start
//                                  a new search; F2 edits the selected label, and its end prints
//                                  "renamed TEXT" or "rename cancelled"; a button follows the tree
//   controls_window list           a list with the keyboard (controls_screen.h): prints "key N"
//                                  at each key it tells its parent (LVN_KEYDOWN), and "selected
//                                  TITLE" at each row that becomes selected; typed text never
//                                  pauses long enough to start a new search
// Once the window is on the screen it prints "ready X Y" (its client area's corner on the
// screen), then lines "control ID X Y WIDTH HEIGHT" in that client area's coordinates, and runs
// until its window is closed.
#include <QApplication>
#include <QImage>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <string>

#include "framework/label_wnd.h"
#include "framework/list_ctrl.h"
#include "controls_screen.h"
#include "framework/button.h"
#include "framework/dc.h"
#include "framework/framework_test_ids.h"
#include "framework/framework_test_resources.h"
#include "framework/property_page.h"
#include "framework/property_sheet.h"
#include "framework/sys_colors.h"
#include "framework/tree_ctrl.h"
#include "platform/qt_message_pump.h"
#include "platform/window_messages.h"
#include "support/app_resource_module_scope.h"

using namespace framework;
using namespace controlsscreen;

namespace {

// Reports once the window is exposed and drawn.
class Reporter {
 public:
  explicit Reporter(CWnd* window) : m_window(window) {}
  bool ReadyNow() {
    QWindow* shown = m_window->Widget()->window()->windowHandle();
    if (!shown || !shown->isExposed()) return false;
    m_window->Widget()->repaint();
    QGuiApplication::sync();
    CPoint origin;
    m_window->ClientToScreen(origin);
    std::printf("ready %d %d\n", origin.x, origin.y);
    return true;
  }

 private:
  CWnd* m_window;
};

void ReportControl(CWnd* top, CWnd* control) {
  CRect r;
  control->GetWindowRect(r);
  CPoint at{r.left, r.top};
  top->ScreenToClient(at);
  std::printf("control %u %d %d %d %d\n", control->GetDlgCtrlID(), at.x, at.y, r.Width(), r.Height());
}

class TestSheet : public CPropertySheet {
 public:
  TestSheet() : CPropertySheet("Winsend Sheet") {}
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CPropertySheet::StaticMap(), {MapMessage<TestSheet>(platform::WM_APP, &TestSheet::OnShown)});
    return &map;
  }
  LRESULT OnShown(WPARAM, LPARAM) {
    // No blinking caret: the screen must hold what the page's own drawing holds.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    Reporter reporter(this);
    if (!reporter.ReadyNow()) {
      platform::SetTimer(m_hWnd, 1, 50);
      return 0;
    }
    CPropertyPage* page = GetPage(0);
    CRect units{0, 0, 4, 8};
    page->MapDialogRect(units);
    CPoint pageAt;
    page->ClientToScreen(pageAt);
    ScreenToClient(pageAt);
    std::printf("page %d %d %d %d\n", pageAt.x, pageAt.y, units.right, units.bottom);
    for (CWnd* control : page->Children()) ReportControl(this, control);
    // The page as it draws itself, its controls over its own background.
    page->Widget()->grab().toImage().save(QString::fromStdString(m_folder + "/page.png"));
    std::fflush(stdout);
    return 0;
  }
  std::string m_folder;

 protected:
  void PostNcDestroy() override { platform::PostQuitMessage(0); }
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == platform::WM_TIMER) {
      platform::KillTimer(m_hWnd, 1);
      return OnShown(0, 0);
    }
    return CPropertySheet::DefWindowProc(message, wParam, lParam);
  }
};

class LabelsWindow : public CWnd {
 public:
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CWnd::StaticMap(), {MapMessage<LabelsWindow>(platform::WM_APP, &LabelsWindow::OnShown),
                                                    MapMessage<LabelsWindow>(platform::WM_TIMER, &LabelsWindow::OnShown)});
    return &map;
  }
  LRESULT OnShown(WPARAM, LPARAM) {
    KillTimer(1);
    // The focused button has the keyboard focus once the window system made the window active.
    if (m_focused && !m_focused->Widget()->hasFocus() && ++m_tries < 100) {
      SetForegroundWindow();
      m_focused->SetFocus();
      SetTimer(1, 50);
      return 0;
    }
    if (!Reporter(this).ReadyNow()) {
      SetTimer(1, 50);
      return 0;
    }
    for (CWnd* control : Children()) ReportControl(this, control);
    std::fflush(stdout);
    return 0;
  }
  CWnd* m_focused = nullptr;
  int m_tries = 0;

 protected:
  void PostNcDestroy() override { platform::PostQuitMessage(0); }
};

// Prints "selected LABEL" whenever its tree's selection changes; F2 edits the selected item's
// label, and its end prints "renamed TEXT" or "rename cancelled".
class TreeWindow : public LabelsWindow {
 public:
  LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NOTIFY) {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->code == TVN_SELCHANGED) {
        std::printf("selected %s\n", tree.GetItemText(reinterpret_cast<const NMTREEVIEW*>(lParam)->itemNew.hItem).c_str());
      } else if (header->code == TVN_KEYDOWN && reinterpret_cast<const NMTVKEYDOWN*>(lParam)->wVKey == VK_F2) {
        tree.EditLabel(tree.GetSelectedItem());
      } else if (header->code == TVN_ENDLABELEDIT) {
        const char* text = reinterpret_cast<const NMTVDISPINFO*>(lParam)->item.pszText;
        if (text) std::printf("renamed %s\n", text);
        else std::printf("rename cancelled\n");
        std::fflush(stdout);
        return 1;
      }
      std::fflush(stdout);
    }
    return LabelsWindow::WindowProc(hwnd, message, wParam, lParam);
  }
  CTreeCtrl tree;
  // A control after the tree in the Tab order, where a lost keyboard focus would land.
  CButton next;
};

// A window of the keyboard modes, made but not shown yet; null when it could not be made.
template <class Window>
Window* MakeKeysWindow(const char* title, int width, int height) {
  // An hour: no key a test types comes after a pause that long.
  constexpr int kNoPause = 3600 * 1000;
  QApplication::setKeyboardInputInterval(kNoPause);
  auto* window = new Window();
  if (!window->Create(title, 0, CRect{kWindowX, kWindowY, kWindowX + width, kWindowY + height}, nullptr, 0)) return nullptr;
  return window;
}

// Shows a window of the keyboard modes with the keyboard focus in its control.
void ShowKeysWindow(LabelsWindow* window, CWnd* control) {
  window->ShowWindow(SW_SHOWNORMAL);
  window->m_focused = control;
  window->PostMessage(platform::WM_APP);
}

int ShowTree() {
  auto* window = MakeKeysWindow<TreeWindow>("Tree", kTreeWidth, kTreeHeight + kTreeButtonHeight);
  if (!window) return 1;
  CTreeCtrl& tree = window->tree;
  if (!tree.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_EDITLABELS,
                   CRect{0, 0, kTreeWidth, kTreeHeight}, window, kTreeId))
    return 1;
  if (!window->next.Create("Next", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect{0, kTreeHeight, kTreeWidth, kTreeHeight + kTreeButtonHeight},
                           window, kTreeButtonId))
    return 1;
  const HTREEITEM list = tree.InsertItem(kTreeList);
  for (const char* title : kTreeTitles) tree.InsertItem(title, list);
  for (int number = 1; number <= kTreeNumberedTracks; ++number) tree.InsertItem(NumberedTrack(number), list);
  tree.Expand(list, TVE_EXPAND);
  tree.SelectItem(list);
  std::printf("rows %u\n", tree.GetVisibleCount());
  ShowKeysWindow(window, &tree);
  return 0;
}

// Prints "key N" for each key its list tells, "selected TITLE" for each row that becomes selected.
class ListWindow : public LabelsWindow {
 public:
  LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NOTIFY) Print(reinterpret_cast<const NMHDR*>(lParam));
    return LabelsWindow::WindowProc(hwnd, message, wParam, lParam);
  }
  CListCtrl list;

 private:
  void Print(const NMHDR* header) {
    if (header->code == LVN_KEYDOWN) {
      std::printf("key %u\n", static_cast<unsigned>(reinterpret_cast<const NMLVKEYDOWN*>(header)->wVKey));
    } else if (header->code == LVN_ITEMCHANGED) {
      const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
      if (!(change->uNewState & ~change->uOldState & LVIS_SELECTED)) return;
      std::printf("selected %s\n", list.GetItemText(change->iItem, 1).c_str());
    } else {
      return;
    }
    std::fflush(stdout);
  }
};

int ShowList() {
  auto* window = MakeKeysWindow<ListWindow>("List", kListWidth, kListHeight);
  if (!window) return 1;
  CListCtrl& list = window->list;
  if (!list.Create("", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect{0, 0, kListWidth, kListHeight}, window, kListId))
    return 1;
  list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  list.InsertColumn(0, "Icon", LVCFMT_LEFT, 22);
  list.InsertColumn(1, "Title", LVCFMT_LEFT, 200);
  const auto add = [&list](const std::string& title) { list.SetItemText(list.InsertItem(list.GetItemCount(), ""), 1, title); };
  for (const char* title : kListTitles) add(title);
  for (int number = 1; number <= kListNumberedTracks; ++number) add(NumberedTrack(number));
  list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ShowKeysWindow(window, &list);
  return 0;
}

// Draws the plain face and the focus mark, nothing else, so that every pixel is known.
class FaceButton : public CButton {
 public:
  void DrawItem(LPDRAWITEMSTRUCT item) override {
    if (item->itemAction != ODA_FOCUS)
      item->hDC->DrawFrameControl(item->rcItem, DFC_BUTTON, DFCS_BUTTONPUSH | ((item->itemState & ODS_SELECTED) ? DFCS_PUSHED : 0));
    if ((item->itemState & ODS_FOCUS) || item->itemAction == ODA_FOCUS) item->hDC->DrawFocusRect(FocusRect(item->rcItem));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const std::string mode = argc > 1 ? argv[1] : "";
  testsupport::AppResourceModuleScope testResources(testsupport::CompiledModule(resources::FrameworkTest()));
  if (mode == "sheet") {
    auto* sheet = new TestSheet();
    sheet->m_folder = argc > 2 ? argv[2] : ".";
    static CPropertyPage first(IDD_TEST_PAGE_ONE), second(IDD_TEST_PAGE_TWO);
    sheet->AddPage(&first);
    sheet->AddPage(&second);
    if (!sheet->Create(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE)) return 1;
    sheet->MoveWindow(kWindowX, kWindowY, sheet->Widget()->width(), sheet->Widget()->height(), false);
    sheet->PostMessage(platform::WM_APP);
  } else if (mode == "labels") {
    auto* window = new LabelsWindow();
    if (!window->Create("Labels", 0, CRect{kWindowX, kWindowY, kWindowX + kLabelsWidth, kWindowY + kLabelsHeight}, nullptr, 0)) return 1;
    static CLabelWnd end(GetSysColor(COLOR_WINDOWTEXT), DT_END_ELLIPSIS | DT_SINGLELINE, 400, false, false);
    static CLabelWnd path(GetSysColor(COLOR_WINDOWTEXT), DT_PATH_ELLIPSIS | DT_SINGLELINE, 400, false, false);
    end.Create("", WS_CHILD | WS_VISIBLE, kEndLabel, window, kEndLabelId);
    path.Create("", WS_CHILD | WS_VISIBLE, kPathLabel, window, kPathLabelId);
    end.SetText(kLongPath);
    path.SetText(kLongPath);
    static FaceButton pressed, disabled, focused;
    pressed.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, kPressedButton, window, kPressedId);
    disabled.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | WS_DISABLED, kDisabledButton, window, kDisabledId);
    focused.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, kFocusedButton, window, kFocusedId);
    pressed.SendMessage(BM_SETSTATE, 1);
    window->ShowWindow(SW_SHOWNORMAL);
    window->m_focused = &focused;
    window->PostMessage(platform::WM_APP);
  } else if (mode == "tree") {
    if (ShowTree() != 0) return 1;
  } else if (mode == "list") {
    if (ShowList() != 0) return 1;
  } else {
    std::fprintf(stderr, "usage: controls_window sheet FOLDER | labels | tree | list\n");
    return 2;
  }
  return platform::RunMessageLoop();
}
