// Test program: scan_report_window FOLDER START [MOVED [search]]. The Music Organizer window on
// the display (its catalogue kept in FOLDER) scans START for tracks with its Track Pool page's
// Scan, while the player window is the active one; with MOVED, its track list "Moved" names that
// file, which is not there. It prints "organizer LEFT TOP RIGHT BOTTOM" (the window on the screen)
// once it is there; for each message box and Missing Track question the scan shows (not its
// progress window), once it is on the screen, "box LEFT TOP RIGHT BOTTOM OWNER" (OWNER the window
// it belongs to: organizer, player or none), its caption as "title TEXT" and a message box's text
// as "text LINE" lines, then it closes a message box with OK and the question with Escape's
// answer (Ignore). With "search", the first question is answered with its Search... button
// instead, and the "Searching..." window that follows (the search walks /usr/) is printed the
// same way as "searching LEFT TOP RIGHT BOTTOM OWNER" and cancelled with Escape. At last "scanned
// RESULT" (1: the pool changed), and it ends.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <string>

#include "organizer/window/organizer_sheet.h"
#include "organizer_test_program.h"

namespace {

constexpr const char* kMissingTrackCaption = "Missing Track Error";
constexpr const char* kSearchingCaption = "Searching...";

QWindow* ShownWindow(framework::CWnd& window) { return window.Widget()->window()->windowHandle(); }

const char* OwnerName(QWindow* owner, framework::CWnd& organizer, framework::CWnd& player) {
  if (owner && owner == ShownWindow(organizer)) return "organizer";
  if (owner && owner == ShownWindow(player)) return "player";
  return "none";
}

void PrintFrame(const char* what, QWidget* shown, framework::CWnd& organizer, framework::CWnd& player) {
  QGuiApplication::sync();
  const QRect frame = shown->frameGeometry();
  std::printf("%s %d %d %d %d %s\n", what, frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height(),
              OwnerName(shown->windowHandle()->transientParent(), organizer, player));
  std::printf("title %s\n", shown->windowTitle().toStdString().c_str());
}

// The shown top-level window captioned title, once it is on the screen.
QWidget* ExposedWindow(const char* title) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && window->windowTitle() == QLatin1String(title) && window->windowHandle() &&
        window->windowHandle()->isExposed())
      return window;
  }
  return nullptr;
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
  if (argc > 3) {
    organizer::TrackListPtr moved;
    if (sheet.LoadTrackListFile("Moved", &moved) != 1 || moved->InsertPath(0, argv[3]) != 0 || !moved->SaveFile()) return 1;
  }
  bool search = argc > 4 && std::string(argv[4]) == "search";
  // Long enough a walk to be seen and cancelled.
  if (search) sheet.SetLocalDrives({"/usr/"});
  bool searchingSeen = false;
  organizer::CTrackPoolPage* page = organizertest::ShowLoadedTrackPool(sheet, player);
  if (!page) return 1;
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
    if (QWidget* searching = ExposedWindow(kSearchingCaption)) {
      if (!searchingSeen) PrintFrame("searching", searching, sheet, player);
      searchingSeen = true;
      std::fflush(stdout);
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(searching->focusWidget() ? searching->focusWidget() : searching, &escape);
      return;
    }
    auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    auto* box = qobject_cast<QMessageBox*>(shown);
    if (!box && !(shown && shown->windowTitle() == QLatin1String(kMissingTrackCaption))) return;
    if (!shown->windowHandle() || !shown->windowHandle()->isExposed()) return;
    PrintFrame("box", shown, sheet, player);
    if (box) {
      for (const QString& line : box->text().split('\n')) std::printf("text %s\n", line.toStdString().c_str());
    }
    std::fflush(stdout);
    if (box) {
      box->done(QMessageBox::Ok);
    } else if (search) {
      search = false;
      for (QPushButton* button : shown->findChildren<QPushButton*>())
        if (button->text() == QLatin1String("&Search...")) button->click();
    } else {
      shown->reject();
    }
  });
  look.start();
  const int result = page->ScanAndReload(argv[2]) ? 1 : 0;
  look.stop();
  std::printf("scanned %d\n", result);
  std::fflush(stdout);
  sheet.DestroyWindow();
  return 0;
}
