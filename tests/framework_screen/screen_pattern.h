#pragma once
// The pattern the screenshot test's window draws: a grid of coloured blocks crossed by a white
// line, in a view of kWidth x kHeight pixels.
#include "framework/gdi_types.h"

namespace screenpattern {

inline constexpr int kWidth = 160;
inline constexpr int kHeight = 100;
inline constexpr int kBlockWidth = 40;
inline constexpr int kBlockHeight = 25;
inline constexpr int kLineY = 50;

inline framework::COLORREF BlockColor(int column, int row) {
  return framework::RGB(column * 60 + 15, row * 80 + 7, (column + row) * 30);
}

inline framework::COLORREF ExpectedPixel(int x, int y) {
  if (y == kLineY) return framework::RGB(255, 255, 255);
  return BlockColor(x / kBlockWidth, y / kBlockHeight);
}

}  // namespace screenpattern
