#pragma once
// The operations of a list box control (a dialog's LISTBOX), as the dialogs that fill one use
// them: lines are added at the end, one line is the selection.
#include <cstdint>
#include <string>

namespace framework {

class CControl;

inline constexpr int LB_ERR = -1;
// The style that makes a list box notify its parent (WM_COMMAND), and its notifications.
inline constexpr uint32_t LBS_NOTIFY = 0x0001;
inline constexpr unsigned LBN_SELCHANGE = 1;
inline constexpr unsigned LBN_DBLCLK = 2;

class CListBox {
 public:
  // control: a LISTBOX control of a created dialog; null makes every operation fail.
  explicit CListBox(CControl* control) : m_control(control) {}

  // The new line's index, or LB_ERR.
  int AddString(const std::string& text);
  // Removes every line.
  void ResetContent();
  int GetCount() const;
  // The text of line index; empty for an index outside the list.
  std::string GetText(int index) const;
  // Selects line index (-1: none). LB_ERR for an index outside the list.
  int SetCurSel(int index);
  // The selected line, or LB_ERR when none is selected.
  int GetCurSel() const;

 private:
  CControl* m_control;
};

}  // namespace framework
