// Test program: scan_report_window FOLDER START. The Music Organizer window on the display (its
// catalogue kept in FOLDER) scans START for tracks, as its Track Pool page's Scan does, while the
// player window is the active one. It prints
// "organizer LEFT TOP RIGHT BOTTOM" (the window on the screen) once it is there; for each message
// box the scan shows, once the box is on the screen, "box LEFT TOP RIGHT BOTTOM OWNER" (OWNER the
// window it belongs to: organizer, player or none) and its text as "text LINE" lines, then it
// closes the box with OK; at last "scanned RESULT", and it ends.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <string>

#include "organizer/window/organizer_sheet.h"
#include "organizer_test_program.h"

namespace {

QWindow* ShownWindow(framework::CWnd& window) { return window.Widget()->window()->windowHandle(); }

const char* OwnerName(QWindow* owner, framework::CWnd& organizer, framework::CWnd& player) {
  if (owner && owner == ShownWindow(organizer)) return "organizer";
  if (owner && owner == ShownWindow(player)) return "player";
  return "none";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  QApplication application(argc, argv);
  organizertest::OrganizerTestProgram program;
  if (!program.Started()) return 1;
  framework::CWnd& player = program.Player();
  const std::unique_ptr<COrganizerSheet> loaded = program.LoadOrganizer(argv[1]);
  COrganizerSheet& sheet = *loaded;
  if (!organizertest::ShowLoadedTrackPool(sheet, player)) return 1;
  // The user turned to the player meanwhile: the box still belongs to the organizer.
  player.ShowWindow(framework::SW_SHOWNORMAL);
  player.Widget()->window()->activateWindow();
  if (!organizertest::PumpUntilTrue([&] { return QApplication::activeWindow() == player.Widget()->window(); })) return 3;
  framework::CRect rect;
  sheet.GetWindowRect(rect);
  std::printf("organizer %d %d %d %d\n", rect.left, rect.top, rect.right, rect.bottom);
  std::fflush(stdout);

  QTimer look;
  look.setInterval(10);
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->windowHandle() || !box->windowHandle()->isExposed()) return;
    QGuiApplication::sync();
    const QRect frame = box->frameGeometry();
    std::printf("box %d %d %d %d %s\n", frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height(),
                OwnerName(box->windowHandle()->transientParent(), sheet, player));
    for (const QString& line : box->text().split('\n')) std::printf("text %s\n", line.toStdString().c_str());
    std::fflush(stdout);
    box->done(QMessageBox::Ok);
  });
  look.start();
  const int result = sheet.ScanForTracks(1, argv[2]);
  look.stop();
  std::printf("scanned %d\n", result);
  std::fflush(stdout);
  sheet.DestroyWindow();
  return 0;
}
