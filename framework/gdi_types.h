/*
 * Plain value types and helpers for colours, points, sizes and rectangles, shared by the drawing
 * and window code. COLORREF packs one byte each of red, green and blue, red lowest, and the three
 * Get*Value functions unpack it.
 */
#pragma once
// Points, sizes, rectangles and colours as the drawing and window code passes them.
#include <cstdint>

namespace framework {

using COLORREF = uint32_t;  // 0x00BBGGRR
// Each component is masked to a byte, so RGB(0x12, 0x34, 0x56) gives 0x00563412, and RGB(256, 0,
// 0) gives 0.
constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return c & 0xFF; }
constexpr int GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

struct CPoint {
  int x = 0, y = 0;
  bool operator==(const CPoint&) const = default;
};

struct CSize {
  int cx = 0, cy = 0;
  bool operator==(const CSize&) const = default;
};

// The rectangle is half-open: PtInRect includes left and top but excludes right and bottom. A
// rectangle with right <= left or bottom <= top counts as empty.
struct CRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  bool PtInRect(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void OffsetRect(int dx, int dy) { left += dx, right += dx, top += dy, bottom += dy; }
  CPoint TopLeft() const { return {left, top}; }
  bool operator==(const CRect&) const = default;
};

int MulDiv(int number, int numerator, int denominator);

}  // namespace framework
