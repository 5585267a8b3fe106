#pragma once
// Answers the real modal windows a test opens, as a user at the screen would: while it runs, the
// active modal window, once shown, is looked at every 20 ms; a message box is pressed OK and its
// text kept, any other window goes to the test's own answer.
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Presses key in the modal window as a user at the keyboard would: to its control that has the
// focus, or to the window itself while the focus is not yet inside it (a busy machine shows it
// late, and a key given to the window below would act there: Escape would close the organizer).
inline void PressKeyIn(QWidget* modal, Qt::Key key) {
  QWidget* focus = QApplication::focusWidget();
  QWidget* target = focus && (focus == modal || modal->isAncestorOf(focus)) ? focus : modal;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
}

class ModalAnswering {
 public:
  explicit ModalAnswering(std::function<void(QWidget*)> answer) : m_answer(std::move(answer)) {
    m_timer.setInterval(20);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { AnswerOpenWindow(); });
    m_timer.start();
  }
  void Stop() { m_timer.stop(); }
  // The texts of the message boxes pressed, in order.
  const std::vector<std::string>& Boxes() const { return m_boxes; }

 private:
  void AnswerOpenWindow() {
    QWidget* open = QApplication::activeModalWidget();
    if (!open || !open->isVisible()) return;
    if (auto* box = qobject_cast<QMessageBox*>(open)) {
      m_boxes.push_back(box->text().toStdString());
      box->done(QMessageBox::Ok);
    } else {
      m_answer(open);
    }
  }

  std::function<void(QWidget*)> m_answer;
  std::vector<std::string> m_boxes;
  QTimer m_timer;
};

}  // namespace testsupport
