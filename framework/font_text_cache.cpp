#include "framework/font_text_cache.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

#include "framework/qt_text.h"

namespace framework {

namespace {

// Empties table when it is full, so that it never grows past most entries.
template <typename Table>
void MakeRoom(Table& table, size_t most) {
  if (table.size() >= most) table.clear();
}

constexpr QRgb kUnset = 0xFF000000;
constexpr QRgb kSet = 0xFFFFFFFF;

}  // namespace

FontTextCache::FontTextCache(const QFont& font, int ascent, int cellHeight)
    : m_font(font), m_ascent(ascent), m_cellHeight(cellHeight) {}

const QFontMetrics& FontTextCache::MetricsLocked() {
  if (!m_metrics) m_metrics.emplace(m_font);
  return *m_metrics;
}

int FontTextCache::WidthLocked(const std::string& text) {
  if (auto found = m_widths.find(text); found != m_widths.end()) return found->second;
  const int width = MetricsLocked().horizontalAdvance(ToQString(text));
  MakeRoom(m_widths, kMostWidths);
  m_widths.emplace(text, width);
  return width;
}

int FontTextCache::Width(const std::string& text) {
  platform::ScopedLock lock(m_lock);
  return WidthLocked(text);
}

std::string FontTextCache::Elided(const std::string& text, bool middle, int width) {
  std::string key = text;
  key += middle ? "\x01m" : "\x01r";
  key += std::to_string(width);
  platform::ScopedLock lock(m_lock);
  if (auto found = m_elided.find(key); found != m_elided.end()) return found->second;
  std::string elided = FromQString(MetricsLocked().elidedText(ToQString(text), middle ? Qt::ElideMiddle : Qt::ElideRight, width));
  MakeRoom(m_elided, kMostElided);
  m_elided.emplace(std::move(key), elided);
  return elided;
}

FontTextMetrics FontTextCache::Metrics() {
  platform::ScopedLock lock(m_lock);
  if (!m_metricsMade) {
    const QFontMetrics& metrics = MetricsLocked();
    m_fontMetrics = FontTextMetrics{std::max(metrics.leading(), 0), metrics.averageCharWidth(), metrics.maxWidth()};
    m_metricsMade = true;
  }
  return m_fontMetrics;
}

std::shared_ptr<const TextPixels> FontTextCache::Pixels(const std::string& text) {
  platform::ScopedLock lock(m_lock);
  auto found = m_drawn.find(text);
  if (found == m_drawn.end()) {
    if (m_drawn.size() >= kMostTexts || m_runBytes >= kMostRunBytes) m_drawn.clear(), m_runBytes = 0;
    m_drawn[text].seen = true;
    return nullptr;
  }
  Drawn& drawn = found->second;
  if (drawn.seen) {
    drawn.seen = false;
    drawn.pixels = Render(text);
    if (drawn.pixels) m_runBytes += drawn.pixels->runs.size() * sizeof(TextPixels::Run);
  }
  return drawn.pixels;
}

std::shared_ptr<const TextPixels> FontTextCache::Render(const std::string& text) {
  // The cell with a cell height of room on every side.
  const int pad = std::max(m_cellHeight, 4);
  const int64_t width = int64_t{WidthLocked(text)} + 2 * pad, height = int64_t{m_cellHeight} + 2 * pad;
  if (width * height > kLargestDrawing) return nullptr;
  QImage drawing(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  if (drawing.isNull()) return nullptr;
  drawing.fill(kUnset);
  {
    QPainter painter(&drawing);
    painter.setFont(m_font);
    painter.setPen(QColor(255, 255, 255));
    painter.drawText(pad, pad + m_ascent, ToQString(text));
  }
  auto pixels = std::make_shared<TextPixels>();
  for (int y = 0; y < drawing.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(drawing.constScanLine(y));
    const bool edgeRow = y == 0 || y == drawing.height() - 1;
    for (int x = 0; x < drawing.width();) {
      if (row[x] == kUnset) {
        ++x;
        continue;
      }
      if (row[x] != kSet || edgeRow) return nullptr;
      const int left = x;
      while (x < drawing.width() && row[x] == kSet) ++x;
      if (left == 0 || x == drawing.width()) return nullptr;
      pixels->runs.push_back(TextPixels::Run{y - pad, left - pad, x - pad});
    }
  }
  return pixels;
}

}  // namespace framework
