#include "framework/font_text_cache.h"

#include <QImage>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <tuple>

#include "framework/image_rows.h"
#include "framework/qt_text.h"
#include "framework/text_coverage.h"

namespace framework {

namespace {

// Empties table when it is full, so that it never grows past most entries.
template <typename Table>
void MakeRoom(Table& table, size_t most) {
  if (table.size() >= most) table.clear();
}

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kCheckColour = 0xFFC8327D;
constexpr QRgb kCheckBackground = 0xFF1E9BE1;

// Where a glyph drawn at its place may set pixels: its outline's bounds with two pixels of
// smoothing around, inside the image.
QRect GlyphArea(const QGlyphRun& run, qsizetype i, const QPointF& origin, const QRect& image) {
  const QRectF outline = run.rawFont().boundingRect(run.glyphIndexes()[i]).translated(origin + run.positions()[i]);
  return outline.toAlignedRect().adjusted(-2, -2, 2, 2).intersected(image);
}

// Appends what one glyph, drawn white on black with its cell pad from the image's corner, covers
// inside area to pixels, and makes area black again; false when the drawing is not grey or
// reaches the area's border (the glyph may then reach past it).
bool KeepCoverage(QImage& glyph, const QRect& area, int pad, TextPixels& pixels) {
  const ImageRows rows(glyph);
  const int left = area.left(), right = area.right() + 1, top = area.top(), bottom = area.bottom() + 1;
  bool kept = true;
  for (int y = top; y < bottom && kept; ++y) {
    QRgb* row = rows[y];
    const bool edgeRow = y == top || y == bottom - 1;
    for (int x = left; x < right && kept;) {
      if (row[x] == kBlack) {
        ++x;
        continue;
      }
      const int start = x;
      const size_t first = pixels.coverage.size();
      for (; x < right && row[x] != kBlack; ++x) {
        const int grey = qBlue(row[x]);
        kept = kept && qRed(row[x]) == grey && qGreen(row[x]) == grey;
        pixels.coverage.push_back(static_cast<uint8_t>(grey));
      }
      kept = kept && !edgeRow && start > left && x < right;
      pixels.runs.push_back(TextPixels::Run{y - pad, start - pad, x - pad, first});
    }
  }
  for (int y = top; y < bottom; ++y) std::fill(rows[y] + left, rows[y] + right, kBlack);
  return kept;
}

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

std::string FontTextCache::Elided(const std::string& text, int width) {
  std::string key = text;
  key += '\x01';
  key += std::to_string(width);
  platform::ScopedLock lock(m_lock);
  if (auto found = m_elided.find(key); found != m_elided.end()) return found->second;
  std::string elided = FromQString(MetricsLocked().elidedText(ToQString(text), Qt::ElideRight, width));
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
    if (drawn.pixels) m_runBytes += drawn.pixels->Bytes();
  }
  return drawn.pixels;
}

QImage FontTextCache::DrawnByQt(const std::string& text, int pad, QRgb colour, QRgb background, const CRect& clip) {
  const int64_t width = int64_t{WidthLocked(text)} + 2 * pad, height = int64_t{m_cellHeight} + 2 * pad;
  if (width * height > kLargestDrawing) return {};
  QImage drawing(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  if (drawing.isNull()) return {};
  drawing.fill(background);
  QPainter painter(&drawing);
  painter.setClipRect(clip.left, clip.top, clip.Width(), clip.Height());
  painter.setFont(m_font);
  painter.setPen(QColor(colour));
  // A line reads left to right as a whole, whatever script it begins with.
  painter.setLayoutDirection(Qt::LeftToRight);
  painter.drawText(pad, pad + m_ascent, ToQString(text));
  return drawing;
}

std::shared_ptr<const TextPixels> FontTextCache::Render(const std::string& text) {
  if (m_font.underline() || m_font.strikeOut() || m_font.pixelSize() > kLargestKeptPixelSize) return nullptr;
  // The cell with a cell height of room on every side.
  const int pad = std::max(m_cellHeight, 4);
  const int64_t width = int64_t{WidthLocked(text)} + 2 * pad, height = int64_t{m_cellHeight} + 2 * pad;
  if (width * height > kLargestDrawing) return nullptr;
  QTextLayout layout(ToQString(text), m_font);
  QTextOption leftToRight;
  leftToRight.setTextDirection(Qt::LeftToRight);
  layout.setTextOption(leftToRight);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  const QList<QGlyphRun> glyphRuns = line.isValid() ? layout.glyphRuns() : QList<QGlyphRun>{};

  QImage glyph(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  if (glyph.isNull()) return nullptr;
  glyph.fill(kBlack);
  const QPointF origin(pad, pad + m_ascent - line.ascent());
  auto pixels = std::make_shared<TextPixels>();
  int64_t areaPixels = 0;
  for (const QGlyphRun& run : glyphRuns)
    for (qsizetype i = 0; i < run.glyphIndexes().size(); ++i) {
      const QRect area = GlyphArea(run, i, origin, glyph.rect());
      areaPixels += int64_t{area.width()} * area.height();
      if (areaPixels > kMostGlyphPixels) return nullptr;
      QGlyphRun alone;
      alone.setRawFont(run.rawFont());
      alone.setGlyphIndexes({run.glyphIndexes()[i]});
      alone.setPositions({run.positions()[i]});
      {
        QPainter painter(&glyph);
        painter.setPen(QColor(kWhite));
        painter.drawGlyphRun(origin, alone);
      }
      if (!KeepCoverage(glyph, area, pad, *pixels)) return nullptr;
    }

  // Checked against Qt drawing the whole text, in colours where any other rounding, order of
  // glyphs or gamma would show, and cut by a clip, as a context's clip and DrawText's rectangle
  // cut it.
  const CRect whole{0, 0, glyph.width(), glyph.height()};
  const CRect cut{pad + (WidthLocked(text) + 1) / 3, pad + m_cellHeight / 3, glyph.width(), glyph.height()};
  const std::tuple<QRgb, QRgb, CRect> checks[] = {
      {kWhite, kBlack, whole}, {kCheckColour, kCheckBackground, whole}, {kCheckColour, kCheckBackground, cut}};
  for (const auto& [colour, background, clip] : checks) {
    const QImage drawn = DrawnByQt(text, pad, colour, background, clip);
    QImage laid(glyph.size(), QImage::Format_RGB32);
    if (drawn.isNull() || laid.isNull()) return nullptr;
    laid.fill(background);
    SetTextPixels(*pixels, ImageRows(laid), pad, pad, clip, colour);
    if (laid != drawn) return nullptr;
  }
  return pixels;
}

}  // namespace framework
