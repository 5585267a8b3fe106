/*
 * A faceplate slider draws a background, a track bitmap and a movable thumb, and maps between the
 * thumb's position and a value in [minimum, maximum]. The constructor derives the orientation and
 * the usable track span from the track bitmap's size, places the thumb at the track's start and
 * makes m_rect the union of all three pieces. Mouse moves and SetValue move the thumb through
 * MoveThumb, which repaints only what lies under the old and the new thumb, through an offscreen
 * copy of the owner window when one can be made. Vertical sliders count values up from the bottom
 * end.
 */
#include "faceplate/faceplate_slider.h"

#include <algorithm>

#include "faceplate/gdi_helpers.h"
#include "framework/wnd.h"

namespace app {

namespace {

CRect Union(const CRect& a, const CRect& b) {
  return CRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// The result can have right below left; callers draw only when its width and height are positive.
CRect Intersection(const CRect& a, const CRect& b) {
  return CRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// A mask serves only when it has its image's size.
CBitmap* MatchingMask(CBitmap* image, CBitmap* mask) { return image && mask && mask->GetSize() == image->GetSize() ? mask : nullptr; }

}  // namespace

// A missing track counts as 2x2. The slider is vertical unless the track is wider than tall, so a
// square track is vertical. One pixel at each end is outside the span: a 100x10 track at x=20
// gives length 98 from 21 to 119.
CFaceplateSlider::CFaceplateSlider(framework::CWnd* owner, int x, int y, std::unique_ptr<CBitmap> background, int trackId,
                                   int trackMaskId, int thumbId, int thumbMaskId, CPalette* palette, bool inset,
                                   int backgroundX, int backgroundY)
    : CFaceplateElement(owner, CRect{x, y, x, y}, 0, palette),
      m_background(std::move(background)),
      m_backgroundAt{x + backgroundX, y + backgroundY},
      m_track(LoadElementBitmap(trackId, palette)),
      m_trackMask(LoadElementBitmap(trackMaskId, palette)),
      m_thumb(LoadElementBitmap(thumbId, palette)),
      m_thumbMask(LoadElementBitmap(thumbMaskId, palette)) {
  if (m_background && m_background->IsNull()) m_background.reset();
  const framework::CSize track = m_track ? m_track->GetSize() : framework::CSize{2, 2};
  m_trackRect = CRect{x, y, x + track.cx, y + track.cy};
  m_vertical = !(track.cx > track.cy);
  if (m_vertical) {
    m_trackLength = track.cy - 2, m_trackStart = y + 1, m_trackEnd = y + track.cy - 1;
  } else {
    m_trackLength = track.cx - 2, m_trackStart = x + 1, m_trackEnd = x + track.cx - 1;
  }
  if (m_thumb) {
    m_thumbSize = m_thumb->GetSize();
    // The thumb is centred across the track, its middle one pixel in from the start: a 10-wide
    // thumb on a track at x=20 sits at 20 - 5 + 1 = 16.
    if (m_vertical) m_thumbAt = CPoint{x - (m_thumbSize.cx - track.cx) / 2, y - m_thumbSize.cy / 2 + 1};
    else m_thumbAt = CPoint{x - m_thumbSize.cx / 2 + 1, y - (m_thumbSize.cy - track.cy) / 2};
  } else {
    m_thumbSize = framework::CSize{4, 4};
    m_thumbAt = CPoint{x - 2, y - 2};
  }
  // inset shortens the span by half a thumb at each end so the thumb stays on the track: 98 with a
  // 10-wide thumb becomes 88, from 26 to 114.
  if (inset) {
    const int half = m_vertical ? m_thumbSize.cy / 2 : m_thumbSize.cx / 2;
    m_trackLength -= 2 * half;
    m_trackStart += half;
    m_trackEnd -= half;
    if (m_vertical) m_thumbAt.y += half;
    else m_thumbAt.x += half;
  }
  // A missing background counts as 2x2 at its point so the union still includes it.
  const CRect backgroundRect =
      m_background ? CRect{m_backgroundAt.x, m_backgroundAt.y, m_backgroundAt.x + m_background->GetSize().cx,
                           m_backgroundAt.y + m_background->GetSize().cy}
                   : CRect{m_backgroundAt.x, m_backgroundAt.y, m_backgroundAt.x + 2, m_backgroundAt.y + 2};
  m_rect = Union(Union(backgroundRect, m_trackRect), GetThumbRect());
}

CFaceplateSlider::~CFaceplateSlider() {
  // The offscreen DC gets its original bitmap back before the members, the offscreen bitmap among
  // them, are destroyed.
  if (m_offscreenMade) m_offscreen.SelectObject(m_previousBitmap);
}

CRect CFaceplateSlider::GetThumbRect() const {
  return CRect{m_thumbAt.x, m_thumbAt.y, m_thumbAt.x + m_thumbSize.cx, m_thumbAt.y + m_thumbSize.cy};
}

// Returns 1 to claim a press inside the visible slider.
int CFaceplateSlider::OnLButtonDown(CPoint point) { return m_visible && m_rect.PtInRect(point) ? 1 : 0; }

int CFaceplateSlider::OnLButtonUp(CPoint point) {
  // The release drags as a move does, through the slider's own move: a click on the track, with
  // no move between press and release, sets the volume or scrolls the list at once.
  if (m_rect.PtInRect(point)) OnMouseMove(point);
  return 0;
}

// The vertical offset is measured from the bottom end. With span 21..119 (length 98) and range
// 100, coordinate 70 gives offset 49 and value 50. The product is done in 64 bits so offset times
// range cannot overflow.
int CFaceplateSlider::ValueAt(int coordinate) const {
  if (m_trackLength <= 0) return m_minimum;
  const int64_t offset = m_vertical ? m_trackEnd - coordinate : coordinate - m_trackStart;
  const int64_t value = offset * m_range / m_trackLength;
  return static_cast<int>(std::clamp<int64_t>(value, m_minimum, m_maximum));
}

// The inverse of ValueAt, giving the thumb's left or top edge, half a thumb before its centre:
// value 50, range 100, length 98, start 21 and a 10-wide thumb give 49 + 21 - 5 = 65.
int CFaceplateSlider::ThumbPositionOf(int value) const {
  const int half = m_vertical ? m_thumbSize.cy / 2 : m_thumbSize.cx / 2;
  if (m_range == 0 || m_trackLength <= 0) return m_trackStart - half;
  const int64_t steps = m_vertical ? int64_t{m_maximum} - value : int64_t{value} - m_minimum;
  return static_cast<int>(steps * m_trackLength / m_range) + m_trackStart - half;
}

int CFaceplateSlider::OnMouseMove(CPoint point) {
  if (!m_visible) return 1;
  // The pointer is held to the span, so a drag past either end pins the value at that extreme.
  const int coordinate = std::clamp(m_vertical ? point.y : point.x, m_trackStart, m_trackEnd);
  const int half = m_vertical ? m_thumbSize.cy / 2 : m_thumbSize.cx / 2;
  const int position = coordinate - half;
  // The value always follows the drag, also where the thumb already stands: a fresh slider's
  // thumb sits at the track's start whatever its value.
  m_value = ValueAt(coordinate);
  if (position != (m_vertical ? m_thumbAt.y : m_thumbAt.x)) MoveThumb(position, true);
  return 1;
}

// The offscreen bitmap covers the whole client area so slider coordinates serve unchanged in both
// DCs; each side is at least 1 pixel.
bool CFaceplateSlider::MakeOffscreen(CDC* model) {
  if (m_offscreenMade) return true;
  if (!m_owner || !m_owner->m_hWnd) return false;
  framework::CRect client;
  m_owner->GetClientRect(client);
  if (!m_offscreen.CreateCompatibleDC(model) ||
      !m_offscreenBitmap.CreateCompatibleBitmap(model, std::max(client.Width(), 1), std::max(client.Height(), 1)))
    return false;
  m_previousBitmap = m_offscreen.SelectObject(&m_offscreenBitmap);
  m_offscreenMade = true;
  return true;
}

// Only m_rect is copied, which brings in what the owner painted around the thumb before the slider
// draws over it.
void CFaceplateSlider::CopyFromWindow() {
  if (!m_offscreenMade || !m_owner || !m_owner->m_hWnd) return;
  framework::CClientDC window(m_owner);
  m_offscreen.BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), &window, m_rect.left, m_rect.top,
                     framework::SRCCOPY);
}

void CFaceplateSlider::CopyToWindow() {
  if (!m_offscreenMade || !m_owner || !m_owner->m_hWnd) return;
  framework::CClientDC window(m_owner);
  window.BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), &m_offscreen, m_rect.left, m_rect.top,
                framework::SRCCOPY);
}

// DrawTrack paints under the current thumb rectangle, so the old thumb is erased before place()
// moves it and the thumb is drawn only after. Without a window only the position is recorded.
void CFaceplateSlider::MoveThumb(int position, bool redraw) {
  auto place = [&] { (m_vertical ? m_thumbAt.y : m_thumbAt.x) = position; };
  if (!redraw || !m_visible) return place();
  // The copy is made at the first move rather than the first paint, which it would only delay.
  if (!m_offscreenMade && m_owner && m_owner->m_hWnd) {
    framework::CClientDC window(m_owner);
    MakeOffscreen(&window);
  }
  if (m_offscreenMade) {
    CopyFromWindow();
    DrawTrack(&m_offscreen);
    place();
    DrawThumb(&m_offscreen);
    CopyToWindow();
  } else if (m_owner && m_owner->m_hWnd) {
    framework::CClientDC window(m_owner);
    DrawTrack(&window);
    place();
    DrawThumb(&window);
  } else {
    place();
  }
}

// Background, then track, then thumb, so the thumb ends up on top.
void CFaceplateSlider::Draw(CDC* dc) {
  if (!m_visible || !dc) return;
  if (m_background) DrawBitmap(dc, m_background.get(), m_palette, m_backgroundAt.x, m_backgroundAt.y);
  if (m_track)
    DrawBitmap(dc, m_track.get(), m_palette, m_trackRect.left, m_trackRect.top, -1, -1, 0, 0,
               MatchingMask(m_track.get(), m_trackMask.get()));
  DrawThumb(dc);
}

void CFaceplateSlider::DrawThumb(CDC* dc) {
  // Nothing is drawn when the thumb lies outside the DC's clip region.
  if (!dc || !m_thumb || !dc->RectVisible(GetThumbRect())) return;
  DrawBitmap(dc, m_thumb.get(), m_palette, m_thumbAt.x, m_thumbAt.y, -1, -1, 0, 0, MatchingMask(m_thumb.get(), m_thumbMask.get()));
}

void CFaceplateSlider::DrawTrack(CDC* dc) {
  if (!dc) return;
  const CRect thumb = GetThumbRect();
  // The background is drawn from the thumb's offset inside the bitmap, so only the covered part is
  // restored.
  if (m_background) {
    const CRect backgroundRect{m_backgroundAt.x, m_backgroundAt.y, m_backgroundAt.x + m_background->GetSize().cx,
                               m_backgroundAt.y + m_background->GetSize().cy};
    const CRect part = Intersection(thumb, backgroundRect);
    if (part.Width() > 0 && part.Height() > 0)
      DrawBitmap(dc, m_background.get(), m_palette, part.left, part.top, part.Width(), part.Height(),
                 part.left - m_backgroundAt.x, part.top - m_backgroundAt.y);
  }
  if (m_track) {
    const CRect part = Intersection(thumb, m_trackRect);
    if (part.Width() > 0 && part.Height() > 0)
      DrawBitmap(dc, m_track.get(), m_palette, part.left, part.top, part.Width(), part.Height(), part.left - m_trackRect.left,
                 part.top - m_trackRect.top, MatchingMask(m_track.get(), m_trackMask.get()));
  }
}

void CFaceplateSlider::SetRange(int minimum, int maximum) {
  m_minimum = minimum;
  m_maximum = maximum;
  // The difference is taken in 64 bits and clamped to int, so INT32_MIN..INT32_MAX gives INT32_MAX
  // rather than overflowing.
  m_range = static_cast<int>(std::clamp<int64_t>(int64_t{maximum} - minimum, INT32_MIN, INT32_MAX));
}

void CFaceplateSlider::SetValue(int value, bool redraw) {
  // Clamping with min and max of the two bounds also accepts a range set in reverse.
  m_value = std::clamp(value, std::min(m_minimum, m_maximum), std::max(m_minimum, m_maximum));
  const int position = ThumbPositionOf(m_value);
  // No redraw when the thumb already stands at that position.
  if (position == (m_vertical ? m_thumbAt.y : m_thumbAt.x)) return;
  MoveThumb(position, redraw);
}

}  // namespace app
