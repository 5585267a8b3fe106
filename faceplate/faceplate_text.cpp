/*
 * Draws faceplate buttons that carry a text. CFaceplateText lets CFaceplateButton draw the image
 * for the current state, then lays the optional text over it. It keeps the text's measured size
 * until SetText changes it. CFaceplateOverlayText adds a hover highlight: OnMouseMove switches
 * between the normal and highlight states. Its Draw saves the pixels the highlight will cover
 * before painting it and puts them back once the state leaves highlight. In every branch the text
 * is drawn last, so it sits over the image.
 */
#include "faceplate/faceplate_text.h"

#include "faceplate/gdi_helpers.h"
#include "framework/gdi_objects.h"

namespace app {

CFaceplateText::CFaceplateText(framework::CWnd* owner, int x, int y, int normalId, int pressedId, int disabledId,
                               int highlightId, CPalette* palette, int kind, int maskId, int pressedMaskId)
    : CFaceplateButton(owner, x, y, normalId, pressedId, disabledId, highlightId, palette, kind, maskId, pressedMaskId) {}

void CFaceplateText::Draw(CDC* dc) {
  // Recorded so that SetText redraws only an element that has already been drawn.
  m_drawn = true;
  CFaceplateButton::Draw(dc);
  if (m_text) DrawText(dc);
}

void CFaceplateText::DrawText(CDC* dc) {
  if (!dc || !m_text) return;
  framework::CFont* previousFont = m_font ? dc->SelectObject(m_font) : nullptr;
  const int previousMode = dc->SetBkMode(framework::TRANSPARENT);
  const COLORREF previousColour = dc->SetTextColor(m_state == kStateDisabled ? m_secondColour : m_colour);
  // DT_CALCRECT only measures; the size is reused until SetText clears m_measured.
  if (!m_measured) {
    CRect measured{0, 0, 0, 0};
    dc->DrawText(*m_text, measured, framework::DT_CALCRECT | framework::DT_NOPREFIX);
    m_textSize = framework::CSize{measured.Width(), measured.Height()};
    m_measured = true;
  }
  const int textHeight = m_textSize.cy;
  // Centring example: top 10, height 20 and a text 14 high give 10 + 3 - 1 = 12, one pixel above
  // the true centre.
  int top = m_yOffset == kCentred ? m_rect.top + (m_rect.Height() - textHeight) / 2 - 1 : m_rect.top + m_yOffset;
  CRect box;
  unsigned format = framework::DT_NOPREFIX;
  if (m_xOffset == kCentred) {
    // Centred over the rectangle widened by 100 pixels each side, so a long text is not cut.
    box = CRect{m_rect.left - 100, top, m_rect.right + 100, top + textHeight};
    format |= framework::DT_CENTER;
  } else {
    const int left = m_rect.left + m_xOffset;
    // The box reaches at least the text's width: rect 0..50, offset 5 and a text 80 wide give a
    // box from 5 to 85.
    box = CRect{left, top, std::max(m_rect.right, left + m_textSize.cx), top + textHeight};
  }
  dc->DrawText(*m_text, box, format);
  dc->SetTextColor(previousColour);
  dc->SetBkMode(previousMode);
  // Deselected under the same condition it was selected, so the context keeps its own font when
  // m_font is null.
  if (m_font) dc->SelectObject(previousFont);
}

void CFaceplateText::SetText(const std::optional<std::string>& text, framework::CFont* font, COLORREF colour,
                             COLORREF secondColour, int xOffset, int yOffset) {
  m_text = text;
  m_font = font;
  m_colour = colour;
  m_secondColour = secondColour;
  m_xOffset = xOffset;
  m_yOffset = yOffset;
  m_measured = false;
  if (m_drawn) Redraw();
}

CFaceplateOverlayText::CFaceplateOverlayText(framework::CWnd* owner, int x, int y, int normalId, int pressedId,
                                             int disabledId, int highlightId, CPalette* palette, int kind, int maskId,
                                             int highlightMaskId)
    : CFaceplateText(owner, x, y, normalId, pressedId, disabledId, highlightId, palette, kind, maskId, 0),
      m_highlightMask(LoadElementBitmap(highlightMaskId, palette)) {
  if (m_highlightMask) {
    // One pixel larger each way because the copy starts at (x - 1, y - 1). Without a mask m_saved
    // stays null: Draw skips the save, and DrawBitmap returns at once when asked to restore it.
    m_savedSize = framework::CSize{m_highlightMask->GetSize().cx + 1, m_highlightMask->GetSize().cy + 1};
    m_saved.CreateBitmap(m_savedSize.cx, m_savedSize.cy);
  }
}

int CFaceplateOverlayText::OnMouseMove(CPoint point) {
  if (m_rect.PtInRect(point)) {
    if (m_state == kStateNormal) SetState(kStateHighlight);
    return 1;
  }
  // Leaving the rectangle ends a highlight, and a pressed push button also drops back to normal;
  // other kinds stay pressed.
  if (m_state == kStateHighlight || (m_kind == kPushButton && m_state == kStatePressed)) SetState(kStateNormal);
  return 1;
}

void CFaceplateOverlayText::Draw(CDC* dc) {
  if (!dc) return;
  m_drawn = true;
  if (m_state == kStateHighlight && m_images[kStateHighlight]) {
    if (m_highlightMask && !m_saved.IsNull()) {
      CDC saved;
      saved.CreateCompatibleDC(dc);
      CBitmap* previous = saved.SelectObject(&m_saved);
      saved.BitBlt(0, 0, m_savedSize.cx, m_savedSize.cy, dc, m_x - 1, m_y - 1, framework::SRCCOPY);
      saved.SelectObject(previous);
    }
    CBitmap* image = m_images[kStateHighlight].get();
    // The mask is used only when it matches the image's size; otherwise the highlight is drawn
    // opaque.
    CBitmap* mask = m_highlightMask && m_highlightMask->GetSize() == image->GetSize() ? m_highlightMask.get() : nullptr;
    DrawBitmap(dc, image, m_palette, m_x, m_y, -1, -1, 0, 0, mask);
    m_shown = true;
  } else {
    // The saved pixels go back first, so the normal image is drawn over what lay under the
    // highlight.
    if (m_shown) {
      DrawBitmap(dc, &m_saved, nullptr, m_x - 1, m_y - 1);
      m_shown = false;
    }
    CFaceplateButton::Draw(dc);
  }
  if (m_text) DrawText(dc);
}

}  // namespace app
