#pragma once
// A static text control that draws itself through a device context, so that its colours, font
// and background come from WM_CTLCOLORSTATIC: the parent is asked first (wParam the context,
// lParam the control's handle; a brush answers it), and a parent that does not answer leaves it
// to the control's own CtlColor, as the reflected message. Put in the place of a template's
// static with SubclassDlgItem (control.h).
#include <string>

#include "framework/wnd.h"

namespace framework {

class CBrush;
class CDC;

inline constexpr UINT CTLCOLOR_STATIC = 6;
// A static's kind, the low bits of its style: text to the left, centred or to the right (each
// wrapped at words and drawn from the top), an icon, a frame...
inline constexpr uint32_t SS_TYPEMASK = 0x1F;
inline constexpr uint32_t SS_LEFT = 0x0, SS_CENTER = 0x1, SS_RIGHT = 0x2;
// "&" is drawn as it stands instead of marking a mnemonic: for names that come from outside.
inline constexpr uint32_t SS_NOPREFIX = 0x80;
// The static takes the mouse itself; without it a static is transparent to the mouse, whose
// moves and presses over it go to the window beneath (its parent).
inline constexpr uint32_t SS_NOTIFY = 0x100;
// Text that does not fit the static's lines loses characters from its end to "...".
inline constexpr uint32_t SS_ENDELLIPSIS = 0x4000;
// A path that does not fit the static's lines loses characters of its folders to "...", so that
// the file name at its end shows.
inline constexpr uint32_t SS_PATHELLIPSIS = 0x8000;

class CStatic : public CWnd {
 public:
  const MessageMap* GetMessageMap() const override { return StaticMap(); }
  static const MessageMap* StaticMap();
  // The reflected WM_CTLCOLORSTATIC: set up dc and return the background brush; null draws
  // with the defaults (window text on button face, the dialog font).
  virtual CBrush* CtlColor(CDC* dc, UINT ctlColor);
  // Stores the text and repaints.
  void SetWindowText(const std::string& text) override;

 protected:
  QWidget* CreateWidget(QWidget* parentWidget) override;
  LRESULT OnPaint(WPARAM, LPARAM);
};

}  // namespace framework
