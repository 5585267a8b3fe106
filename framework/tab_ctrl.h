#pragma once
// The operations of a tab control ("SysTabControl32"): a row of tabs above a framed panel.
// The panel is empty: whoever owns the tabs places its windows over it (a property sheet puts
// its pages there). A tab the user picks is reported to the parent as WM_COMMAND (id,
// TCN_SELCHANGE); TCM_SETCURSEL reports nothing.
#include <string>

#include "framework/control_messages.h"
#include "framework/gdi_types.h"

namespace framework {

class CWnd;

class CTabCtrl {
 public:
  explicit CTabCtrl(CWnd* control) : m_control(control) {}

  int InsertItem(int index, const std::string& text);
  int GetItemCount() const;
  int GetCurSel() const;
  // The previous selection, or -1 for an index outside the tabs.
  int SetCurSel(int index);
  // The tab's rectangle in the control's client coordinates; false outside the tabs.
  bool GetItemRect(int index, CRect& rect) const;

 private:
  CWnd* m_control;
};

}  // namespace framework
