/*
 * Each call looks up the QListWidget behind the CControl. When there is none, or the widget is of
 * another kind, the call returns LB_ERR, returns empty text or does nothing. Changes the program
 * makes itself (clearing, setting the selection) run under a QSignalBlocker, so the widget's
 * signals, and any notification built on them, stay quiet.
 */
#include "framework/list_box.h"

#include <QListWidget>
#include <QSignalBlocker>

#include "framework/control.h"
#include "framework/qt_text.h"

namespace framework {

namespace {

// qobject_cast yields null for a widget that is not a QListWidget.
QListWidget* ListOf(CControl* control) { return control ? qobject_cast<QListWidget*>(control->Widget()) : nullptr; }

}  // namespace

int CListBox::AddString(const std::string& text) {
  QListWidget* list = ListOf(m_control);
  if (!list) return LB_ERR;
  list->addItem(ToQString(text));
  return list->count() - 1;
}

void CListBox::ResetContent() {
  QListWidget* list = ListOf(m_control);
  if (!list) return;
  const QSignalBlocker quiet(list);
  list->clear();
}

int CListBox::GetCount() const {
  QListWidget* list = ListOf(m_control);
  return list ? list->count() : LB_ERR;
}

std::string CListBox::GetText(int index) const {
  QListWidget* list = ListOf(m_control);
  if (!list || index < 0 || index >= list->count()) return {};
  return FromQString(list->item(index)->text());
}

int CListBox::SetCurSel(int index) {
  QListWidget* list = ListOf(m_control);
  if (!list) return LB_ERR;
  // The program's own choice, not the user's: no notification.
  const QSignalBlocker quiet(list);
  if (index < 0) {
    list->setCurrentRow(-1);
    list->clearSelection();
    return LB_ERR;
  }
  if (index >= list->count()) return LB_ERR;
  list->setCurrentRow(index);
  return index;
}

int CListBox::GetCurSel() const {
  QListWidget* list = ListOf(m_control);
  if (!list) return LB_ERR;
  // Reads the selection rather than the current row, so a line that is only current does not count
  // as selected.
  const QList<QListWidgetItem*> selected = list->selectedItems();
  if (selected.isEmpty()) return LB_ERR;
  return list->row(selected.first());
}

}  // namespace framework
