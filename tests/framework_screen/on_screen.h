#pragma once
// For the test programs: whether what a window painted has reached the display server.
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "framework/wnd.h"

namespace screentest {

// False when the window is not exposed yet (a paint before that reaches no screen: the
// caller paints again); true once everything drawn so far has reached the display server.
inline bool PaintedOnScreen(framework::CWnd& window) {
  QWindow* shown = window.Widget()->window()->windowHandle();
  if (!shown || !shown->isExposed()) return false;
  QGuiApplication::sync();
  return true;
}

}  // namespace screentest
