#pragma once
// One line of text in a colour, font and ellipsis rule of its own (DT_END_ELLIPSIS,
// DT_PATH_ELLIPSIS) on the button face. The text is the window's text, kept whole: WM_SETTEXT,
// WM_GETTEXT and the dialog's Get/SetDlgItemText reach it as they reach the control it replaces;
// only its drawing is shortened. Put in the place of a template's control with SubclassDlgItem or
// DDX_Control.
#include <string>

#include "framework/dc.h"
#include "framework/gdi_objects.h"
#include "framework/wnd.h"

namespace framework {

// The rules of one-line labels whose texts come from tracks: "&" is drawn as it stands.
inline constexpr unsigned kLabelEndEllipsis = DT_END_ELLIPSIS | DT_SINGLELINE | DT_NOPREFIX;
inline constexpr unsigned kLabelPathEllipsis = DT_PATH_ELLIPSIS | DT_SINGLELINE | DT_NOPREFIX;

class CLabelWnd : public framework::CWnd {
 public:
  CLabelWnd(framework::COLORREF textColor, unsigned format, int weight, bool italic, bool underline);
  const framework::MessageMap* GetMessageMap() const override { return StaticMap(); }
  static const framework::MessageMap* StaticMap();

  // Stores the text and repaints the whole window, also when the text is the same.
  void SetText(const std::string& text) { SetWindowText(text); }
  std::string GetText() const { return GetWindowText(); }
  void SetWindowText(const std::string& text) override;

 protected:
  framework::LRESULT OnCreate(framework::WPARAM, framework::LPARAM);
  framework::LRESULT OnPaint(framework::WPARAM, framework::LPARAM);

 private:
  framework::COLORREF m_textColor;
  unsigned m_format;
  framework::CBrush m_faceBrush;
  framework::CFont m_font;
};

}  // namespace framework
