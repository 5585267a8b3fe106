#pragma once
// The operations of a combo box control (a dialog's COMBOBOX), each one of its CB_ messages:
// items with texts and item data, the selection, and finding an item by the beginning of its
// text. Callable from any thread (control.h).
#include <cstdint>
#include <string>

#include "framework/control_messages.h"

namespace framework {

class CWnd;

class CComboBox {
 public:
  CComboBox() = default;
  // control: a COMBOBOX control of a created dialog; null makes every operation fail.
  explicit CComboBox(CWnd* control) : m_control(control) {}
  void Attach(CWnd* control) { m_control = control; }
  CWnd* GetControl() const { return m_control; }

  // The new item's index (sorted into place with CBS_SORT), or CB_ERR.
  int AddString(const std::string& text);
  int InsertString(int index, const std::string& text);
  // The number of items left, or CB_ERR.
  int DeleteString(int index);
  void ResetContent();
  int GetCount() const;
  // CB_ERR when no item is selected, or when the field shows typed text that is not the item's.
  int GetCurSel() const;
  // Selects item index; -1 clears the selection (and answers CB_ERR). CB_ERR outside the list.
  int SetCurSel(int index);
  std::string GetLBText(int index) const;
  uintptr_t GetItemData(int index) const;
  int SetItemData(int index, uintptr_t data);
  // The first item after startAfter (-1: from the first) whose text begins with text, ignoring
  // case, searching round to the start; CB_ERR when none does.
  int FindString(int startAfter, const std::string& text) const;
  // The same for a whole text.
  int FindStringExact(int startAfter, const std::string& text) const;
  // FindString, and that item is selected; CB_ERR (selection unchanged) when none matches.
  int SelectString(int startAfter, const std::string& text);

 private:
  intptr_t Send(UINT message, uintptr_t wParam, intptr_t lParam) const;
  CWnd* m_control = nullptr;
};

}  // namespace framework
