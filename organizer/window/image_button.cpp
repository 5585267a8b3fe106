/*
 * Paints the owner-drawn image button. DrawItem draws the push-button face, then the icon and the
 * text, each shifted one pixel right and down while pressed, and then the focus rectangle. The
 * icon and text go at their fixed positions or at automatic ones. SetIcon, SetImagePos and
 * SetTextPos only store state and repaint a window that already exists. DrawItem keeps the last
 * item state so a later focus-only draw can tell whether focus really changed.
 */
#include "organizer/window/image_button.h"

#include <algorithm>
#include <string>

#include "framework/dc.h"

namespace organizer {

namespace {

// Inset of the focus rectangle on each side. A button whose shorter side is under kSmallSide uses
// a quarter of that side instead: an 8-pixel-high button is inset 2.
constexpr int kFocusInset = 3;
constexpr int kSmallSide = 16;

}  // namespace

CImageButton::CImageButton() = default;
CImageButton::~CImageButton() = default;

int CImageButton::SetIcon(framework::UINT resourceId, int width, int height) {
  std::unique_ptr<framework::CIcon> icon = framework::LoadIconResource(resourceId, width, height);
  if (!icon) return 0;
  m_icon = std::move(icon);
  m_nImageWidth = width;
  m_nImageHeight = height;
  if (GetSafeHwnd()) Invalidate(false);
  return 1;
}

framework::CPoint CImageButton::SetImagePos(int x, int y) {
  const framework::CPoint former = m_imagePos;
  m_imagePos = {x, y};
  // Either fixed position turns automatic layout off for both the icon and the text, not only for
  // the one that was set.
  m_bAutoLayout = 0;
  if (GetSafeHwnd()) Invalidate(false);
  return former;
}

framework::CPoint CImageButton::SetTextPos(int x, int y) {
  const framework::CPoint former = m_textPos;
  m_textPos = {x, y};
  m_bAutoLayout = 0;
  if (GetSafeHwnd()) Invalidate(false);
  return former;
}

void CImageButton::DrawItem(framework::LPDRAWITEMSTRUCT drawItem) {
  framework::CDC* dc = drawItem->hDC;
  const framework::CRect item = drawItem->rcItem;
  const framework::UINT state = drawItem->itemState;
  const bool pressed = state & framework::ODS_SELECTED;
  const bool disabled = state & framework::ODS_DISABLED;
  const int offset = pressed ? 1 : 0;
  const unsigned look = disabled ? framework::DSS_DISABLED : framework::DSS_NORMAL;
  framework::CRect client;
  GetClientRect(client);

  if (drawItem->itemAction != framework::ODA_FOCUS) {
    dc->DrawFrameControl(item, framework::DFC_BUTTON, framework::DFCS_BUTTONPUSH | (pressed ? framework::DFCS_PUSHED : 0));
    const std::string text = GetWindowText();
    if (m_icon) {
      // Automatic layout puts the icon m_nImageMargin from the left edge when there is text; with
      // no text, x is -1 and the icon centres. In both cases y is -1, so it centres vertically.
      framework::CPoint at = m_bAutoLayout ? framework::CPoint{text.empty() ? -1 : item.left + m_nImageMargin, -1} : m_imagePos;
      if (at.x == -1) at.x = (client.Width() - m_nImageWidth) / 2;
      if (at.y == -1) at.y = (client.Height() - m_nImageHeight) / 2;
      framework::DrawState(*dc, framework::CPoint{at.x + offset, at.y + offset}, framework::CSize{m_nImageWidth, m_nImageHeight},
                           m_icon.get(), framework::DST_ICON | look);
    }
    if (!text.empty()) {
      const framework::CSize extent = dc->GetTextExtent(text);
      framework::CPoint at = m_textPos;
      if (m_bAutoLayout && m_icon) {
        // The text is centred in the room right of the icon, gap and margin. Example: client 100,
        // icon 16, gap 8, margin 4, text 40 gives free 32 and x = 16+8+4+16 = 44; text wider than
        // the room gives free 0.
        const int free = std::max(client.Width() - m_nImageWidth - m_nTextGap - m_nImageMargin - extent.cx, 0);
        at = {m_nImageWidth + m_nTextGap + m_nImageMargin + free / 2, -1};
      } else if (m_bAutoLayout) {
        at = {-1, -1};
      }
      // Only a centred y is raised one pixel below; a fixed y is drawn exactly as given.
      const bool centredY = at.y == -1;
      if (at.x == -1) at.x = (client.Width() - extent.cx) / 2;
      if (at.y == -1) at.y = (client.Height() - extent.cy) / 2;
      dc->DrawState(framework::CPoint{at.x + offset, at.y + offset - (centredY ? 1 : 0)}, extent, text,
                    framework::DST_PREFIXTEXT | look);
    }
  }

  const bool focused = state & framework::ODS_FOCUS;
  // An ODA_FOCUS draw repaints no face, so it draws the rectangle only when focus changed since
  // the previous DrawItem. A full draw covered the old rectangle, so it redraws it whenever the
  // button has focus.
  const bool focusChanged = focused != static_cast<bool>(m_nLastState & framework::ODS_FOCUS);
  if (!disabled && (focusChanged || (drawItem->itemAction != framework::ODA_FOCUS && focused))) {
    const int smaller = std::min(item.Width(), item.Height());
    const int inset = smaller < kSmallSide ? smaller / 4 : kFocusInset;
    dc->DrawFocusRect(framework::CRect{item.left + inset, item.top + inset, item.right - inset, item.bottom - inset});
  }
  m_nLastAction = drawItem->itemAction;
  // Kept for the next call's focus comparison.
  m_nLastState = state;
}

}  // namespace organizer
