#pragma once
// A control of a dialog template, shown by the Qt widget of its class: buttons (push, check,
// radio, group box, owner-drawn), static text, edit fields, list boxes, combo boxes, scroll
// bars, trackbars, progress bars and the tab strip of property sheets; other classes get a plain
// window. A button press is WM_COMMAND (id, BN_CLICKED) to the parent.
//
// Every operation on a control is one of its messages (control_messages.h), answered on the
// control's own thread: the members here send them, so a call from a worker thread waits for
// the control's thread to carry it out and never touches a widget itself.
#include <string>

#include "framework/control_messages.h"
#include "framework/wnd.h"

namespace framework {

inline constexpr UINT BN_CLICKED = 0;
inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;

// Control styles the framework looks at.
inline constexpr uint32_t BS_OWNERDRAW = 0xB;
// The bits of a button style that say which kind of button it is.
inline constexpr uint32_t BS_TYPEMASK = 0xF;
inline constexpr uint32_t BS_RADIOBUTTON = 0x4;
inline constexpr uint32_t BS_AUTORADIOBUTTON = 0x9;
inline constexpr uint32_t BS_GROUPBOX = 0x7;
inline constexpr uint32_t ES_UPPERCASE = 0x8;
inline constexpr uint32_t ES_NUMBER = 0x2000;
inline constexpr uint32_t CBS_DROPDOWNLIST = 0x3;
inline constexpr uint32_t CBS_SORT = 0x100;
inline constexpr uint32_t TBS_AUTOTICKS = 0x1;
inline constexpr uint32_t TBS_VERT = 0x2;
inline constexpr uint32_t TBS_NOTICKS = 0x10;

constexpr WPARAM MAKEWPARAM(UINT low, UINT high) { return static_cast<WPARAM>((low & 0xFFFF) | ((high & 0xFFFF) << 16)); }

class CControl : public CWnd {
 public:
  explicit CControl(std::string windowClass) : m_class(std::move(windowClass)) {}
  const std::string& WindowClass() const { return m_class; }
  // BUTTON with a check-box or radio-button style.
  void SetCheck(int check);
  int GetCheck() const;
  // Clicks a button as the user does: a check or radio button changes its check, and the
  // parent is told (WM_COMMAND, BN_CLICKED). Nothing for other controls.
  void Click();
  void SetText(const std::string& text);
  std::string GetText() const;
  // The control shows the text, as its WM_SETTEXT does: a window's text set by the program is
  // what it shows.
  void SetWindowText(const std::string& text) override;

 protected:
  QWidget* CreateWidget(QWidget* parentWidget) override;
  int ShownHeight(int height) const override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::string m_class;
};

// Puts window in the place of the control with id in parent (a dialog's control made from its
// template): window is created with that control's text, style and rectangle, and the control
// is destroyed. False when parent has no such control or creation fails.
bool SubclassDlgItem(CWnd& window, UINT id, CWnd* parent);

// Tab passes over a dialog's child window without WS_TABSTOP (a click still gives it the focus).
// A radio button's group then decides where in the group Tab stops (radio_group.h).
void FollowTabStop(CWnd& window);

// The text a control shows, as WM_GETTEXT reads it; on the control's thread only.
std::string ControlText(const CWnd* control);

// The text of any window, read with WM_GETTEXTLENGTH and WM_GETTEXT as another window reads it
// (from another thread the window's thread answers); the stored text when it has no handle.
std::string ReadWindowText(CWnd& window);

}  // namespace framework
