/*
 * Draws push-button frames, focus marks, and normal or disabled (embossed) text and images. Most
 * output goes through the context's own FillSolidRect, SetPixel and TextOut; DrawFocusRect instead
 * writes the image directly inside DrawableRect() and reports its rectangle to Drew. The text
 * DrawState swaps the text colour and background mode while drawing and restores both before
 * returning. The bitmap DrawState and the icon DrawState share DrawStatePixels.
 */
#include <QImage>
#include <algorithm>

#include "framework/dc.h"
#include "framework/icon.h"
#include "framework/sys_colors.h"

namespace framework {

namespace {

// One edge of a frame: the top and left lines in one colour, the bottom and right in another,
// the corners where they meet belonging to the bottom and right.
void Edge(CDC& dc, const CRect& r, COLORREF topLeft, COLORREF bottomRight) {
  // For a 4x4 rect, the top-left colour covers 3 top and 2 left pixels, and the other colour
  // covers 4 bottom and 3 right pixels, including the top-right and bottom-left corners.
  if (r.IsRectEmpty()) return;
  for (int x = r.left; x < r.right - 1; ++x) dc.SetPixel(x, r.top, topLeft);
  for (int y = r.top + 1; y < r.bottom - 1; ++y) dc.SetPixel(r.left, y, topLeft);
  for (int x = r.left; x < r.right; ++x) dc.SetPixel(x, r.bottom - 1, bottomRight);
  for (int y = r.top; y < r.bottom - 1; ++y) dc.SetPixel(r.right - 1, y, bottomRight);
}

// The text without its "&" marks ("&&" stays one "&") and the index of the marked character.
std::string StripPrefix(const std::string& text, int& marked) {
  std::string plain;
  marked = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    // A trailing "&" has no following character, so it stays as it is. Only the first marked
    // character counts: "&Save" gives "Save" and 0, while "A&&B" gives "A&B" and -1.
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != '&' && marked < 0) marked = static_cast<int>(plain.size());
    }
    plain += text[i];
  }
  return plain;
}

}  // namespace

bool CDC::DrawFrameControl(const CRect& rect, unsigned type, unsigned state) {
  // Any other type or state, or a context without an image, draws nothing and returns false.
  if (type != DFC_BUTTON || !(state & DFCS_BUTTONPUSH) || !Target()) return false;
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_3DDKSHADOW);
  const COLORREF soft = GetSysColor(COLOR_3DLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
  const CRect inner{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
  // The face is the rect inset by two pixels, the width of both edges, and the edges are drawn
  // over its border.
  FillSolidRect(CRect{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2}, GetSysColor(COLOR_BTNFACE));
  // Pushed swaps the colours of both edges, so the dark lines lie top-left and the frame looks
  // sunken.
  if (state & DFCS_PUSHED) {
    Edge(*this, rect, dark, light);
    Edge(*this, inner, shadow, soft);
  } else {
    Edge(*this, rect, light, dark);
    Edge(*this, inner, soft, shadow);
  }
  return true;
}

void CDC::DrawFocusRect(const CRect& rect) {
  QImage* image = Target();
  if (!image || rect.IsRectEmpty()) return;
  const CRect area = DrawableRect();
  auto invert = [&](int x, int y) {
    // Only pixels with even x + y flip, and XOR with the colour bits undoes itself, so a second
    // call restores the image. Alpha is forced opaque.
    if (((x + y) & 1) != 0 || !area.PtInRect({x, y})) return;
    QRgb* row = reinterpret_cast<QRgb*>(image->scanLine(y));
    row[x] = (row[x] ^ 0x00FFFFFF) | 0xFF000000;
  };
  for (int x = rect.left; x < rect.right; ++x) {
    invert(x, rect.top);
    // When the rect is one pixel tall, the bottom row is the top row and a second inversion would
    // cancel the first; the columns below are guarded the same way.
    if (rect.bottom - 1 > rect.top) invert(x, rect.bottom - 1);
  }
  for (int y = rect.top + 1; y < rect.bottom - 1; ++y) {
    invert(rect.left, y);
    if (rect.right - 1 > rect.left) invert(rect.right - 1, y);
  }
  Drew(DrawableWithin(rect));
}

bool CDC::DrawState(CPoint point, CSize, const std::string& text, unsigned flags, bool prefixText, int length, CBrush*) {
  std::string shown = length > 0 ? text.substr(0, static_cast<size_t>(length)) : text;
  int marked = -1;
  // Marks are stripped whenever prefixText is true, its default, even without DST_PREFIXTEXT.
  if (prefixText || (flags & DST_PREFIXTEXT)) shown = StripPrefix(shown, marked);
  const COLORREF textColor = GetTextColor();
  const int mode = SetBkMode(TRANSPARENT);
  auto draw = [&](int x, int y, COLORREF color) {
    SetTextColor(color);
    TextOut(x, y, shown);
    if (marked >= 0) {
      // The mnemonic's underline, one pixel below the baseline.
      TEXTMETRIC metrics;
      GetTextMetrics(metrics);
      const int from = x + GetTextExtent(shown.substr(0, static_cast<size_t>(marked))).cx;
      // The underline spans the marked character: from the width of the text before it to the
      // width through it.
      const int to = x + GetTextExtent(shown.substr(0, static_cast<size_t>(marked) + 1)).cx;
      for (int px = from; px < to; ++px) SetPixel(px, y + metrics.tmAscent + 1, color);
    }
  };
  // The highlight copy drawn one pixel down and right shows only where the shadow copy, drawn over
  // it at point, does not cover it.
  if (flags & DSS_DISABLED) {
    draw(point.x + 1, point.y + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    draw(point.x, point.y, GetSysColor(COLOR_BTNSHADOW));
  } else {
    draw(point.x, point.y, textColor);
  }
  SetTextColor(textColor);
  SetBkMode(mode);
  return true;
}

namespace {

// The opaque pixels of source (alpha at least half) at point, at most size: as they are, or
// embossed as disabled.
void DrawStatePixels(CDC& dc, CPoint point, CSize size, const QImage& source, unsigned flags) {
  // A size of zero or less means the whole image in that direction; larger sizes are clamped to
  // the image.
  const int width = size.cx > 0 ? std::min(size.cx, source.width()) : source.width();
  const int height = size.cy > 0 ? std::min(size.cy, source.height()) : source.height();
  const QImage pixels = source.convertToFormat(QImage::Format_ARGB32);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  auto opaque = [&](int x, int y) { return qAlpha(pixels.pixel(x, y)) >= 128; };
  auto dark = [&](int x, int y) {
    const QRgb p = pixels.pixel(x, y);
    // Transparent pixels, pixels exactly the face colour, and light pixels (grey 192 or more) are
    // left out of the embossed image.
    return opaque(x, y) && RGB(qRed(p), qGreen(p), qBlue(p)) != face && qGray(p) < 192;
  };
  if (!(flags & DSS_DISABLED)) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (opaque(x, y)) {
          const QRgb p = pixels.pixel(x, y);
          dc.SetPixel(point.x + x, point.y + y, RGB(qRed(p), qGreen(p), qBlue(p)));
        }
  } else {
    // Embossed: the dark pixels' highlights one pixel down and right first, then the pixels
    // themselves in shadow over them.
    for (int pass = 0; pass < 2; ++pass)
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          if (dark(x, y))
            pass == 0 ? dc.SetPixel(point.x + x + 1, point.y + y + 1, GetSysColor(COLOR_BTNHIGHLIGHT))
                      : dc.SetPixel(point.x + x, point.y + y, GetSysColor(COLOR_BTNSHADOW));
  }
}

}  // namespace

bool CDC::DrawState(CPoint point, CSize size, CBitmap* bitmap, unsigned flags, CBrush*) {
  if (!bitmap || !Target()) return false;
  DrawStatePixels(*this, point, size, bitmap->Image().convertToFormat(QImage::Format_ARGB32), flags);
  return true;
}

bool DrawState(CDC& dc, CPoint point, CSize size, const CIcon* icon, unsigned flags) {
  if (!icon || !dc.Target()) return false;
  DrawStatePixels(dc, point, size, icon->Image(), flags);
  return true;
}

}  // namespace framework
