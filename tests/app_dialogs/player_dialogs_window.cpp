// Test program: one of the player's dialogs on a real display, made from its template as the
// player makes it, for the test to measure and capture.
//   player_dialogs_window TEMPLATE [TRACK]
// TEMPLATE: 100 (About), 534 (upgrade notice), 502 (Select An Audio Image), 535, 536, 537 (the
// faceplate dialogs), 583 or 584 (Song Properties over TRACK at that page); "preferences" shows
// the Preferences sheet with its CD Recording page, prints "tabs X Y WIDTH HEIGHT" (its tab strip
// on the screen) and "ready", then "page INDEX" whenever another page is shown and "focus ID"
// ("focus ID checked" for a checked radio button) whenever the keyboard moves to another control,
// once the key that moved it has done all it does and the screen shows the move;
// "song-modal TRACK TIMES" shows Song Properties modal, TIMES times in turn (see
// ShowSongPropertiesModal). Once the dialog (for
// the sheet: its page) is on the screen it prints "units X Y" (the dialog's base units), "client
// WIDTH HEIGHT", "origin X Y" (the client area's corner on the screen) and, for each child window
// with an id, in the order made, "control ID X Y WIDTH HEIGHT" in client coordinates; then
// "ready", and runs until it is ended.
#include <QApplication>
#include <QRadioButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/dialogs/about_dlg.h"
#include "app/dialogs/faceplate_download_dlg.h"
#include "app/dialogs/faceplate_list_dlg.h"
#include "app/dialogs/faceplate_prompt_dlg.h"
#include "app/dialogs/select_audio_image_dlg.h"
#include "app/dialogs/song_properties_dlg.h"
#include "app_dialogs/player_program.h"
#include "app/dialogs/upgrade_dlg.h"
#include "app/preferences/preferences_sheet.h"
#include "foundation/player_settings.h"
#include "framework/input_prefilter.h"
#include "framework/message_box.h"
#include "framework/property_page.h"
#include "framework/tab_ctrl.h"
#include "framework_screen/virtual_display.h"
#include "platform/qt_message_pump.h"
#include "platform/window_messages.h"

namespace {

using framework::CDialog;
using framework::CPoint;
using framework::CRect;

void PumpUntilOnScreen(framework::CWnd& window) {
  while (!screentest::PaintedOnScreen(window)) platform::WaitAndPumpMessages(20);
}

void ReportLayout(CDialog& dialog) {
  CPoint origin;
  dialog.ClientToScreen(origin);
  CRect client;
  dialog.GetClientRect(client);
  std::printf("units %d %d\nclient %d %d\norigin %d %d\n", dialog.BaseUnits().cx, dialog.BaseUnits().cy, client.Width(),
              client.Height(), origin.x, origin.y);
  for (framework::CWnd* control : dialog.Children()) {
    if (control->GetDlgCtrlID() == 0) continue;
    CRect r;
    control->GetWindowRect(r);
    CPoint at{r.left, r.top};
    dialog.ScreenToClient(at);
    std::printf("control %d %d %d %d %d\n", static_cast<int>(control->GetDlgCtrlID()), at.x, at.y, r.Width(), r.Height());
  }
  std::printf("ready\n");
  std::fflush(stdout);
}

// The modeless dialog of template id; null when the program does not know it.
std::unique_ptr<CDialog> MakeDialog(unsigned id) {
  switch (id) {
    case 100: return std::make_unique<app::CAboutDlg>();
    case 534: return std::make_unique<app::CUpgradeDlg>(false, nullptr);
    case 502: return std::make_unique<app::CSelectAudioImageDlg>(nullptr, nullptr);
    case 535: return std::make_unique<app::CFaceplateListDlg>();
    case 536: return std::make_unique<app::CFaceplateDownloadDlg>();
    case 537: return std::make_unique<app::CFaceplatePromptDlg>();
    default: return nullptr;
  }
}

}  // namespace

// Prints the sheet's page whenever it changes, looking every few milliseconds.
void ReportPageChanges(framework::CPropertySheet* sheet, int shown) {
  const int active = sheet->GetActiveIndex();
  if (active != shown) {
    std::printf("page %d\n", active);
    std::fflush(stdout);
  }
  QTimer::singleShot(10, [sheet, active] { ReportPageChanges(sheet, active); });
}

// The control that has the keyboard, when it is another than last reported.
void ReportFocus() {
  static std::string reported;
  framework::CWnd* window = framework::WindowOfWidget(QApplication::focusWidget());
  if (!window || window->GetDlgCtrlID() == 0) return;
  // As the screen shows it: the toolkit's radio button and its check.
  const auto* radio = qobject_cast<QRadioButton*>(QApplication::focusWidget());
  const bool checked = radio && radio->isChecked();
  const std::string line = "focus " + std::to_string(window->GetDlgCtrlID()) + (checked ? " checked" : "");
  if (line == reported) return;
  reported = line;
  // What the screen shows of the move has reached it before the line says so.
  QApplication::focusWidget()->window()->repaint();
  QGuiApplication::sync();
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Reports the focus where each key leaves it: a page turn that passes it on through the pages'
// controls reports only where it came to rest.
void ReportFocusChanges() {
  ReportFocus();
  QObject::connect(qApp, &QApplication::focusChanged, [] { QTimer::singleShot(0, ReportFocus); });
}

int ShowPreferences() {
  CPlayerSettings settings;
  app::CPreferencesSheet sheet(&settings, 0, nullptr, true);
  if (!sheet.Create(nullptr, framework::WS_POPUP | framework::WS_CAPTION | framework::WS_SYSMENU | framework::WS_VISIBLE)) return 1;
  PumpUntilOnScreen(sheet);
  CRect tabs;
  sheet.GetTabControl()->GetWindowRect(tabs);
  std::printf("tabs %d %d %d %d\nready\n", tabs.left, tabs.top, tabs.Width(), tabs.Height());
  std::fflush(stdout);
  ReportPageChanges(&sheet, sheet.GetActiveIndex());
  ReportFocusChanges();
  return platform::RunMessageLoop();
}

// Prints "NAME X Y WIDTH HEIGHT", the window's rectangle on the screen, its top height pixels
// when height is given.
void PrintScreenRect(const char* name, const framework::CWnd& window, int height = -1) {
  CRect r;
  window.GetWindowRect(r);
  std::printf("%s %d %d %d %d\n", name, r.left, r.top, r.Width(), height < 0 ? r.Height() : height);
}

// Song Properties over track, modal as the player shows it, opened times times one after the
// other. It prints "ready" as it starts; once each is on the screen it prints "tabs ..." (its row
// of tabs) and "ok ..." (PrintScreenRect) and
// "opened N"; "focus ID" whenever the keyboard moves; "closed RESULT" as each ends.
int ShowSongPropertiesModal(const char* track, int times) {
  std::printf("ready\n");
  ReportFocusChanges();
  for (int opening = 1; opening <= times; ++opening) {
    app::CSongPropertiesDlg sheet("Song Properties", track, nullptr, nullptr, app::CSongPropertiesDlg::kSongPage);
    QTimer::singleShot(0, [&sheet, opening] {
      PumpUntilOnScreen(sheet);
      // The keyboard comes to the sheet once the window system made it active.
      while (!sheet.Widget()->isAncestorOf(QApplication::focusWidget())) platform::WaitAndPumpMessages(20);
      sheet.Widget()->repaint();
      QGuiApplication::sync();
      // The row of tabs, without the page below it, which fills in as the sheet gathers.
      CRect tab;
      framework::CTabCtrl(sheet.GetTabControl()).GetItemRect(0, tab);
      PrintScreenRect("tabs", *sheet.GetTabControl(), tab.bottom);
      PrintScreenRect("ok", *sheet.GetDlgItem(framework::IDOK));
      std::printf("opened %d\n", opening);
      std::fflush(stdout);
    });
    const int result = static_cast<int>(sheet.DoModal());
    std::printf("closed %d\n", result);
    std::fflush(stdout);
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  dialogtest::PlayerProgram program(argc, argv);
  if (!program.Ready()) return 1;
  if (std::string(argv[1]) == "preferences") return ShowPreferences();
  if (std::string(argv[1]) == "song-modal" && argc > 3) return ShowSongPropertiesModal(argv[2], std::atoi(argv[3]));
  const unsigned id = static_cast<unsigned>(std::atoi(argv[1]));

  if (id == 583 || id == 584) {
    if (argc < 3) return 2;
    const int start = id == 583 ? app::CSongPropertiesDlg::kSongPage : app::CSongPropertiesDlg::kSealtonePage;
    app::CSongPropertiesDlg sheet("Song Properties", argv[2], nullptr, nullptr, start);
    if (!sheet.Create(nullptr, framework::WS_POPUP | framework::WS_CAPTION | framework::WS_SYSMENU | framework::WS_VISIBLE)) return 1;
    sheet.SendMessage(platform::WM_TIMER, app::CSongPropertiesDlg::kGatherTimer, 0);
    CDialog* page = sheet.GetActivePage();
    if (!page || page->TemplateId() != id) return 1;
    PumpUntilOnScreen(sheet);
    ReportLayout(*page);
    return platform::RunMessageLoop();
  }

  std::unique_ptr<CDialog> dialog = MakeDialog(id);
  if (!dialog || !dialog->CreateFromTemplate()) return 1;
  // The download dialog starts its transfer from a timer; here it only shows itself.
  if (id == 536) dialog->KillTimer(app::CFaceplateDownloadDlg::kStartTimer);
  dialog->ShowWindow(framework::SW_SHOW);
  PumpUntilOnScreen(*dialog);
  ReportLayout(*dialog);
  return platform::RunMessageLoop();
}
