#pragma once
// A control of a dialog template, shown by the Qt widget of its class: buttons (push, check,
// radio, group box), static text, edit fields, list boxes, combo boxes and scroll bars; other
// classes get a plain window. A button press is WM_COMMAND (id, BN_CLICKED) to the parent.
#include <string>

#include "framework/wnd.h"

namespace framework {

inline constexpr UINT BN_CLICKED = 0;
inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;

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

 protected:
  QWidget* CreateWidget(QWidget* parentWidget) override;

 private:
  std::string m_class;
};

}  // namespace framework
