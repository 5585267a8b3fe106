#include "framework/static_ctrl.h"

#include "framework/control_messages.h"
#include "framework/dc.h"
#include "framework/sys_colors.h"

namespace framework {

namespace {
constexpr uint32_t kStaticKind = 0x1F;
constexpr uint32_t kCentered = 0x1, kRight = 0x2;
}  // namespace

const MessageMap* CStatic::StaticMap() {
  static const MessageMap map(CWnd::StaticMap(), {MapMessage<CStatic>(platform::WM_PAINT, &CStatic::OnPaint)});
  return &map;
}

CBrush* CStatic::CtlColor(CDC*, UINT) { return nullptr; }

void CStatic::SetWindowText(const std::string& text) {
  CWnd::SetWindowText(text);
  Invalidate(true);
}

LRESULT CStatic::OnPaint(WPARAM, LPARAM) {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(client);
  dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
  dc.SetBkColor(GetSysColor(COLOR_BTNFACE));
  CBrush* brush = nullptr;
  if (CWnd* parent = GetParent())
    brush = reinterpret_cast<CBrush*>(parent->SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(&dc), reinterpret_cast<LPARAM>(m_hWnd)));
  if (!brush) brush = CtlColor(&dc, CTLCOLOR_STATIC);
  if (brush) dc.FillRect(client, brush);
  else dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
  dc.SetBkMode(TRANSPARENT);
  const uint32_t kind = GetStyle() & kStaticKind;
  unsigned format = kind == kCentered ? DT_CENTER : kind == kRight ? DT_RIGHT : DT_LEFT;
  if (kind <= kRight) format |= DT_WORDBREAK;
  if (GetStyle() & SS_NOPREFIX) format |= DT_NOPREFIX;
  dc.DrawText(GetWindowText(), client, format);
  return 0;
}

}  // namespace framework
