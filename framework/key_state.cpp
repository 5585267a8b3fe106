/*
 * queryKeyboardModifiers asks the system now; keyboardModifiers gives Qt's state as of the last
 * input event it processed.
 */
#include "framework/key_state.h"

#include <QGuiApplication>

namespace framework {

bool IsControlKeyDown() {
  return QGuiApplication::instance() && (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
}

bool WasControlKeyDownForInput() {
  return QGuiApplication::instance() && (QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
}

}  // namespace framework
