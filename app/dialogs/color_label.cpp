/*
 * Keeps a label's text colour, font and button-face brush. CtlColor puts the colour, the face
 * background and the font on the label's device context and returns the brush to paint it.
 */
#include "app/dialogs/color_label.h"

#include "framework/dc.h"
#include "framework/label_font.h"
#include "framework/sys_colors.h"

CColorLabel::CColorLabel(framework::COLORREF textColor, int weight, bool italic, bool underline)
    : m_textColor(textColor), m_faceBrush(framework::GetSysColor(framework::COLOR_BTNFACE)) {
  framework::CreateLabelFont(m_font, weight, italic, underline);
}

framework::CBrush* CColorLabel::CtlColor(framework::CDC* dc, framework::UINT) {
  dc->SetTextColor(m_textColor);
  dc->SetBkColor(framework::GetSysColor(framework::COLOR_BTNFACE));
  dc->SelectObject(&m_font);
  return &m_faceBrush;
}
