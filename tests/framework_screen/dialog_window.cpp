// Test program: a frame at kOwner (titled with the program's name) painted in kOwnerColour, over
// which it opens a modal dialog once the frame is on the screen:
//   dialog_window dialog   the test dialog (edit, check box, list, drop-down combo, OK, Cancel)
//   dialog_window sheet    a sheet of the two test pages with OK, Cancel and Apply
//   dialog_window subclassed  the test dialog, its check box and buttons put in the template's
//                          controls' places last first (SubclassDlgItem)
//   dialog_window views    the views dialog, its list view put in the template's one's place
//   dialog_window radios   the radio groups dialog, Medium, Both and Off checked; "checks ID..."
//                          (the checked buttons, in the template's order) whenever a button is
//                          clicked
//   dialog_window modeless a modeless sheet of the two test pages (no buttons shown): once its
//                          window is gone (Escape or Cancel ends it) "closed", and the sheet is
//                          made and shown again; when that is gone too, "ended 2"
//   dialog_window twice    a modeless test dialog over the frame first, then the modal one
//   dialog_window raise    the test dialog, after which the frame raises itself, as the program
//                          does when a second start hands over to it
//   dialog_window box      a message box
//   dialog_window open     the file dialog, to open a file
//   dialog_window folder   the folder picker
//   dialog_window sheetfolder  the sheet, over which the folder picker opens once the sheet is on
//                          the screen, as a sheet's Browse button opens it; "ready" once the
//                          picker has the keyboard, "picked RESULT" when it ends (the sheet
//                          stays open)
//   dialog_window sheetopen    the same with the file dialog
//   dialog_window sizable  the sheet with a sizable frame; "sized WIDTH HEIGHT X Y PLACEDX PLACEDY"
//                          on each size change: its client size, and its tab control's top left
//                          corner in its client area, mapped through the screen (GetWindowRect,
//                          ScreenToClient) and as the toolkit placed it
//   dialog_window second   a second frame at kSecond (titled "second_window"), made active, then
//                          two message boxes asked with no owner named, one after the other: each
//                          prints "dialog X Y WIDTH HEIGHT" and "ready" once shown and "box
//                          RESULT" when it ends; then "active second" once the second frame is
//                          the active window again, or "active other" when it is not within 5 s
// Once the modal dialog is on the screen it prints "dialog X Y WIDTH HEIGHT" (its window on the
// screen), a line "control ID X Y WIDTH HEIGHT" (on the screen) for each control of the dialog
// (of a sheet: of its first page, and the sheet's own buttons) and "ready"; "combo ID INDEX"
// whenever a combo box's choice changes, "item INDEX X Y" (its centre on the screen) for each
// row of a drop-down list once it has opened, "page INDEX" whenever a sheet turns a page, "focus
// ID" whenever the keyboard moves to another of the dialog's controls (of a sheet: its page's, its
// tab strip's or its buttons'), and when the dialog ends "ended RESULT" (then the program ends).
#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <string>

#include "dialog_screen.h"
#include "framework/browse_for_folder.h"
#include "framework/button.h"
#include "framework/combo_box.h"
#include "framework/control.h"
#include "framework/dc.h"
#include "framework/dialog.h"
#include "framework/file_dialog.h"
#include "framework/frame_wnd.h"
#include "framework/input_prefilter.h"
#include "framework/list_ctrl.h"
#include "framework/framework_test_ids.h"
#include "framework/framework_test_resources.h"
#include "framework/message_box.h"
#include "framework/property_page.h"
#include "framework/property_sheet.h"
#include "framework/view.h"
#include "framework/win_app.h"
#include "platform/qt_message_pump.h"
#include "support/app_resource_module_scope.h"
#include "virtual_display.h"

using namespace framework;

namespace {

std::string g_mode;
CWnd* g_owner = nullptr;

void PrintWindow(const char* what, const CWnd& window) {
  CRect r;
  window.GetWindowRect(r);
  std::printf("%s %d %d %d %d\n", what, r.left, r.top, r.Width(), r.Height());
}

void PrintControls(const CWnd& parent) {
  for (CWnd* control : parent.Children()) {
    if (control->GetDlgCtrlID() == 0 || !control->IsWindowVisible()) continue;
    CRect r;
    control->GetWindowRect(r);
    std::printf("control %u %d %d %d %d\n", control->GetDlgCtrlID(), r.left, r.top, r.Width(), r.Height());
  }
}

// Prints where the dialog and its controls are once it is on the screen; tries again until then.
void ReportWhenShown(CWnd* dialog, CWnd* controls) {
  QWindow* shown = dialog->Widget() ? dialog->Widget()->windowHandle() : nullptr;
  if (!shown || !shown->isExposed()) {
    QTimer::singleShot(20, [dialog, controls] { ReportWhenShown(dialog, controls); });
    return;
  }
  if (g_mode == "raise") g_owner->SetForegroundWindow();
  dialog->Widget()->repaint();
  QGuiApplication::sync();
  PrintWindow("dialog", *dialog);
  PrintControls(*dialog);
  if (controls != dialog) PrintControls(*controls);
  std::printf("ready\n");
  std::fflush(stdout);
}

// Prints the rows of a drop-down list each time one opens, looking every few milliseconds.
void ReportOpenedLists(QWidget* reported) {
  QWidget* popup = QApplication::activePopupWidget();
  auto* view = popup ? popup->findChild<QAbstractItemView*>() : nullptr;
  if (popup && popup != reported && view && popup->windowHandle() && popup->windowHandle()->isExposed()) {
    QGuiApplication::sync();
    for (int row = 0; row < view->model()->rowCount(); ++row) {
      const QPoint centre = view->viewport()->mapToGlobal(view->visualRect(view->model()->index(row, 0)).center());
      std::printf("item %d %d %d\n", row, centre.x(), centre.y());
    }
    std::fflush(stdout);
    reported = popup;
  }
  QTimer::singleShot(20, [reported] { ReportOpenedLists(reported); });
}

// Prints "focus ID" whenever the keyboard moves to another control of a dialog: the id of the
// dialog's (or page's) child that holds the focused widget.
void ReportFocus() {
  QObject::connect(qApp, &QApplication::focusChanged, [](QWidget*, QWidget* now) {
    CWnd* window = WindowOfWidget(now);
    while (window && window->GetParent() && !dynamic_cast<CDialog*>(window->GetParent())) window = window->GetParent();
    if (!window || !window->GetParent() || window->GetDlgCtrlID() == 0) return;
    std::printf("focus %u\n", window->GetDlgCtrlID());
    std::fflush(stdout);
  });
}

class TestDialog : public CDialog {
 public:
  explicit TestDialog(CWnd* owner, bool report) : CDialog(IDD_TEST_DIALOG, owner), m_report(report) {}
  bool OnInitDialog() override {
    if (g_mode == "subclassed")
      for (auto [button, id] : {std::pair{&m_other, IDC_OTHER}, {&m_cancel, IDCANCEL}, {&m_ok, IDOK}, {&m_remember, IDC_REMEMBER}})
        if (!SubclassDlgItem(*button, static_cast<UINT>(id), this)) std::printf("not subclassed %d\n", id);
    // A window of the dialog's own drawing made in code without WS_TABSTOP, as a logo is: no stop
    // of Tab, which would take the keyboard to it without showing it.
    if (g_mode == "dialog") m_picture.Create("", WS_CHILD | WS_VISIBLE, CRect{2, 2, 18, 18}, this, kPictureId);
    CComboBox choice(GetDlgItem(IDC_CHOICE));
    for (const char* item : {"First", "Second", "Third", "Fourth"}) choice.AddString(item);
    choice.SetCurSel(0);
    if (m_report) QTimer::singleShot(0, [this] { ReportWhenShown(this, this); });
    if (m_report) ReportOpenedLists(nullptr);
    return CDialog::OnInitDialog();
  }
  bool OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == IDC_CHOICE && HIWORD(wParam) == CBN_SELCHANGE) {
      std::printf("combo %d %d\n", IDC_CHOICE, CComboBox(GetDlgItem(IDC_CHOICE)).GetCurSel());
      std::fflush(stdout);
    }
    return CDialog::OnCommand(wParam, lParam);
  }

 private:
  static constexpr UINT kPictureId = 4242;
  bool m_report;
  CButton m_other, m_cancel, m_ok, m_remember;
  CWnd m_picture;
};

class RadioDialog : public CDialog {
 public:
  explicit RadioDialog(CWnd* owner) : CDialog(IDD_RADIO_DIALOG, owner) {}
  bool OnInitDialog() override {
    for (UINT id : {IDC_SPEED_MEDIUM, IDC_SIDE_BOTH, IDC_LOOP_OFF}) CheckDlgButton(id, 1);
    QTimer::singleShot(0, [this] { ReportWhenShown(this, this); });
    return CDialog::OnInitDialog();
  }
  bool OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) >= IDC_SPEED_SLOW && LOWORD(wParam) <= IDC_LOOP_OFF && HIWORD(wParam) == BN_CLICKED) {
      std::printf("checks");
      for (UINT id = IDC_SPEED_SLOW; id <= IDC_LOOP_OFF; ++id)
        if (IsDlgButtonChecked(id)) std::printf(" %u", id);
      std::printf("\n");
      std::fflush(stdout);
    }
    return CDialog::OnCommand(wParam, lParam);
  }
};

// The views dialog, its list view made anew in the template's one's place.
class ViewsDialog : public CDialog {
 public:
  explicit ViewsDialog(CWnd* owner) : CDialog(IDD_VIEWS_DIALOG, owner) {}
  bool OnInitDialog() override {
    if (!m_tracks.SubclassDlgItem(IDC_TRACKS, this)) std::printf("not subclassed %d\n", IDC_TRACKS);
    QTimer::singleShot(0, [this] { ReportWhenShown(this, this); });
    return CDialog::OnInitDialog();
  }

 private:
  CListCtrl m_tracks;
};

class TestSheet : public CPropertySheet {
 public:
  explicit TestSheet(CWnd* owner) : CPropertySheet("Test Sheet", owner) {}
  bool OnInitDialog() override {
    QTimer::singleShot(0, [this] { ReportWhenShown(this, GetPage(0)); });
    return CPropertySheet::OnInitDialog();
  }
};

// The test sheet with a sizable frame, which prints "sized WIDTH HEIGHT X Y PLACEDX PLACEDY" on
// each size change: its client size, and where its tab control is in its client area, once
// mapped through the screen as a sheet's layout finds it and once as the toolkit placed it.
class SizableSheet : public CPropertySheet {
 public:
  explicit SizableSheet(CWnd* owner) : CPropertySheet("Sizable Sheet", owner) {}
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CPropertySheet::StaticMap(), {MapMessage<SizableSheet>(platform::WM_CREATE, &SizableSheet::OnCreate),
                                                              MapMessage<SizableSheet>(platform::WM_SIZE, &SizableSheet::OnSize)});
    return &map;
  }
  bool OnInitDialog() override {
    QTimer::singleShot(0, [this] { ReportWhenShown(this, GetPage(0)); });
    return CPropertySheet::OnInitDialog();
  }

 private:
  LRESULT OnCreate(WPARAM, LPARAM) {
    ModifyStyle(DS_MODALFRAME, WS_THICKFRAME);
    return 0;
  }
  LRESULT OnSize(WPARAM, LPARAM size) {
    CWnd* tabs = GetTabControl();
    if (!tabs || !tabs->Widget()) return 0;
    CRect r;
    tabs->GetWindowRect(r);
    CPoint mapped{r.left, r.top};
    ScreenToClient(mapped);
    const QPoint placed = tabs->Widget()->pos();
    std::printf("sized %d %d %d %d %d %d\n", static_cast<int>(size & 0xFFFF), static_cast<int>((size >> 16) & 0xFFFF), mapped.x,
                mapped.y, placed.x(), placed.y());
    std::fflush(stdout);
    return 0;
  }
};

// Prints "ready" once a picker of the toolkit's own is the active window; tries again until then.
void ReportActivePicker() {
  QWidget* picker = QApplication::activeModalWidget();
  if (!picker || !picker->inherits("QFileDialog") || QApplication::activeWindow() != picker || !picker->windowHandle() ||
      !picker->windowHandle()->isExposed()) {
    QTimer::singleShot(20, ReportActivePicker);
    return;
  }
  std::printf("ready\n");
  std::fflush(stdout);
}

// The test sheet, over which a picker opens once the sheet is on the screen.
class PickerSheet : public CPropertySheet {
 public:
  explicit PickerSheet(CWnd* owner) : CPropertySheet("Test Sheet", owner) {}
  bool OnInitDialog() override {
    QTimer::singleShot(0, [this] { OpenPickerWhenShown(); });
    return CPropertySheet::OnInitDialog();
  }

 private:
  void OpenPickerWhenShown() {
    QWindow* shown = Widget() ? Widget()->windowHandle() : nullptr;
    if (!shown || !shown->isExposed()) {
      QTimer::singleShot(20, [this] { OpenPickerWhenShown(); });
      return;
    }
    ReportActivePicker();
    int result = 0;
    if (g_mode == "sheetopen") {
      CFileDialog dialog(true, {}, {}, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "Tracks|*.qv;*.mp3||", this);
      dialog.SetTitle("Test Open");
      result = dialog.DoModal();
    } else {
      std::string folder;
      result = BrowseForFolder(this, folder, "Test Folder");
    }
    std::printf("picked %d\n", result);
    std::fflush(stdout);
  }
};

class TurningPage : public CPropertyPage {
 public:
  using CPropertyPage::CPropertyPage;
  bool OnSetActive() override {
    if (CPropertySheet* sheet = dynamic_cast<CPropertySheet*>(GetParent())) {
      std::printf("page %d\n", sheet->GetPageIndex(this));
      std::fflush(stdout);
    }
    return CPropertyPage::OnSetActive();
  }
};

// Waits for the window system's news until window is the active window; false after 5 s.
bool AwaitActive(QWidget* window) {
  const QDeadlineTimer deadline(5000);
  while (QApplication::activeWindow() != window && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return QApplication::activeWindow() == window;
}

void ReportModalBox() {
  QTimer::singleShot(0, [] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return;
    const QRect r = box->frameGeometry();
    std::printf("dialog %d %d %d %d\nready\n", r.x(), r.y(), r.width(), r.height());
    std::fflush(stdout);
  });
}

// Boxes asked while another window of the program than the main one is in use, as the organizer's
// recorder asks its questions, naming no owner.
int BoxesOverSecondWindow() {
  auto* second = new screentest::PlacedFrame(dialogscreen::kSecond);
  second->SetTitle("second_window");
  if (!second->LoadFrame(1)) return -1;
  second->ShowWindow(SW_SHOWNORMAL);
  second->SetForegroundWindow();
  if (!AwaitActive(second->Widget()->window())) return -1;
  for (const char* text : {"The first of two boxes", "The second of two boxes"}) {
    ReportModalBox();
    std::printf("box %d\n", AfxMessageBox(text, MB_OKCANCEL));
    std::fflush(stdout);
  }
  std::printf("active %s\n", AwaitActive(second->Widget()->window()) ? "second" : "other");
  return IDCANCEL;
}

// A sheet of the two test pages, run modally over owner.
template <class Sheet>
int RunModalSheet(CWnd* owner) {
  TurningPage first(IDD_TEST_PAGE_ONE), second(IDD_TEST_PAGE_TWO);
  Sheet sheet(owner);
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  return static_cast<int>(sheet.DoModal());
}

int OpenModal(CWnd* owner) {
  if (g_mode == "second") return BoxesOverSecondWindow();
  if (g_mode == "sheetfolder" || g_mode == "sheetopen") return RunModalSheet<PickerSheet>(owner);
  if (g_mode == "sheet") return RunModalSheet<TestSheet>(owner);
  if (g_mode == "sizable") return RunModalSheet<SizableSheet>(owner);
  if (g_mode == "box") {
    ReportModalBox();
    return AfxMessageBox("A question over the owner", MB_OKCANCEL);
  }
  if (g_mode == "open") {
    CFileDialog dialog(true, {}, {}, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "Tracks|*.qv;*.mp3||", owner);
    dialog.SetTitle("Test Open");
    QTimer::singleShot(0, [] { std::printf("ready\n"), std::fflush(stdout); });
    return dialog.DoModal();
  }
  if (g_mode == "folder") {
    QTimer::singleShot(0, [] { std::printf("ready\n"), std::fflush(stdout); });
    std::string folder;
    return BrowseForFolder(owner, folder, "Test Folder") ? IDOK : IDCANCEL;
  }
  if (g_mode == "modeless") {
    TurningPage first(IDD_TEST_PAGE_ONE), second(IDD_TEST_PAGE_TWO);
    TestSheet sheet(owner);
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    // Made again once its window is gone, as the organizer is by the next menu command.
    for (int round = 0; round < 2; ++round) {
      if (round > 0) std::printf("closed\n");
      if (!sheet.Create(owner)) return -1;
      sheet.ShowWindow(SW_SHOW);
      const QDeadlineTimer deadline(60000);
      while (sheet.GetSafeHwnd() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
      if (sheet.GetSafeHwnd()) return -1;
    }
    return IDCANCEL;
  }
  if (g_mode == "radios") {
    RadioDialog dialog(owner);
    return static_cast<int>(dialog.DoModal());
  }
  if (g_mode == "views") {
    ViewsDialog dialog(owner);
    return static_cast<int>(dialog.DoModal());
  }
  TestDialog earlier(owner, false);
  if (g_mode == "twice") {
    if (!earlier.CreateFromTemplate(owner)) return -1;
    earlier.ShowWindow(SW_SHOW);
    PrintWindow("earlier", earlier);
  }
  TestDialog dialog(owner, true);
  return dialog.DoModal();
}

class OwnerView : public CView {
 public:
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CView::StaticMap(), {MapMessage<OwnerView>(platform::WM_APP, &OwnerView::OnOpen)});
    return &map;
  }
  void OnDraw(CDC* dc) override {
    CRect client;
    GetClientRect(client);
    dc->FillSolidRect(client, dialogscreen::kOwnerColour);
    if (!m_opened) PostMessage(platform::WM_APP);
  }

 private:
  LRESULT OnOpen(WPARAM, LPARAM) {
    if (m_opened) return 0;
    if (!screentest::PaintedOnScreen(*this)) {
      Invalidate(false);
      return 0;
    }
    m_opened = true;
    CWnd* frame = GetParentFrame();
    PrintWindow("owner", *frame);
    std::fflush(stdout);
    const int result = OpenModal(frame);
    std::printf("ended %d\n", result);
    std::fflush(stdout);
    platform::PostQuitMessage(0);
    return 0;
  }
  bool m_opened = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  g_mode = argc > 1 ? argv[1] : "dialog";
  ReportFocus();
  testsupport::AppResourceModuleScope testResources(testsupport::CompiledModule(resources::FrameworkTest()));
  // The frame is the program's main window, as the player's is.
  CWinApp program("dialog_window");
  auto* frame = new screentest::PlacedFrame(dialogscreen::kOwner);
  if (!frame->LoadFrame(1)) return 1;
  g_owner = frame;
  program.m_pMainWnd = frame;
  CRect client;
  frame->GetClientRect(client);
  auto* view = new OwnerView();
  if (!view->Create("", WS_CHILD | WS_VISIBLE, client, frame, AFX_IDW_PANE_FIRST)) return 1;
  frame->SetActiveView(view);
  frame->ShowWindow(SW_SHOWNORMAL);
  return platform::RunMessageLoop();
}
