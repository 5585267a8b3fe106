/*
 * Draws a static's text on each paint. The background brush comes from the parent's
 * WM_CTLCOLORSTATIC answer, or else from the control's own CtlColor. The style's low bits choose
 * alignment and wrapping, and setting the text repaints.
 */
#include "framework/static_ctrl.h"

#include <QWidget>

#include "framework/control_messages.h"
#include "framework/dc.h"
#include "framework/sys_colors.h"

namespace framework {

const MessageMap* CStatic::StaticMap() {
  static const MessageMap map(CWnd::StaticMap(), {MapMessage<CStatic>(platform::WM_PAINT, &CStatic::OnPaint)});
  return &map;
}

CBrush* CStatic::CtlColor(CDC*, UINT) { return nullptr; }

QWidget* CStatic::CreateWidget(QWidget* parentWidget) {
  QWidget* widget = CWnd::CreateWidget(parentWidget);
  // A page that draws a link under a static (the Sealtone page's artist site) hears the mouse
  // over it, as it would through a static that hit-tests transparent.
  widget->setAttribute(Qt::WA_TransparentForMouseEvents, !(GetStyle() & SS_NOTIFY));
  return widget;
}

void CStatic::SetWindowText(const std::string& text) {
  CWnd::SetWindowText(text);
  // The text is drawn only by OnPaint, so the new text shows only after this repaint.
  Invalidate(true);
}

LRESULT CStatic::OnPaint(WPARAM, LPARAM) {
  const std::shared_ptr<CFont> font = GetFont();
  CPaintDC dc(this);
  if (font) dc.SelectObject(font.get());
  CRect client;
  GetClientRect(client);
  dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
  dc.SetBkColor(GetSysColor(COLOR_BTNFACE));
  CBrush* brush = nullptr;
  if (CWnd* parent = GetParent())
    brush = reinterpret_cast<CBrush*>(parent->SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(&dc), reinterpret_cast<LPARAM>(m_hWnd)));
  // A parent that answers zero leaves the choice to CtlColor; the base CtlColor gives null, so the
  // button-face fill below applies.
  if (!brush) brush = CtlColor(&dc, CTLCOLOR_STATIC);
  if (brush) dc.FillRect(client, brush);
  else dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
  // Transparent, so the text does not paint its own background over the fill.
  dc.SetBkMode(TRANSPARENT);
  const uint32_t kind = GetStyle() & SS_TYPEMASK;
  unsigned format = kind == SS_CENTER ? DT_CENTER : kind == SS_RIGHT ? DT_RIGHT : DT_LEFT;
  // Only the three text kinds (SS_LEFT 0, SS_CENTER 1, SS_RIGHT 2) wrap at words; any other kind,
  // say 3, draws on one left-aligned line.
  if (kind <= SS_RIGHT) format |= DT_WORDBREAK;
  if (GetStyle() & SS_NOPREFIX) format |= DT_NOPREFIX;
  dc.DrawText(GetWindowText(), client, format);
  return 0;
}

}  // namespace framework
