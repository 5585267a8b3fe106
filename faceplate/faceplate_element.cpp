/*
 * Loads element bitmaps through the faceplate and runs the button state machine on mouse input. A
 * plain element only draws its one bitmap and reports hits inside its rectangle. A button picks an
 * image and a mask by its state on each Draw. Every state change goes through SetState, which
 * repaints at once on the owner window, so the mouse handlers repaint as they change state.
 */
#include "faceplate/faceplate_element.h"

#include "faceplate/gdi_helpers.h"
#include "framework/wnd.h"

namespace app {

std::unique_ptr<CBitmap> LoadElementBitmap(int id, CPalette* palette) {
  if (id <= 0) return nullptr;
  std::unique_ptr<CBitmap> bitmap = LoadFaceplateBitmap(static_cast<uint32_t>(id), palette);
  // A bitmap object that holds no handle is treated like no bitmap, so callers test only for null.
  return bitmap && !bitmap->IsNull() ? std::move(bitmap) : nullptr;
}

CFaceplateElement::CFaceplateElement(framework::CWnd* owner, const CRect& rect, int bitmapId, CPalette* palette)
    : m_owner(owner), m_rect(rect), m_bitmap(LoadElementBitmap(bitmapId, palette)), m_palette(palette) {}

CFaceplateElement::~CFaceplateElement() = default;

int CFaceplateElement::OnLButtonDown(CPoint point) { return m_rect.PtInRect(point) ? 1 : 0; }
int CFaceplateElement::OnLButtonUp(CPoint) { return 0; }
int CFaceplateElement::OnMouseMove(CPoint point) { return m_rect.PtInRect(point) ? 1 : 0; }

void CFaceplateElement::Draw(CDC* dc) {
  if (m_bitmap) DrawBitmap(dc, m_bitmap.get(), m_palette, m_rect.left, m_rect.top);
}

CFaceplateButton::CFaceplateButton(framework::CWnd* owner, int x, int y, int normalId, int pressedId, int disabledId,
                                   int highlightId, CPalette* palette, int kind, int maskId, int pressedMaskId)
    : CFaceplateElement(owner, CRect{x, y, x, y}, 0, palette), m_x(x), m_y(y), m_kind(kind) {
  const int ids[4] = {normalId, pressedId, disabledId, highlightId};
  for (int i = 0; i < 4; ++i) m_images[i] = LoadElementBitmap(ids[i], palette);
  m_mask = LoadElementBitmap(maskId, palette);
  m_pressedMask = LoadElementBitmap(pressedMaskId, palette);
  // The rectangle is the size of the first image there is.
  for (const auto& image : m_images)
    if (image) {
      // The normal image decides the size when present, otherwise the pressed, disabled, then
      // highlight image; with no image at all the rectangle stays empty.
      m_rect = CRect{x, y, x + image->GetSize().cx, y + image->GetSize().cy};
      break;
    }
}

int CFaceplateButton::OnLButtonDown(CPoint point) {
  if (!m_rect.PtInRect(point)) return 0;
  // A toggle in the pressed state goes back to normal on a press; any other button, or a toggle
  // not pressed, goes to pressed unless disabled.
  if (m_kind == kToggleButton && m_state == kStatePressed) {
    SetState(kStateNormal);
    return 1;
  }
  if (m_state == kStateDisabled) return 0;
  SetState(kStatePressed);
  return 1;
}

int CFaceplateButton::OnLButtonUp(CPoint) {
  // Only push buttons return to normal on release; the release is claimed whatever the point.
  if (m_kind != kToggleButton && m_kind != kLatchButton && m_state != kStateDisabled) SetState(kStateNormal);
  return 1;
}

int CFaceplateButton::OnMouseMove(CPoint point) {
  // Leaving the rectangle returns a pressed or highlighted push or latch button to normal; toggles
  // keep their state.
  if (!m_rect.PtInRect(point) && m_kind != kToggleButton && m_state != kStateDisabled && m_state != kStateNormal)
    SetState(kStateNormal);
  return 1;
}

CBitmap* CFaceplateButton::ImageOfState(CBitmap** mask) const {
  // A state outside 0 to 3 is drawn as normal.
  const int state = m_state >= 0 && m_state < 4 ? m_state : kStateNormal;
  *mask = m_mask.get();
  if (state == kStatePressed && m_pressedMask) *mask = m_pressedMask.get();
  if (m_images[state]) return m_images[state].get();
  *mask = m_mask.get();
  return m_images[kStateNormal].get();
}

void CFaceplateButton::Draw(CDC* dc) {
  CBitmap* mask = nullptr;
  CBitmap* image = ImageOfState(&mask);
  if (!image) return;
  // A mask of another size than its image would leave part of the image unmasked; draw without.
  if (mask && mask->GetSize() != image->GetSize()) mask = nullptr;
  DrawBitmap(dc, image, m_palette, m_x, m_y, -1, -1, 0, 0, mask);
}

void CFaceplateButton::Redraw() {
  // Without a created owner window there is nowhere to paint, though SetState has already changed
  // the state.
  if (!m_owner || !m_owner->m_hWnd) return;
  framework::CClientDC dc(m_owner);
  Draw(&dc);
}

void CFaceplateButton::SetState(int state) {
  m_state = state;
  Redraw();
}

}  // namespace app
