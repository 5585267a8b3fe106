#pragma once
// A dialog of the toolkit's own (a message box, the file dialog) placed over the window it belongs
// to once it has its size, as the program's dialogs are (dialog_placement.h): the toolkit centres
// such a dialog before it has grown to its size.
#include <QPointer>
#include <QShowEvent>
#include <QWidget>
#include <utility>

#include "framework/dialog_placement.h"

namespace framework {

template <class Dialog>
class PlacedOverOwner : public Dialog {
 public:
  // The arguments after owner are the toolkit dialog's own.
  template <class... Arguments>
  explicit PlacedOverOwner(QWidget* owner, Arguments&&... arguments)
      : Dialog(std::forward<Arguments>(arguments)...), m_owner(owner) {}

 protected:
  void showEvent(QShowEvent* event) override {
    Dialog::showEvent(event);
    PlaceDialogOverOwner(this, m_owner);
  }

 private:
  QPointer<QWidget> m_owner;
};

}  // namespace framework
