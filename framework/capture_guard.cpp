/*
 * Installs one application-wide event filter that releases the mouse capture when Escape is
 * pressed, a modal window is shown or the application loses the activation. While no window holds
 * the capture, it lets every event pass.
 */
#include "framework/capture_guard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "framework/wnd.h"

namespace framework {

namespace {

class CaptureGuard : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!CWnd::GetCapture()) return false;
    switch (event->type()) {
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
        ReleaseCapture();
        // Escape is swallowed only when it released a capture; other keys reach their windows.
        return true;
      case QEvent::Show: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow() && widget->isModal()) ReleaseCapture();
        return false;
      }
      case QEvent::ApplicationDeactivate: ReleaseCapture(); return false;
      default: return false;
    }
  }
};

}  // namespace

void WatchCapture() {
  static QObject* guard = nullptr;  // user-interface thread only
  // Runs once per program, and only once the application object exists, since the filter is its
  // child and is freed with it.
  if (guard || !QCoreApplication::instance()) return;
  guard = new CaptureGuard();
  guard->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(guard);
}

}  // namespace framework
