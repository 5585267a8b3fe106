/*
 * A label window that paints its own text. The constructor fixes the text colour, the DrawText
 * format and the font, and OnCreate renews the face brush. OnPaint fills the client area with the
 * button face, then draws the window text in the label font. SetWindowText invalidates after every
 * change, so the new text shows.
 */
#include "framework/label_wnd.h"

#include "framework/label_font.h"
#include "framework/dc.h"
#include "framework/sys_colors.h"

namespace framework {

CLabelWnd::CLabelWnd(COLORREF textColor, unsigned format, int weight, bool italic, bool underline)
    : m_textColor(textColor), m_format(format), m_faceBrush(GetSysColor(COLOR_BTNFACE)) {
  CreateLabelFont(m_font, weight, italic, underline);
}

const MessageMap* CLabelWnd::StaticMap() {
  static const MessageMap map(CWnd::StaticMap(), {MapMessage<CLabelWnd>(platform::WM_CREATE, &CLabelWnd::OnCreate),
                                                   MapMessage<CLabelWnd>(platform::WM_PAINT, &CLabelWnd::OnPaint)});
  return &map;
}

LRESULT CLabelWnd::OnCreate(WPARAM, LPARAM) {
  // The button face of the moment, which may have changed since construction.
  m_faceBrush.CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  return 0;
}

void CLabelWnd::SetWindowText(const std::string& text) {
  CWnd::SetWindowText(text);
  Invalidate(true);
}

LRESULT CLabelWnd::OnPaint(WPARAM, LPARAM) {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(client);
  dc.SetTextColor(m_textColor);
  dc.SetBkColor(GetSysColor(COLOR_BTNFACE));
  dc.FillRect(client, &m_faceBrush);
  CFont* previous = dc.SelectObject(&m_font);
  dc.DrawText(GetWindowText(), client, m_format);
  // The previous font is selected back before the paint DC goes, so the label's font is not left
  // selected in it.
  dc.SelectObject(previous);
  return 0;
}

}  // namespace framework
