/*
 * Builds the font and the button-face brush once, at construction. Each CtlColor call then sets
 * the text colour, the button-face background and the font on the static's device context.
 */
#include "framework/color_label.h"

#include "framework/dc.h"
#include "framework/label_font.h"
#include "framework/sys_colors.h"

namespace framework {

CColorLabel::CColorLabel(COLORREF textColor, int weight, bool italic, bool underline)
    : m_textColor(textColor), m_faceBrush(GetSysColor(COLOR_BTNFACE)) {
  CreateLabelFont(m_font, weight, italic, underline);
}

CColorLabel::CColorLabel(COLORREF textColor, const LOGFONT& font) : m_textColor(textColor), m_faceBrush(GetSysColor(COLOR_BTNFACE)) {
  m_font.CreateFontIndirect(font);
}

CBrush* CColorLabel::CtlColor(CDC* dc, UINT) {
  dc->SetTextColor(m_textColor);
  dc->SetBkColor(GetSysColor(COLOR_BTNFACE));
  dc->SelectObject(&m_font);
  // The returned brush paints the area behind the text; it is a member, so it stays valid as long
  // as the label does.
  return &m_faceBrush;
}

}  // namespace framework
