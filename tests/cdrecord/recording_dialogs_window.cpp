// Test program: shows one of the CD recording dialogs on a real display and captures the screen
// (ImageMagick's import) at each state the test compares.
//   recording_dialogs_window MODE FOLDER
// MODE: toc (the "Please Wait ..." dialog), progress (a simulated write), demo (the demo
// download), warning (488), autoinsert (491). Once the dialog is on the screen it prints
// "ready X Y" (its client area's corner on the screen), "units X Y" (its dialog base units),
// "client WIDTH HEIGHT" and "control ID X Y WIDTH HEIGHT" (in client coordinates); then, for
// each state, "shot NAME" once FOLDER/NAME.png holds the screen in that state; then "done".
// The dialog's timers run as they do in the player; a state is captured as soon as the dialog
// reaches it, and nothing is drawn while the capture runs, since this thread runs it.
#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/program_texts/program_texts.h"
#include "cdrecord/demo_cd_recorder.h"
#include "cdrecord/demo_progress_dlg.h"
#include "cdrecord/record_progress_dlg.h"
#include "cdrecord/writing_toc_dlg.h"
#include "framework/dialog.h"
#include "platform/qt_message_pump.h"
#include "platform/window_messages.h"
#include "resources/cd_recording_ids.h"

namespace {

using framework::CDialog;
using framework::CPoint;
using framework::CRect;

std::string g_folder;

// Delivers messages until done holds; false when it does not within 20 seconds.
bool PumpUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    platform::WaitAndPumpMessages(20);
  }
  return true;
}

bool Exposed(CDialog& dialog) {
  QWindow* shown = dialog.Widget()->window()->windowHandle();
  return shown && shown->isExposed();
}

void ReportLayout(CDialog& dialog) {
  CPoint origin;
  dialog.ClientToScreen(origin);
  CRect client;
  dialog.GetClientRect(client);
  std::printf("ready %d %d\nunits %d %d\nclient %d %d\n", origin.x, origin.y, dialog.BaseUnits().cx, dialog.BaseUnits().cy,
              client.Width(), client.Height());
  for (framework::CWnd* control : dialog.Children()) {
    CRect r;
    control->GetWindowRect(r);
    CPoint at{r.left, r.top};
    dialog.ScreenToClient(at);
    std::printf("control %u %d %d %d %d\n", control->GetDlgCtrlID(), at.x, at.y, r.Width(), r.Height());
  }
  std::fflush(stdout);
}

// Puts everything drawn so far on the screen and captures it as FOLDER/NAME.png.
bool Shot(CDialog& dialog, const std::string& name) {
  QCoreApplication::processEvents();
  dialog.Widget()->repaint();
  QGuiApplication::sync();
  const std::string command = "import -window root png:" + g_folder + name + ".png";
  if (std::system(command.c_str()) != 0) return false;
  std::printf("shot %s\n", name.c_str());
  std::fflush(stdout);
  return true;
}

// A recorder whose progress the program sets.
class SetProgressRecorder : public cdrecord::CDemoCDRecorder {
 public:
  SetProgressRecorder() : CDemoCDRecorder(nullptr) {}
  int GetProgressPercent() override { return percent.load(); }
  void StopConversion(int) override {}
  cdrecord::CRecordProgressDlg& Dialog() { return ProgressDialog(); }
  std::atomic<int> percent{0};
};

bool ShowAndReport(CDialog& dialog) {
  dialog.ShowWindow(framework::SW_SHOW);
  if (!PumpUntil([&] { return Exposed(dialog); })) return false;
  ReportLayout(dialog);
  return true;
}

bool RunToc() {
  cdrecord::CWritingTocDlg dialog;
  if (!dialog.CreateModeless()) return false;
  // Shown, with its disc's window, but no frame yet: the capture the frames are laid over.
  dialog.Show();
  dialog.KillTimer(cdrecord::CWritingTocDlg::kAnimationTimer);
  if (!ShowAndReport(dialog) || dialog.FramesDrawn() != 0 || !Shot(dialog, "before")) return false;
  dialog.SetTimer(cdrecord::CWritingTocDlg::kAnimationTimer, cdrecord::CWritingTocDlg::kAnimationMs);
  if (!PumpUntil([&] { return dialog.FramesDrawn() == 1; })) return false;
  // The next frame on demand: a capture may take longer than the animation's period.
  dialog.KillTimer(cdrecord::CWritingTocDlg::kAnimationTimer);
  if (!Shot(dialog, "frame1")) return false;
  dialog.SendMessage(platform::WM_TIMER, cdrecord::CWritingTocDlg::kAnimationTimer);
  return dialog.FramesDrawn() == 2 && Shot(dialog, "frame2");
}

bool RunProgress() {
  SetProgressRecorder recorder;
  cdrecord::CRecordProgressDlg& dialog = recorder.Dialog();
  // A title longer than one line of the dialog: Greek, Cyrillic and an emoji.
  dialog.SetSongName("Τα παιδιά του Πειραιά \xF0\x9F\x8E\xB5 Песня о далёкой родине и тёплом море");
  dialog.StartConvert();
  dialog.StartWrite(true);
  dialog.Show();
  if (!ShowAndReport(dialog)) return false;
  if (!PumpUntil([&] { return dialog.BlinkText() == "Simulated"; }) || !Shot(dialog, "blink_on")) return false;
  if (!PumpUntil([&] { return dialog.BlinkText().empty(); }) || !Shot(dialog, "blink_off")) return false;
  for (int percent : {0, 50, 100}) {
    recorder.percent = percent;
    if (!PumpUntil([&] { return dialog.Position() == percent; }) || !Shot(dialog, "bar" + std::to_string(percent))) return false;
  }
  dialog.Hide();
  return true;
}

bool RunDemo() {
  cdrecord::CDemoProgressDlg dialog;
  if (!dialog.CreateFromTemplate()) return false;
  // The bar stands still: the picture is what is captured.
  dialog.KillTimer(cdrecord::CDemoProgressDlg::kStepTimer);
  return ShowAndReport(dialog) && Shot(dialog, "demo");
}

bool RunWarning(unsigned templateId) {
  CDialog dialog(templateId);
  return dialog.CreateFromTemplate() && ShowAndReport(dialog) && Shot(dialog, "warning");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: recording_dialogs_window toc|progress|demo|warning|autoinsert FOLDER\n");
    return 2;
  }
  QApplication application(argc, argv);
  app::InstallProgramTexts();
  const std::string mode = argv[1];
  g_folder = std::string(argv[2]) + "/";
  bool ok = false;
  if (mode == "toc") ok = RunToc();
  else if (mode == "progress") ok = RunProgress();
  else if (mode == "demo") ok = RunDemo();
  else if (mode == "warning") ok = RunWarning(IDD_CDR_RECORD_WARNING);
  else if (mode == "autoinsert") ok = RunWarning(IDD_CDR_AUTO_INSERT_WARNING);
  std::printf("%s\n", ok ? "done" : "failed");
  return ok ? 0 : 1;
}
