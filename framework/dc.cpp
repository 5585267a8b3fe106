#include "framework/dc.h"

#include <QFontMetrics>
#include <QPainter>
#include <atomic>
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "framework/sys_colors.h"
#include "framework/text_lines.h"
#include "framework/wnd.h"

namespace framework {

namespace {

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

QString ToQString(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// "&&" is an ampersand, a single "&" marks the mnemonic and is not drawn.
std::string WithoutPrefixes(const std::string& text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') result += '&', ++i;
      continue;
    }
    result += text[i];
  }
  return result;
}

}  // namespace

CDC::CDC() { m_defaultBitmap.CreateBitmap(1, 1, 1, 1, nullptr); }

CDC::~CDC() = default;

bool CDC::CreateCompatibleDC(CDC*) {
  m_bitmap = &m_defaultBitmap;
  m_target = &m_defaultBitmap.Image();
  return true;
}

namespace {

// Selects value (fallback for null) into slot and returns what was selected before.
template <typename T>
T* Select(T*& slot, T* value, T* fallback) {
  T* previous = slot;
  slot = value ? value : fallback;
  return previous;
}

}  // namespace

CPen* CDC::SelectObject(CPen* pen) { return Select(m_pen, pen, &m_defaultPen); }
CBrush* CDC::SelectObject(CBrush* brush) { return Select(m_brush, brush, &m_defaultBrush); }
CFont* CDC::SelectObject(CFont* font) {
  CurrentFont();  // a previous default font handed back must be a real one
  return Select(m_font, font, &m_defaultFont);
}

CPalette* CDC::SelectPalette(CPalette* palette, bool) { return std::exchange(m_palette, palette); }

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  if (!m_bitmap) return nullptr;  // only memory contexts hold bitmaps
  CBitmap* previous = Select(m_bitmap, bitmap, &m_defaultBitmap);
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
  if (!m_target || m_pen->m_style == PS_NULL) return true;
  if (m_pen->m_width <= 1) {
    // Bresenham from the start up to, not including, the end point.
    int dx = std::abs(x - from.x), dy = -std::abs(y - from.y);
    int sx = from.x < x ? 1 : -1, sy = from.y < y ? 1 : -1;
    int error = dx + dy, px = from.x, py = from.y;
    QRgb color = ToQColor(TargetColor(m_pen->m_color)).rgb();
    CRect drawable = DrawableRect();
    while (px != x || py != y) {
      if (drawable.PtInRect({px, py})) m_target->setPixel(px, py, color);
      int twice = 2 * error;
      if (twice >= dy) error += dy, px += sx;
      if (twice <= dx) error += dx, py += sy;
    }
  } else {
    QPainter painter(m_target);
    ClipPainter(painter);
    painter.setPen(QPen(ToQColor(TargetColor(m_pen->m_color)), m_pen->m_width, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(from.x, from.y, x, y);
  }
  Drew();
  return true;
}

void CDC::FillRect(const CRect& rect, CBrush* brush) {
  if (!brush || brush->m_null) return;
  FillSolidRect(rect, brush->m_color);
}

void CDC::FillSolidRect(const CRect& rect, COLORREF color) {
  if (!m_target || rect.IsRectEmpty()) return;
  QPainter painter(m_target);
  ClipPainter(painter);
  painter.fillRect(rect.left, rect.top, rect.Width(), rect.Height(), ToQColor(TargetColor(color)));
  Drew();
}

bool CDC::Rectangle(int left, int top, int right, int bottom) {
  if (!m_target) return false;
  FillRect(CRect{left, top, right, bottom}, m_brush);
  if (m_pen->m_style != PS_NULL) {
    int w = std::max(m_pen->m_width, 1);
    COLORREF c = m_pen->m_color;
    FillSolidRect(CRect{left, top, right, std::min(top + w, bottom)}, c);
    FillSolidRect(CRect{left, std::max(bottom - w, top), right, bottom}, c);
    FillSolidRect(CRect{left, top, std::min(left + w, right), bottom}, c);
    FillSolidRect(CRect{std::max(right - w, left), top, right, bottom}, c);
  }
  return true;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
  if (!m_target || !DrawableRect().PtInRect({x, y})) return CLR_INVALID;
  color = TargetColor(color);
  m_target->setPixel(x, y, ToQColor(color).rgb());
  Drew();
  return color;
}

COLORREF CDC::GetPixel(int x, int y) const {
  if (!m_target || x < 0 || y < 0 || x >= m_target->width() || y >= m_target->height()) return CLR_INVALID;
  QRgb pixel = m_target->pixel(x, y);
  return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

const CFont& CDC::CurrentFont() const {
  if (m_font == &m_defaultFont && !m_defaultFontMade) {
    m_defaultFont.CreateFont(0, 0, 0, 0, FW_NORMAL, false, false, false, 0, 0, 0, 0, 0, DefaultFaceName());
    m_defaultFontMade = true;
  }
  return *m_font;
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
  painter.setClipRect(r.left, r.top, std::max(r.Width(), 0), std::max(r.Height(), 0));
}

CRect CDC::DrawableRect() const {
  if (!m_target) return CRect();
  CRect bounds{0, 0, m_target->width(), m_target->height()};
  if (!m_clipped) return bounds;
  return CRect{std::max(bounds.left, m_clip.left), std::max(bounds.top, m_clip.top), std::min(bounds.right, m_clip.right),
               std::min(bounds.bottom, m_clip.bottom)};
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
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
  m_clip = region->Box();
  m_clipped = true;
  return m_clip.IsRectEmpty() ? NULLREGION : SIMPLEREGION;
}

int CDC::GetClipBox(CRect* rect) const {
  CRect box = DrawableRect();
  if (box.IsRectEmpty()) box = CRect();
  if (rect) *rect = box;
  return box.IsRectEmpty() ? NULLREGION : SIMPLEREGION;
}

bool CDC::RectVisible(const CRect& rect) const {
  CRect box = DrawableRect();
  return std::max(box.left, rect.left) < std::min(box.right, rect.right) &&
         std::max(box.top, rect.top) < std::min(box.bottom, rect.bottom);
}

bool CDC::PtVisible(int x, int y) const { return DrawableRect().PtInRect({x, y}); }

int CDC::SetStretchBltMode(int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return std::exchange(m_stretchMode, mode);
}

void CDC::DrawTextLine(QPainter& painter, int x, int y, const std::string& text) const {
  const CFont& font = CurrentFont();
  QString line = ToQString(text);
  QFontMetrics metrics(font.QtFont());
  if (m_bkMode == OPAQUE)
    painter.fillRect(x, y, metrics.horizontalAdvance(line), font.CellHeight(), ToQColor(TargetColor(m_bkColor)));
  painter.setFont(font.QtFont());
  painter.setPen(ToQColor(TargetColor(m_textColor)));
  painter.drawText(x, y + font.Ascent(), line);
}

bool CDC::TextOut(int x, int y, const std::string& text) {
  if (!m_target) return false;
  QPainter painter(m_target);
  ClipPainter(painter);
  DrawTextLine(painter, x, y, text);
  Drew();
  return true;
}

CSize CDC::GetTextExtent(const std::string& text) const {
  QFontMetrics metrics(CurrentFont().QtFont());
  return {metrics.horizontalAdvance(ToQString(text)), CurrentFont().CellHeight()};
}

int CDC::DrawText(const std::string& rawText, CRect& rect, unsigned format) {
  std::string text = (format & DT_NOPREFIX) ? rawText : WithoutPrefixes(rawText);
  QFontMetrics metrics(CurrentFont().QtFont());
  int cell = CurrentFont().CellHeight();
  if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS)) {
    Qt::TextElideMode mode = (format & DT_PATH_ELLIPSIS) ? Qt::ElideMiddle : Qt::ElideRight;
    text = metrics.elidedText(ToQString(text), mode, std::max(rect.Width(), 0)).toStdString();
  }
  auto measure = [&metrics](const std::string& line) { return metrics.horizontalAdvance(ToQString(line)); };
  std::vector<std::string> lines =
      BreakTextLines(text, std::max(rect.Width(), 0), format & DT_SINGLELINE, format & DT_WORDBREAK, measure);
  int widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, measure(line));
  int height = cell * static_cast<int>(lines.size());
  if (format & DT_CALCRECT) {
    rect.right = rect.left + widest;
    rect.bottom = rect.top + height;
    return height;
  }
  if (!m_target) return 0;
  int y = rect.top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = rect.top + (rect.Height() - cell) / 2;
    else if (format & DT_BOTTOM) y = rect.bottom - cell;
  }
  QPainter painter(m_target);
  CRect drawable = DrawableRect();
  CRect box{std::max(rect.left, drawable.left), std::max(rect.top, drawable.top), std::min(rect.right, drawable.right),
            std::min(rect.bottom, drawable.bottom)};
  painter.setClipRect(box.left, box.top, std::max(box.Width(), 0), std::max(box.Height(), 0));
  for (const std::string& line : lines) {
    int width = measure(line);
    int x = rect.left;
    if (format & DT_CENTER) x = rect.left + (rect.Width() - width) / 2;
    else if (format & DT_RIGHT) x = rect.right - width;
    DrawTextLine(painter, x, y, line);
    y += cell;
  }
  Drew();
  return height;
}

bool CDC::GetTextMetrics(TEXTMETRIC& tm) const {
  const CFont& font = CurrentFont();
  QFontMetrics metrics(font.QtFont());
  tm.tmHeight = font.CellHeight();
  tm.tmAscent = font.Ascent();
  tm.tmDescent = font.CellHeight() - font.Ascent();
  tm.tmInternalLeading = font.InternalLeading();
  tm.tmExternalLeading = std::max(metrics.leading(), 0);
  tm.tmAveCharWidth = metrics.averageCharWidth();
  tm.tmMaxCharWidth = metrics.maxWidth();
  return true;
}

int CDC::GetDeviceCaps(int index) const {
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT;
    case BITSPIXEL: return TargetIsMonochrome() ? 1 : 24;
    case PLANES: return 1;
    case NUMCOLORS: return TargetIsMonochrome() ? 2 : -1;
    case SIZEPALETTE: return 0;
    case HORZRES: return m_target ? m_target->width() : 0;
    case VERTRES: return m_target ? m_target->height() : 0;
    default: return 0;
  }
}

CClientDC::CClientDC(CWnd* window) : m_window(window) {
  if (window) SetTarget(&window->Surface());
}

namespace {
std::atomic<uint64_t> g_clientDraws{0};
}  // namespace

uint64_t CClientDC::DrawCount() { return g_clientDraws.load(std::memory_order_relaxed); }

void CClientDC::Drew() {
  g_clientDraws.fetch_add(1, std::memory_order_relaxed);
  if (m_window) m_window->InvalidateRect(nullptr, false);
}

CPaintDC::CPaintDC(CWnd* window) {
  if (window) SetTarget(&window->Surface());
}

}  // namespace framework
