/*
 * Turns each key press and mouse-button press that reaches a top-level QWindow into a platform MSG
 * and offers it to the application's PreTranslateMessage; a true answer consumes the event.
 * PressMessage picks the message number from the event type, the button and the Alt modifier.
 * WindowShownIn finds the CWnd shown by the top-level widget that owns that QWindow. The filter
 * then fills hwnd, and either wParam with the native virtual key or lParam with the position
 * packed by MAKELPARAM. RouteInputThroughApp installs the single filter on the application object
 * and parents it there, so the filter goes when the application does.
 */
#include "framework/input_prefilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "framework/win_app.h"
#include "framework/wnd.h"

namespace framework {

namespace {

// 0 means the event is not a press the application is offered: key releases, other buttons and
// every other event type fall here.
UINT PressMessage(const QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      return (static_cast<const QKeyEvent*>(event)->modifiers() & Qt::AltModifier) ? WM_SYSKEYDOWN
                                                                                  : platform::WM_KEYDOWN;
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress: {
      // Presses on a window's frame or title arrive as NonClientAreaMouseButtonPress and map to
      // the WM_NC messages.
      const bool client = event->type() == QEvent::MouseButtonPress;
      switch (static_cast<const QMouseEvent*>(event)->button()) {
        case Qt::LeftButton: return client ? platform::WM_LBUTTONDOWN : WM_NCLBUTTONDOWN;
        case Qt::RightButton: return client ? platform::WM_RBUTTONDOWN : WM_NCRBUTTONDOWN;
        case Qt::MiddleButton: return client ? WM_MBUTTONDOWN : WM_NCMBUTTONDOWN;
        default: return 0;
      }
    }
    default: return 0;
  }
}

// A linear search of the top-level widgets; null when no widget owns the QWindow, and then
// msg.hwnd stays null.
CWnd* WindowShownIn(const QWindow* window) {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->windowHandle() == window) return WindowOfWidget(top);
  return nullptr;
}

// Input from the window system reaches a top-level QWindow once before Qt hands it on to the
// widget under the pointer or with the focus, so watching windows alone sees each press once.
class InputPrefilter : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only window objects: the widget receives the same event after the window does, and taking it
    // there too would offer the press twice.
    if (!watched->isWindowType()) return false;
    const UINT message = PressMessage(event);
    CWinApp* app = AfxGetApp();
    if (message == 0 || !app) return false;
    platform::MSG msg;
    msg.message = message;
    CWnd* window = WindowShownIn(static_cast<QWindow*>(watched));
    msg.hwnd = window ? window->m_hWnd : nullptr;
    if (event->type() == QEvent::KeyPress) {
      msg.wParam = static_cast<WPARAM>(static_cast<QKeyEvent*>(event)->nativeVirtualKey());
    } else {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      msg.lParam = MAKELPARAM(at.x(), at.y());
    }
    return app->PreTranslateMessage(&msg);
  }
};

}  // namespace

void RouteInputThroughApp() {
  static QObject* filter = nullptr;  // user-interface thread only
  // Also waits for a QCoreApplication to exist, since the filter is installed on it.
  if (filter || !QCoreApplication::instance()) return;
  filter = new InputPrefilter();
  filter->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(filter);
}

}  // namespace framework
