/*
 * Draws into a QImage, m_target: a memory context draws into its selected bitmap's image, and
 * CClientDC and CPaintDC draw into the window's surface. Selecting a null pen or brush falls back
 * to the context's default. Drawing stays within DrawableRect, the image bounds met with the clip
 * rectangle. LineTo, FillSolidRect and SetPixel report the box they touched to Drew, and CClientDC
 * gathers these boxes so that only their union is repainted. On a monochrome target, TargetColor
 * first turns each colour into black or white.
 */
#include "framework/dc.h"

#include <QPainter>
#include <atomic>
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "framework/image_rows.h"
#include "framework/qt_color.h"
#include "framework/screen_depth.h"
#include "framework/sys_colors.h"
#include "framework/wnd.h"

namespace framework {

namespace {

// The pixels every memory context starts with: one black monochrome pixel, shared until drawn on.
const CBitmap& BlankPixel() {
  // Made once, on first use, and copied into each memory context's default bitmap.
  static const CBitmap blank = [] {
    CBitmap bitmap;
    bitmap.CreateBitmap(1, 1, 1, 1, nullptr);
    return bitmap;
  }();
  return blank;
}

}  // namespace

CDC::CDC() = default;

CDC::~CDC() = default;

bool CDC::CreateCompatibleDC(CDC*) {
  // The blank pixel is copied only the first time, so a context created twice keeps its own
  // default bitmap. The other context is not consulted, and the call always succeeds.
  if (m_defaultBitmap.IsNull()) m_defaultBitmap = BlankPixel();
  m_bitmap = &m_defaultBitmap;
  m_target = &m_defaultBitmap.Image();
  return true;
}

namespace {

// Selects value (fallback for null) into slot and returns what was selected before.
template <typename T>
T* Select(T*& slot, T* value, T* fallback) {
  // Selecting null puts the fallback in the slot, while the caller still gets back whatever was
  // there before.
  T* previous = slot;
  slot = value ? value : fallback;
  return previous;
}

}  // namespace

CPen* CDC::SelectObject(CPen* pen) { return Select(m_pen, pen, &m_defaultPen); }
CBrush* CDC::SelectObject(CBrush* brush) { return Select(m_brush, brush, &m_defaultBrush); }
CFont* CDC::SelectObject(CFont* font) {
  // Unlike pens and brushes, a null font is stored as it is and stands for the default font, which
  // is created on demand.
  CFont* previous = m_font ? m_font : &DefaultFont();  // a default font handed back must be a real one
  m_font = font;
  return previous;
}

// Only the pointer is kept; the second argument is ignored.
CPalette* CDC::SelectPalette(CPalette* palette, bool) { return std::exchange(m_palette, palette); }

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  if (!m_bitmap) return nullptr;  // only memory contexts hold bitmaps
  CBitmap* previous = Select(m_bitmap, bitmap, &m_defaultBitmap);
  // The target follows the selected bitmap, so drawing after a select goes into the new image;
  // selecting null brings back the default bitmap.
  m_target = &m_bitmap->Image();
  return previous;
}

COLORREF CDC::SetTextColor(COLORREF color) { return std::exchange(m_textColor, color); }
COLORREF CDC::SetBkColor(COLORREF color) { return std::exchange(m_bkColor, color); }
int CDC::SetBkMode(int mode) { return std::exchange(m_bkMode, mode); }

CPoint CDC::MoveTo(int x, int y) { return std::exchange(m_position, CPoint{x, y}); }

bool CDC::LineTo(int x, int y) {
  CPoint from = m_position;
  m_position = {x, y};
  // The current position moves even when nothing is drawn, either because there is no target or
  // because the pen is null.
  if (!m_target || m_pen->m_style == PS_NULL) return true;
  if (m_pen->m_width <= 1) {
    // Bresenham from the start up to, not including, the end point.
    int dx = std::abs(x - from.x), dy = -std::abs(y - from.y);
    int sx = from.x < x ? 1 : -1, sy = from.y < y ? 1 : -1;
    // From (0,0) to (3,1), error starts at 2 and the pixels set are (0,0), (1,0) and (2,1); the
    // loop stops on reaching (3,1).
    int error = dx + dy, px = from.x, py = from.y;
    QRgb color = ToQColor(TargetColor(m_pen->m_color)).rgb();
    CRect drawable = DrawableRect();
    while (px != x || py != y) {
      // Each pixel is tested on its own, so a line may run partly outside the image or the clip.
      if (drawable.PtInRect({px, py})) m_target->setPixel(px, py, color);
      int twice = 2 * error;
      if (twice >= dy) error += dy, px += sx;
      if (twice <= dx) error += dx, py += sy;
    }
  } else {
    // Wider pens are drawn by the toolkit with round caps, clipped through ClipPainter.
    QPainter painter(m_target);
    ClipPainter(painter);
    painter.setPen(QPen(ToQColor(TargetColor(m_pen->m_color)), m_pen->m_width, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(from.x, from.y, x, y);
  }
  // The line's box, widened by the pen's width for the round caps.
  const int reach = std::max(m_pen->m_width, 1);
  Drew(DrawableWithin(CRect{std::min(from.x, x) - reach, std::min(from.y, y) - reach, std::max(from.x, x) + reach + 1,
                            std::max(from.y, y) + reach + 1}));
  return true;
}

void CDC::FillRect(const CRect& rect, CBrush* brush) {
  // A null brush pointer, or a brush marked null, draws nothing.
  if (!brush || brush->m_null) return;
  FillSolidRect(rect, brush->m_color);
}

bool CDC::FillPixels(const CRect& area, COLORREF color) {
  // The direct row writes suit only 32-bit RGB images; any other format makes the caller fall back
  // to the painter. The area must already lie within the image, which FillSolidRect ensures
  // through DrawableWithin.
  if (m_target->format() != QImage::Format_RGB32) return false;
  if (area.IsRectEmpty()) return true;
  const QRgb value = ToQColor(color).rgb();
  const ImageRows rows(*m_target);
  for (int y = area.top; y < area.bottom; ++y) std::fill_n(rows[y] + area.left, area.Width(), value);
  return true;
}

void CDC::FillSolidRect(const CRect& rect, COLORREF color) {
  if (!m_target || rect.IsRectEmpty()) return;
  const CRect area = DrawableWithin(rect);
  // The colour is mapped for monochrome before either path, and both paths report the same clipped
  // area.
  if (FillPixels(area, TargetColor(color))) {
    Drew(area);
    return;
  }
  QPainter painter(m_target);
  ClipPainter(painter);
  painter.fillRect(rect.left, rect.top, rect.Width(), rect.Height(), ToQColor(TargetColor(color)));
  Drew(area);
}

bool CDC::Rectangle(int left, int top, int right, int bottom) {
  if (!m_target) return false;
  // The brush fills the whole rectangle first. Then the pen draws four bands of its width inside
  // the edges: width 2 on (0,0,10,10) gives rows 0-1 and 8-9, and columns 0-1 and 8-9.
  FillRect(CRect{left, top, right, bottom}, m_brush);
  if (m_pen->m_style != PS_NULL) {
    int w = std::max(m_pen->m_width, 1);
    COLORREF c = m_pen->m_color;
    // min and max keep each band inside the rectangle when it is narrower than two pen widths.
    FillSolidRect(CRect{left, top, right, std::min(top + w, bottom)}, c);
    FillSolidRect(CRect{left, std::max(bottom - w, top), right, bottom}, c);
    FillSolidRect(CRect{left, top, std::min(left + w, right), bottom}, c);
    FillSolidRect(CRect{std::max(right - w, left), top, right, bottom}, c);
  }
  return true;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
  // Returns the colour actually stored, black or white on a monochrome target; a point outside the
  // drawable area gives CLR_INVALID.
  if (!m_target || !DrawableRect().PtInRect({x, y})) return CLR_INVALID;
  color = TargetColor(color);
  m_target->setPixel(x, y, ToQColor(color).rgb());
  Drew(CRect{x, y, x + 1, y + 1});
  return color;
}

COLORREF CDC::GetPixel(int x, int y) const {
  // Only the image bounds are checked, not the clip, so pixels outside the clip can still be read.
  if (!m_target || x < 0 || y < 0 || x >= m_target->width() || y >= m_target->height()) return CLR_INVALID;
  QRgb pixel = m_target->pixel(x, y);
  return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

CFont& CDC::DefaultFont() const {
  // Made on first use, even from a const method.
  if (!m_defaultFont) {
    m_defaultFont = std::make_unique<CFont>();
    m_defaultFont->CreateFont(0, 0, 0, 0, FW_NORMAL, false, false, false, 0, 0, 0, 0, 0, DefaultFaceName());
  }
  return *m_defaultFont;
}

COLORREF CDC::TargetColor(COLORREF color) const {
  if (!TargetIsMonochrome()) return color;
  // The nearer of black and white by brightness.
  int brightness = GetRValue(color) * 30 + GetGValue(color) * 59 + GetBValue(color) * 11;
  return brightness >= 128 * 100 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

void CDC::ClipPainter(QPainter& painter) const {
  if (!m_clipped) return;
  CRect r = DrawableRect();
  // An inverted drawable area gives a zero-sized clip, so nothing is painted.
  painter.setClipRect(r.left, r.top, std::max(r.Width(), 0), std::max(r.Height(), 0));
}

CRect CDC::DrawableRect() const {
  if (!m_target) return CRect();
  CRect bounds{0, 0, m_target->width(), m_target->height()};
  if (!m_clipped) return bounds;
  // The clip may reach past the image; the result is their intersection, which is inverted when
  // they do not meet.
  return CRect{std::max(bounds.left, m_clip.left), std::max(bounds.top, m_clip.top), std::min(bounds.right, m_clip.right),
               std::min(bounds.bottom, m_clip.bottom)};
}

CRect CDC::DrawableWithin(const CRect& area) const {
  const CRect drawable = DrawableRect();
  return CRect{std::max(area.left, drawable.left), std::max(area.top, drawable.top), std::min(area.right, drawable.right),
               std::min(area.bottom, drawable.bottom)};
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
  // With no clip yet, the start is a huge rectangle, halved so that its width and height still fit
  // in an int. Each call can only shrink the clip.
  CRect current = m_clipped ? m_clip : CRect{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
  m_clip = CRect{std::max(current.left, left), std::max(current.top, top), std::min(current.right, right),
                 std::min(current.bottom, bottom)};
  m_clipped = true;
  return m_clip.IsRectEmpty() ? NULLREGION : SIMPLEREGION;
}

int CDC::SelectClipRgn(const CRgn* region) {
  if (!region) {
    m_clipped = false;
    return SIMPLEREGION;
  }
  // A region is reduced to its bounding box, which replaces the clip rather than meeting it.
  m_clip = region->Box();
  m_clipped = true;
  return m_clip.IsRectEmpty() ? NULLREGION : SIMPLEREGION;
}

int CDC::GetClipBox(CRect* rect) const {
  CRect box = DrawableRect();
  // An empty or inverted box is reported as the zero rectangle.
  if (box.IsRectEmpty()) box = CRect();
  if (rect) *rect = box;
  return box.IsRectEmpty() ? NULLREGION : SIMPLEREGION;
}

bool CDC::RectVisible(const CRect& rect) const {
  CRect box = DrawableRect();
  // True only when the two overlap by at least one pixel; rectangles that only touch at an edge do
  // not count.
  return std::max(box.left, rect.left) < std::min(box.right, rect.right) &&
         std::max(box.top, rect.top) < std::min(box.bottom, rect.bottom);
}

bool CDC::PtVisible(int x, int y) const { return DrawableRect().PtInRect({x, y}); }

int CDC::SetStretchBltMode(int mode) {
  // A mode outside BLACKONWHITE..HALFTONE is refused with 0, and the current mode is kept.
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return std::exchange(m_stretchMode, mode);
}

int CDC::GetDeviceCaps(int index) const {
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return ScreenPixelsPerInch();
    case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT;
    // Any target that is not monochrome reports 24 bits, whatever its image format.
    case BITSPIXEL: return TargetIsMonochrome() ? 1 : 24;
    case PLANES: return 1;
    case NUMCOLORS: return TargetIsMonochrome() ? 2 : -1;
    case SIZEPALETTE: return 0;
    // The size of the current image; 0 without a target.
    case HORZRES: return m_target ? m_target->width() : 0;
    case VERTRES: return m_target ? m_target->height() : 0;
    default: return 0;
  }
}

CClientDC::CClientDC(CWnd* window) : m_window(window) {
  if (window) SetTarget(&window->Surface());
}

namespace {
// Counts every Drew call of every client context, empty ones included; only the total matters, so
// relaxed order is enough.
std::atomic<uint64_t> g_clientDraws{0};
}  // namespace

uint64_t CClientDC::DrawCount() { return g_clientDraws.load(std::memory_order_relaxed); }

CClientDC::~CClientDC() {
  // Only the changed part goes to the screen again: a level meter's bar is a few pixels, and
  // sending the whole window for it at every clock tick costs more than the decoding does.
  if (m_window && !m_changed.IsRectEmpty()) m_window->InvalidateRect(&m_changed, false);
}

void CClientDC::Drew(const CRect& changed) {
  g_clientDraws.fetch_add(1, std::memory_order_relaxed);
  if (changed.IsRectEmpty()) return;
  // Boxes accumulate into one bounding rectangle: (0,0,2,2) and (5,5,6,6) give (0,0,6,6), so the
  // area repainted can be larger than what was drawn.
  if (m_changed.IsRectEmpty()) {
    m_changed = changed;
    return;
  }
  m_changed = CRect{std::min(m_changed.left, changed.left), std::min(m_changed.top, changed.top),
                    std::max(m_changed.right, changed.right), std::max(m_changed.bottom, changed.bottom)};
}

CPaintDC::CPaintDC(CWnd* window) {
  if (window) SetTarget(&window->Surface());
}

}  // namespace framework
