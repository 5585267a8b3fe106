#pragma once
// A static text in a colour and font of its own on the button face (headings of the organizer
// pages, the Sealtone page's artist site): it answers its reflected WM_CTLCOLORSTATIC. Put in
// the place of a template's static with SubclassDlgItem or DDX_Control.
#include "framework/gdi_objects.h"
#include "framework/static_ctrl.h"

class CColorLabel : public framework::CStatic {
 public:
  CColorLabel(framework::COLORREF textColor, int weight, bool italic, bool underline);

  framework::CBrush* CtlColor(framework::CDC* dc, framework::UINT ctlColor) override;

 private:
  framework::COLORREF m_textColor;
  framework::CBrush m_faceBrush;
  framework::CFont m_font;
};
