// Test program: shows controls and reports where they are.
//   controls_window sheet FOLDER   a modeless two-page sheet titled "Winsend Sheet"; writes each
//                                  first-page control's own drawing to FOLDER/<id>.png
//   controls_window labels         label windows with end and path ellipsis and owner-drawn
//                                  buttons pressed, disabled and focused
//   controls_window tree           a tree with the keyboard (controls_screen.h): prints "rows N"
//                                  (the rows in sight), and "selected LABEL" at each change of
//                                  its selection; typed text never pauses long enough to start
//                                  a new search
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

// Prints "selected LABEL" whenever its tree's selection changes.
class TreeWindow : public LabelsWindow {
 public:
  LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == TVN_SELCHANGED) {
      std::printf("selected %s\n", tree.GetItemText(reinterpret_cast<const NMTREEVIEW*>(lParam)->itemNew.hItem).c_str());
      std::fflush(stdout);
    }
    return LabelsWindow::WindowProc(hwnd, message, wParam, lParam);
  }
  CTreeCtrl tree;
};

int ShowTree() {
  // An hour: no key a test types comes after a pause that long.
  constexpr int kNoPause = 3600 * 1000;
  QApplication::setKeyboardInputInterval(kNoPause);
  auto* window = new TreeWindow();
  if (!window->Create("Tree", 0, CRect{kWindowX, kWindowY, kWindowX + kTreeWidth, kWindowY + kTreeHeight}, nullptr, 0)) return 1;
  CTreeCtrl& tree = window->tree;
  if (!tree.Create("", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                   CRect{0, 0, kTreeWidth, kTreeHeight}, window, kTreeId))
    return 1;
  const HTREEITEM list = tree.InsertItem(kTreeList);
  for (const char* title : kTreeTitles) tree.InsertItem(title, list);
  for (int number = 1; number <= kTreeNumberedTracks; ++number) {
    char title[16];
    std::snprintf(title, sizeof title, "Track %02d", number);
    tree.InsertItem(title, list);
  }
  tree.Expand(list, TVE_EXPAND);
  tree.SelectItem(list);
  std::printf("rows %u\n", tree.GetVisibleCount());
  window->ShowWindow(SW_SHOWNORMAL);
  window->m_focused = &tree;
  window->PostMessage(platform::WM_APP);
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
  } else {
    std::fprintf(stderr, "usage: controls_window sheet FOLDER | labels | tree\n");
    return 2;
  }
  return platform::RunMessageLoop();
}
