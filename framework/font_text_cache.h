#pragma once
// What a font has measured and drawn before, kept with the font: the widths of texts, texts
// shortened to a width, the font's metrics, and the pixels of every text drawn more than once.
// A face draws the same few texts at every paint; laying each out with Qt every time cost more
// than all the face's images together.
//
// A text's pixels come from Qt drawing that text once into an image of its own, and are kept
// only when that drawing is exactly reproducible from them: each pixel fully set or untouched
// (texts are drawn unsmoothed; colour glyphs are not) and no pixel set on the image's border,
// which lies a whole cell height around the text's cell. Qt draws a text at integer positions
// the same way wherever it is, so setting these pixels at a text's place in a colour is what Qt
// would draw there.
//
// Any thread may call; one lock guards the tables, held while Qt measures or draws for them.
#include <QFont>
#include <QFontMetrics>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/critical_section.h"

namespace framework {

// The pixels a text sets, as runs along rows, relative to the top-left corner of its cell.
struct TextPixels {
  struct Run {
    int y, left, right;  // [left, right) on row y
  };
  std::vector<Run> runs;
};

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
  // QFontMetrics::elidedText: the text with its end (or, with middle, its middle) replaced by an
  // ellipsis so that it fits width.
  std::string Elided(const std::string& text, bool middle, int width) EXCLUDES(m_lock);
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

 private:
  struct Drawn {
    bool seen = false;  // drawn once; the next drawing keeps its pixels
    std::shared_ptr<const TextPixels> pixels;
  };
  // Made on first use: most default fonts of contexts are only handed back, never measured.
  const QFontMetrics& MetricsLocked() REQUIRES(m_lock);
  int WidthLocked(const std::string& text) REQUIRES(m_lock);
  std::shared_ptr<const TextPixels> Render(const std::string& text) REQUIRES(m_lock);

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
