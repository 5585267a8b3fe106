#include "framework/windows_on_screens.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "framework/input_prefilter.h"
#include "framework/screen_placement.h"
#include "framework/wnd.h"

namespace framework {
namespace {

// After the toolkit has handled the change itself (a window of a screen that went is given
// another screen first): the move comes once the event that told of it has been dispatched.
void MoveSoon() { QTimer::singleShot(0, qApp, [] { MoveWindowsOntoScreens(); }); }

void FollowScreen(QScreen* screen) {
  QObject::connect(screen, &QScreen::availableGeometryChanged, qApp, [](const QRect&) { MoveSoon(); });
}

}  // namespace

void MoveWindowsOntoScreens() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (!widget->isVisible() || widget->isMaximized() || widget->isMinimized() || widget->isFullScreen()) continue;
    CWnd* window = WindowOfWidget(widget);
    if (!window || window->GetParent()) continue;
    CRect own;
    window->GetWindowRect(own);
    if (MostlyOffScreens(own)) window->MoveWindow(PlaceOnScreen(own), true);
  }
}

void KeepWindowsOnScreens() {
  static bool listening = false;
  if (listening || !qApp) return;
  listening = true;
  for (QScreen* screen : QGuiApplication::screens()) FollowScreen(screen);
  QObject::connect(qApp, &QGuiApplication::screenAdded, qApp, [](QScreen* screen) { FollowScreen(screen); });
  QObject::connect(qApp, &QGuiApplication::screenRemoved, qApp, [](QScreen*) { MoveSoon(); });
}

}  // namespace framework
