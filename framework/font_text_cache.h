#pragma once
// What a font has measured and drawn before, kept with the font: the widths of texts, texts
// shortened to a width, the font's metrics, and the pixels of every text drawn more than once.
// A face draws the same few texts at every paint; laying each out with Qt every time cost more
// than all the face's images together.
//
// A text's pixels come from Qt: its layout's glyphs, each drawn on its own white on black, give
// how much of each pixel every glyph covers (text_coverage.h). They are kept only when they
// reproduce Qt's drawing of the whole text exactly: every pixel grey (colour glyphs and sub-pixel
// smoothing are not), no pixel touched on the image's border, which lies a whole cell height
// around the text's cell, and the text drawn by Qt in two pairs of colours equal to the glyphs
// laid over the same colours. Qt draws a text at integer positions the same way wherever it is,
// so laying the pixels at a text's place in a colour is what Qt would draw there. Underlined and
// struck fonts keep none (Qt draws their lines on its own), nor large ones (below).
//
// Any thread may call; one lock guards the tables, held while Qt measures or draws for them.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/text_coverage.h"
#include "platform/critical_section.h"

namespace framework {

struct FontTextMetrics {
  int leading = 0;
  int averageCharWidth = 0;
  int maxWidth = 0;
};

class FontTextCache {
 public:
  // font as Qt draws it, with the baseline ascent pixels below the cell's top.
  FontTextCache(const QFont& font, int ascent, int cellHeight);
  FontTextCache(const FontTextCache&) = delete;
  FontTextCache& operator=(const FontTextCache&) = delete;

  // QFontMetrics::horizontalAdvance of the text.
  int Width(const std::string& text) EXCLUDES(m_lock);
  // QFontMetrics::elidedText: the text with its end replaced by an ellipsis so that it fits width.
  std::string Elided(const std::string& text, int width) EXCLUDES(m_lock);
  FontTextMetrics Metrics() EXCLUDES(m_lock);
  // The pixels of text from its second drawing on, when they reproduce it; null: draw it with
  // Qt (the first time, and always for a text whose pixels do not reproduce it).
  std::shared_ptr<const TextPixels> Pixels(const std::string& text) EXCLUDES(m_lock);

  // Limits of what is kept; past one, that table starts again empty.
  static constexpr size_t kMostWidths = 4096;
  static constexpr size_t kMostElided = 256;
  static constexpr size_t kMostTexts = 512;
  static constexpr size_t kMostRunBytes = 1 << 20;
  // Larger texts are never kept: the image they are drawn into first would be too large.
  static constexpr int64_t kLargestDrawing = 1 << 22;
  // Nor texts in larger fonts: Qt draws their glyphs as outlines, whose edges come out otherwise
  // where the image cuts them.
  static constexpr int kLargestKeptPixelSize = 48;
  // Nor texts whose glyphs, each drawn on its own, would cover more pixels than this.
  static constexpr int64_t kMostGlyphPixels = 1 << 24;

 private:
  struct Drawn {
    bool seen = false;  // drawn once; the next drawing keeps its pixels
    std::shared_ptr<const TextPixels> pixels;
  };
  // Made on first use: most default fonts of contexts are only handed back, never measured.
  const QFontMetrics& MetricsLocked() REQUIRES(m_lock);
  int WidthLocked(const std::string& text) REQUIRES(m_lock);
  std::shared_ptr<const TextPixels> Render(const std::string& text) REQUIRES(m_lock);
  // text drawn by Qt in colour on background inside clip, with the cell a pad from the image's
  // corner.
  QImage DrawnByQt(const std::string& text, int pad, QRgb colour, QRgb background, const CRect& clip) REQUIRES(m_lock);

  const QFont m_font;
  const int m_ascent;
  const int m_cellHeight;
  platform::CriticalSection m_lock;
  std::optional<QFontMetrics> m_metrics GUARDED_BY(m_lock);
  std::unordered_map<std::string, int> m_widths GUARDED_BY(m_lock);
  std::unordered_map<std::string, std::string> m_elided GUARDED_BY(m_lock);
  std::unordered_map<std::string, Drawn> m_drawn GUARDED_BY(m_lock);
  size_t m_runBytes GUARDED_BY(m_lock) = 0;
  bool m_metricsMade GUARDED_BY(m_lock) = false;
  FontTextMetrics m_fontMetrics GUARDED_BY(m_lock);
};

}  // namespace framework
