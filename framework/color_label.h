#pragma once
// A static text in a colour and font of its own on the button face (headings and values of the
// organizer's pages, the Sealtone page's artist site): it answers its reflected
// WM_CTLCOLORSTATIC. Its text is the window's text, set and read through the dialog as the
// static's was. Put in the place of a template's static with SubclassDlgItem or DDX_Control.
#include "framework/gdi_objects.h"
#include "framework/static_ctrl.h"

namespace framework {

class CColorLabel : public CStatic {
 public:
  // In the shared labels' font (label_font.h), in that weight and style.
  CColorLabel(COLORREF textColor, int weight, bool italic, bool underline);
  // In a font of the caller's own.
  CColorLabel(COLORREF textColor, const LOGFONT& font);

  CBrush* CtlColor(CDC* dc, UINT ctlColor) override;

 private:
  COLORREF m_textColor;
  CBrush m_faceBrush;
  CFont m_font;
};

}  // namespace framework
