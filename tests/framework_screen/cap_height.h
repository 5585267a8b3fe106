#pragma once
// How tall a text's first letter stands in a screenshot: a person reads a text whose capitals
// are several pixels high, and not one that is a few pixels high.
#include <QImage>
#include <algorithm>
#include <map>

#include "framework/gdi_types.h"

namespace screentest {

// The rows that the first letter of the text in rect (a capital, or a letter as tall as one) darkens
// from the rect's most common colour, counting a pixel darkened by at least a quarter of the way to
// black (a smoothed edge counts once it is that dark); the letter is the first kLetterColumns columns
// that hold any such pixel. 0 when the rect holds no text.
inline int FirstLetterHeight(const QImage& shot, const framework::CRect& rect) {
  constexpr int kLetterColumns = 3;
  const QRect area = QRect(rect.left, rect.top, rect.Width(), rect.Height()).intersected(shot.rect());
  if (area.isEmpty()) return 0;
  std::map<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ++counts[shot.pixel(x, y) & 0xFFFFFF];
  const QRgb background = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  const int backgroundGray = qGray(background);
  auto ink = [&](int x, int y) { return qGray(shot.pixel(x, y)) <= backgroundGray - backgroundGray / 4; };
  int columns = 0, top = area.bottom() + 1, bottom = area.top() - 1;
  for (int x = area.left(); x <= area.right() && columns < kLetterColumns; ++x) {
    bool any = false;
    for (int y = area.top(); y <= area.bottom(); ++y)
      if (ink(x, y)) any = true, top = std::min(top, y), bottom = std::max(bottom, y);
    if (any || columns > 0) ++columns;
  }
  return bottom >= top ? bottom - top + 1 : 0;
}

}  // namespace screentest
