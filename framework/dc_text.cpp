// Text on device contexts: TextOut, DrawText and the measuring calls. Widths, shortened texts and
// the pixels of texts drawn before come from the font's FontTextCache; Qt lays out and draws
// what the font has not kept.
#include <QPainter>
#include <algorithm>
#include <optional>

#include "framework/qt_color.h"
#include "framework/compact_path.h"
#include "framework/dc.h"
#include "framework/font_text_cache.h"
#include "framework/image_rows.h"
#include "framework/qt_text.h"
#include "framework/text_coverage.h"
#include "framework/text_lines.h"

namespace framework {

namespace {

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

// A line as it is drawn: a line break, a tab or another control character inside it (a title
// from a file may hold them) shows as a blank, never as nothing between two words.
std::string ShownOnOneLine(std::string line) {
  for (char& c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  return line;
}

// The font's cache, or for a font never created one that lives as long as this holder.
class TextsOf {
 public:
  explicit TextsOf(const CFont& font) : m_texts(font.Texts()) {
    if (!m_texts) m_texts = &m_own.emplace(font.QtFont(), font.Ascent(), font.CellHeight());
  }
  FontTextCache* operator->() const { return m_texts; }

 private:
  std::optional<FontTextCache> m_own;
  FontTextCache* m_texts;
};

// The lines of one TextOut or DrawText, inside bounds (a part of the image): from a text's kept
// pixels where the image is 32-bit RGB and the font has them, else with a painter made on first
// need. Each line's background (opaque mode) is filled before its text, as GDI does. On a
// monochrome bitmap text is drawn unsmoothed, as it holds only black and white.
class LinePainter {
 public:
  LinePainter(QImage& image, const CRect& bounds, bool clipPainter, bool monochrome, const CFont& font, FontTextCache* texts,
              COLORREF text, std::optional<COLORREF> background)
      : m_image(image), m_bounds(bounds), m_clipPainter(clipPainter), m_monochrome(monochrome), m_font(font), m_texts(texts),
        m_text(text), m_background(background), m_pixels(image.format() == QImage::Format_RGB32 && !monochrome) {}

  void Line(int x, int y, const std::string& line) {
    const int width = m_texts->Width(line);
    std::shared_ptr<const TextPixels> pixels = m_pixels ? m_texts->Pixels(line) : nullptr;
    if (m_background) {
      if (m_pixels) Fill(CRect{x, y, x + width, y + m_font.CellHeight()}, *m_background);
      else Painter().fillRect(x, y, width, m_font.CellHeight(), ToQColor(*m_background));
    }
    if (pixels) return Set(*pixels, x, y);
    QPainter& painter = Painter();
    if (m_monochrome) {
      QFont unsmoothed = m_font.QtFont();
      unsmoothed.setStyleStrategy(QFont::NoAntialias);
      painter.setFont(unsmoothed);
    } else {
      painter.setFont(m_font.QtFont());
    }
    painter.setPen(ToQColor(m_text));
    painter.drawText(x, y + m_font.Ascent(), ToQString(line));
  }

 private:
  QPainter& Painter() {
    if (!m_painter) {
      m_painter.emplace(&m_image);
      // A line reads left to right as a whole, whatever script it begins with.
      m_painter->setLayoutDirection(Qt::LeftToRight);
      if (m_clipPainter)
        m_painter->setClipRect(m_bounds.left, m_bounds.top, std::max(m_bounds.Width(), 0), std::max(m_bounds.Height(), 0));
    }
    return *m_painter;
  }

  void Fill(const CRect& rect, COLORREF colour) {
    const QRgb value = ToQColor(colour).rgb();
    const int left = std::max(rect.left, m_bounds.left), right = std::min(rect.right, m_bounds.right);
    if (left >= right) return;
    const ImageRows rows(m_image);
    for (int y = std::max(rect.top, m_bounds.top); y < std::min(rect.bottom, m_bounds.bottom); ++y)
      std::fill_n(rows[y] + left, right - left, value);
  }

  void Set(const TextPixels& pixels, int x, int y) {
    SetTextPixels(pixels, ImageRows(m_image), x, y, m_bounds, ToQColor(m_text).rgb());
  }

  QImage& m_image;
  const CRect m_bounds;
  const bool m_clipPainter;
  const bool m_monochrome;
  const CFont& m_font;
  FontTextCache* m_texts;
  const COLORREF m_text;
  const std::optional<COLORREF> m_background;
  const bool m_pixels;
  std::optional<QPainter> m_painter;
};

}  // namespace

bool CDC::TextOut(int x, int y, const std::string& text) {
  if (!m_target) return false;
  const CFont& font = CurrentFont();
  TextsOf texts(font);
  std::optional<COLORREF> background;
  if (m_bkMode == OPAQUE) background = TargetColor(m_bkColor);
  LinePainter painter(*m_target, DrawableRect(), m_clipped, TargetIsMonochrome(), font, texts.operator->(), TargetColor(m_textColor),
                      background);
  painter.Line(x, y, ShownOnOneLine(text));
  // The line's reach is the font's business (overhangs, a missing glyph's box): all that may change.
  Drew(DrawableRect());
  return true;
}

CSize CDC::GetTextExtent(const std::string& text) const {
  const CFont& font = CurrentFont();
  return {TextsOf(font)->Width(ShownOnOneLine(text)), font.CellHeight()};
}

int CDC::DrawText(const std::string& rawText, CRect& rect, unsigned format) {
  std::string text = (format & DT_NOPREFIX) ? rawText : WithoutPrefixes(rawText);
  if (format & DT_SINGLELINE) text = ShownOnOneLine(std::move(text));
  const CFont& font = CurrentFont();
  TextsOf texts(font);
  const int cell = font.CellHeight();
  const int room = std::max(rect.Width(), 0);
  // A path gives up characters of its folders first, so that its file name shows whole.
  if (format & DT_PATH_ELLIPSIS) text = CompactPath(text, [&texts, room](const std::string& shown) { return texts->Width(shown) <= room; });
  else if (format & DT_END_ELLIPSIS) text = texts->Elided(text, room);
  auto measure = [&texts](const std::string& line) { return texts->Width(line); };
  std::vector<std::string> lines =
      BreakTextLines(text, std::max(rect.Width(), 0), format & DT_SINGLELINE, format & DT_WORDBREAK, measure);
  for (std::string& line : lines) line = ShownOnOneLine(std::move(line));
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
  CRect drawable = DrawableRect();
  CRect box = drawable;
  if (!(format & DT_NOCLIP))
    box = CRect{std::max(rect.left, drawable.left), std::max(rect.top, drawable.top), std::min(rect.right, drawable.right),
                std::min(rect.bottom, drawable.bottom)};
  std::optional<COLORREF> background;
  if (m_bkMode == OPAQUE) background = TargetColor(m_bkColor);
  LinePainter painter(*m_target, box, true, TargetIsMonochrome(), font, texts.operator->(), TargetColor(m_textColor), background);
  for (const std::string& line : lines) {
    int width = measure(line);
    int x = rect.left;
    if (format & DT_CENTER) x = rect.left + (rect.Width() - width) / 2;
    else if (format & DT_RIGHT) x = rect.right - width;
    painter.Line(x, y, line);
    y += cell;
  }
  Drew(box);
  return height;
}

bool CDC::GetTextMetrics(TEXTMETRIC& tm) const {
  const CFont& font = CurrentFont();
  const FontTextMetrics metrics = TextsOf(font)->Metrics();
  tm.tmHeight = font.CellHeight();
  tm.tmAscent = font.Ascent();
  tm.tmDescent = font.CellHeight() - font.Ascent();
  tm.tmInternalLeading = font.InternalLeading();
  tm.tmExternalLeading = metrics.leading;
  tm.tmAveCharWidth = metrics.averageCharWidth;
  tm.tmMaxCharWidth = metrics.maxWidth;
  return true;
}

}  // namespace framework
