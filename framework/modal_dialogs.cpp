#include "framework/modal_dialogs.h"

#include <QApplication>
#include <QDialog>

namespace framework {

namespace {

// A Cancel may ask a question of its own, which is ended in turn; a dialog that will not end
// (its Cancel refused) is left after this many tries rather than asked for ever.
constexpr int kMostEnds = 32;

QWidget* ShownModal() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  return QApplication::activeModalWidget();
}

}  // namespace

int CancelModalDialogs() {
  int ended = 0;
  QWidget* last = nullptr;
  while (QWidget* modal = ShownModal()) {
    if (modal == last || ended == kMostEnds) break;
    last = modal;
    // A dialog's reject is its Cancel (the framework's dialogs send it as IDCANCEL).
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    else modal->close();
    ++ended;
  }
  return ended;
}

bool ModalDialogShown() { return ShownModal() != nullptr; }

}  // namespace framework
