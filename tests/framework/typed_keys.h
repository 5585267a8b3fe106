#pragma once
// Keys pressed in a control as the toolkit delivers a user's presses, and the toolkit's keyboard
// input interval held for a test, for the tests of the controls' keyboard moves.
#include <QApplication>
#include <QKeyEvent>
#include <QString>

#include <map>
#include <string>

#include "framework/wnd.h"

namespace frameworktest {

// A step of the user's: a named key ("<PgDn>", "<PgUp>", "<Home>", "<End>", "<Up>", "<Down>",
// "<Enter>", "<Ctrl+A>"), or text typed a character at a time, each a key press carrying its
// character, as the toolkit delivers them (a capital with Shift held).
inline void PressKeys(framework::CWnd& control, const std::string& step) {
  struct NamedKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  static const std::map<std::string, NamedKey> named{
      {"<PgDn>", {Qt::Key_PageDown, Qt::NoModifier}}, {"<PgUp>", {Qt::Key_PageUp, Qt::NoModifier}},
      {"<Home>", {Qt::Key_Home, Qt::NoModifier}},     {"<End>", {Qt::Key_End, Qt::NoModifier}},
      {"<Up>", {Qt::Key_Up, Qt::NoModifier}},         {"<Down>", {Qt::Key_Down, Qt::NoModifier}},
      {"<Enter>", {Qt::Key_Return, Qt::NoModifier}},  {"<Ctrl+A>", {Qt::Key_A, Qt::ControlModifier}}};
  if (const auto key = named.find(step); key != named.end()) {
    QKeyEvent press(QEvent::KeyPress, key->second.key, key->second.modifiers);
    QApplication::sendEvent(control.Widget(), &press);
    return;
  }
  for (const QChar c : QString::fromStdString(step)) {
    // The toolkit's code of a Latin-1 key is its capital's.
    QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
    QApplication::sendEvent(control.Widget(), &press);
  }
}

// The toolkit's keyboard input interval while it lives: typing after a pause this long starts a
// new search.
class InputInterval {
 public:
  explicit InputInterval(int milliseconds) : m_previous(QApplication::keyboardInputInterval()) {
    QApplication::setKeyboardInputInterval(milliseconds);
  }
  ~InputInterval() { QApplication::setKeyboardInputInterval(m_previous); }
  InputInterval(const InputInterval&) = delete;
  InputInterval& operator=(const InputInterval&) = delete;

 private:
  const int m_previous;
};

// An interval no test outlasts, and one that every key outlasts.
inline constexpr int kQuickSuccession = 3600 * 1000;
inline constexpr int kEveryKeyAPause = 0;

}  // namespace frameworktest
