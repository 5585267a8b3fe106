#include "framework/dc.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "framework/sys_colors.h"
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

CDC::CDC() {
  m_defaultFont.CreateFont(0, 0, 0, 0, FW_NORMAL, false, false, false, 0, 0, 0, 0, 0, DefaultFaceName());
  m_defaultBitmap.CreateBitmap(1, 1);
}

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
CFont* CDC::SelectObject(CFont* font) { return Select(m_font, font, &m_defaultFont); }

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
    QRgb color = ToQColor(m_pen->m_color).rgb();
    while (px != x || py != y) {
      if (px >= 0 && py >= 0 && px < m_target->width() && py < m_target->height()) m_target->setPixel(px, py, color);
      int twice = 2 * error;
      if (twice >= dy) error += dy, px += sx;
      if (twice <= dx) error += dx, py += sy;
    }
  } else {
    QPainter painter(m_target);
    painter.setPen(QPen(ToQColor(m_pen->m_color), m_pen->m_width, Qt::SolidLine, Qt::RoundCap));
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
  painter.fillRect(rect.left, rect.top, rect.Width(), rect.Height(), ToQColor(color));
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
  if (!m_target || x < 0 || y < 0 || x >= m_target->width() || y >= m_target->height()) return CLR_INVALID;
  m_target->setPixel(x, y, ToQColor(color).rgb());
  Drew();
  return color;
}

COLORREF CDC::GetPixel(int x, int y) const {
  if (!m_target || x < 0 || y < 0 || x >= m_target->width() || y >= m_target->height()) return CLR_INVALID;
  QRgb pixel = m_target->pixel(x, y);
  return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

bool CDC::BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, uint32_t rop) {
  // Other raster operations come with the faceplate drawing.
  if (rop != SRCCOPY || !source || !source->m_target || !m_target) return false;
  QPainter painter(m_target);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(QPoint(x, y), *source->m_target, QRect(sourceX, sourceY, width, height));
  Drew();
  return true;
}

const CFont& CDC::CurrentFont() const { return *m_font; }

void CDC::DrawTextLine(QPainter& painter, int x, int y, const std::string& text) const {
  const CFont& font = CurrentFont();
  QString line = ToQString(text);
  QFontMetrics metrics(font.QtFont());
  if (m_bkMode == OPAQUE)
    painter.fillRect(x, y, metrics.horizontalAdvance(line), font.CellHeight(), ToQColor(m_bkColor));
  painter.setFont(font.QtFont());
  painter.setPen(ToQColor(m_textColor));
  painter.drawText(x, y + font.Ascent(), line);
}

bool CDC::TextOut(int x, int y, const std::string& text) {
  if (!m_target) return false;
  QPainter painter(m_target);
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
  int width = metrics.horizontalAdvance(ToQString(text));
  if (format & DT_CALCRECT) {
    rect.right = rect.left + width;
    rect.bottom = rect.top + cell;
    return cell;
  }
  if (!m_target) return 0;
  int x = rect.left;
  if (format & DT_CENTER) x = rect.left + (rect.Width() - width) / 2;
  else if (format & DT_RIGHT) x = rect.right - width;
  int y = rect.top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = rect.top + (rect.Height() - cell) / 2;
    else if (format & DT_BOTTOM) y = rect.bottom - cell;
  }
  QPainter painter(m_target);
  painter.setClipRect(rect.left, rect.top, rect.Width(), rect.Height());
  DrawTextLine(painter, x, y, text);
  Drew();
  return cell;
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

int CDC::GetDeviceCaps(int index) const { return index == LOGPIXELSX || index == LOGPIXELSY ? 96 : 0; }

CClientDC::CClientDC(CWnd* window) : m_window(window) {
  if (window) SetTarget(&window->Surface());
}

void CClientDC::Drew() {
  if (m_window) m_window->InvalidateRect(nullptr, false);
}

CPaintDC::CPaintDC(CWnd* window) {
  if (window) SetTarget(&window->Surface());
}

}  // namespace framework
