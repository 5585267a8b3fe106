/*
 * Answers questions about the screen through the primary QScreen when a GUI application exists,
 * and falls back to fixed values otherwise. GuiApplicationScope creates such an application when
 * the process has none and a display is named.
 */
#include "framework/screen_depth.h"

#include <QApplication>
#include <QScreen>
#include <algorithm>
#include <cstdlib>

#include "framework/gui_toolkit.h"

namespace framework {

platform::DisplayDepth ScreenDepth() {
  if (auto depth = platform::DisplayDepthOverride()) return *depth;
  // Only a QGuiApplication, not a bare QCoreApplication, has screens to ask. The answer is one
  // plane at the screen's bit depth.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) return {1, screen->depth()};
  }
  return {};
}

CRect ScreenRect() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->geometry();
      return CRect{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
    }
  }
  return CRect{0, 0, 640, 480};
}

int ScreenPixelsPerInch() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    if (QScreen* screen = QGuiApplication::primaryScreen())
      return std::max(kDesignPixelsPerInch, static_cast<int>(screen->logicalDotsPerInchY() + 0.5));
  return kDesignPixelsPerInch;
}

GuiApplicationScope::GuiApplicationScope() {
  if (QCoreApplication::instance()) {
    // An existing application is never replaced; one that is only a QGuiApplication, without
    // widgets, counts as not ready.
    m_ready = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    return;
  }
  // Qt ends the process when it cannot reach a display, so none is tried without one.
  auto named = [](const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
  };
  if (!named("DISPLAY") && !named("WAYLAND_DISPLAY") && !named("QT_QPA_PLATFORM")) return;
  // These are static because the application keeps referring to argc and argv for its whole life,
  // long after this constructor returns.
  static int argc = 1;
  static char name[] = "porlan";
  static char* argv[] = {name, nullptr};
  m_made = MakeToolkitApplication(argc, argv).release();
  m_ready = true;
}

// Deletes only the application this scope made; m_made stays null when an application already
// existed or no display was named, and deleting null does nothing.
GuiApplicationScope::~GuiApplicationScope() { delete static_cast<QApplication*>(m_made); }

}  // namespace framework
