// BitBlt and StretchBlt: raster operations on the 24 colour bits, colour/monochrome conversion
// by the contexts' colours, clipping to the target's clip and to both images.
#include <QImage>
#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/dc.h"
#include "framework/image_rows.h"
#include "framework/pixel_rows.h"

namespace framework {

namespace {

// Codes other than these five fail, so BitBlt and StretchBlt return false for them without
// drawing.
bool RopOf(uint32_t code, Rop& rop) {
  switch (code) {
    case SRCCOPY: rop = Rop::Copy; return true;
    case SRCAND: rop = Rop::And; return true;
    case SRCINVERT: rop = Rop::Invert; return true;
    case SRCPAINT: rop = Rop::Paint; return true;
    case NOTSRCCOPY: rop = Rop::NotCopy; return true;
    default: return false;
  }
}

constexpr QRgb kColorBits = 0x00FFFFFF;

QRgb ToRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & kColorBits; }

// How source pixels become the values the operation combines with the target.
struct Conversion {
  enum Kind { None, ColorToMono, MonoToColor } kind = None;
  QRgb sourceBackground = 0;  // colour to mono: this colour is 1 (white)
  QRgb zero = 0, one = 0;     // mono to colour: what 0 (black) and 1 (white) become

  // Alpha is cleared first, so a pixel matches sourceBackground whatever its alpha, and a
  // monochrome pixel counts as 1 when any colour bit is set.
  QRgb operator()(QRgb s) const {
    s &= kColorBits;
    if (kind == ColorToMono) return s == sourceBackground ? kColorBits : 0;
    if (kind == MonoToColor) return s ? one : zero;
    return s;
  }
};

// When the rectangles don't meet, the result is inverted on one axis; callers here test
// IsRectEmpty before using it.
CRect Intersect(const CRect& a, const CRect& b) {
  return CRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

}  // namespace

namespace {

// Colour to monochrome uses the source context's background colour, and monochrome to colour uses
// the target context's text and background colours. Two images of the same kind convert nothing.
Conversion ConversionFor(const CDC& target, const CDC& source) {
  Conversion c;
  bool targetMono = target.TargetIsMonochrome(), sourceMono = source.TargetIsMonochrome();
  if (targetMono && !sourceMono) {
    c.kind = Conversion::ColorToMono;
    c.sourceBackground = ToRgb(source.GetBkColor());
  } else if (sourceMono && !targetMono) {
    c.kind = Conversion::MonoToColor;
    c.zero = ToRgb(target.GetTextColor());
    c.one = ToRgb(target.GetBkColor());
  }
  return c;
}

}  // namespace

bool CDC::BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, uint32_t code) {
  Rop rop;
  if (!RopOf(code, rop) || !source || !source->m_target || !m_target) return false;
  // An empty request still succeeds, and Drew is not called.
  if (width <= 0 || height <= 0) return true;
  const QImage& from = *source->m_target;
  // The target rectangle, narrowed to where the source rectangle lies on its image.
  CRect area = Intersect(CRect{x, y, x + width, y + height}, DrawableRect());
  // Where the whole source image lands on the target: with x=10, sourceX=4 and a 20-pixel-wide
  // source it covers target columns 6 to 26, so any target column past 26 stays unchanged.
  CRect sourceInTarget{x - sourceX, y - sourceY, x - sourceX + from.width(), y - sourceY + from.height()};
  area = Intersect(area, sourceInTarget);
  if (area.IsRectEmpty()) return true;
  Conversion convert = ConversionFor(*this, *source);
  int dx = sourceX - x, dy = sourceY - y, count = area.Width();
  // A blit of an image onto itself goes through a row buffer, and bottom-up when the source
  // lies above, so that no row is read after it was written.
  bool sameImage = source->m_target == m_target;
  std::vector<QRgb> row(sameImage || convert.kind != Conversion::None ? static_cast<size_t>(count) : 0);
  // With dy < 0 each target row reads the source row above it, which a top-down pass would already
  // have overwritten; overlap within one row is handled by the buffer.
  bool backwards = sameImage && dy < 0;
  // A plain copy between images whose pixels are all opaque (RGB32 keeps alpha at 0xFF) is the
  // bytes themselves.
  const bool plainCopy = rop == Rop::Copy && convert.kind == Conversion::None && !sameImage &&
                         from.format() == QImage::Format_RGB32 && m_target->format() == QImage::Format_RGB32;
  const ImageRows targetRows(*m_target);
  const ConstImageRows sourceRows(from);
  for (int i = 0; i < area.Height(); ++i) {
    int ty = backwards ? area.bottom - 1 - i : area.top + i;
    const QRgb* in = sourceRows[ty + dy] + area.left + dx;
    // Raw 32-bit rows, alpha included; plainCopy excludes overlap, conversion and every rop but
    // copy.
    if (plainCopy) {
      std::memcpy(targetRows[ty] + area.left, in, static_cast<size_t>(count) * sizeof(QRgb));
      continue;
    }
    const QRgb* values = in;
    if (convert.kind != Conversion::None) {
      for (int k = 0; k < count; ++k) row[static_cast<size_t>(k)] = convert(in[k]);
      values = row.data();
    } else if (sameImage) {
      std::copy(in, in + count, row.begin());
      values = row.data();
    }
    CombineRow(rop, targetRows[ty] + area.left, values, count);
  }
  // Only the clipped rectangle is reported, not the requested one.
  Drew(area);
  return true;
}

bool CDC::MaskedBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, CDC* mask, int maskX,
                    int maskY) {
  if (!source || !source->m_target || !mask || !mask->m_target || !m_target) return false;
  if (width <= 0 || height <= 0) return true;
  const QImage &from = *source->m_target, &masks = *mask->m_target;
  CRect area = Intersect(CRect{x, y, x + width, y + height}, DrawableRect());
  area = Intersect(area, CRect{x - sourceX, y - sourceY, x - sourceX + from.width(), y - sourceY + from.height()});
  // The mask's placement narrows the area as the source's does, so a pixel changes only where both
  // cover it.
  area = Intersect(area, CRect{x - maskX, y - maskY, x - maskX + masks.width(), y - maskY + masks.height()});
  if (area.IsRectEmpty()) return true;
  Conversion convertSource = ConversionFor(*this, *source), convertMask = ConversionFor(*this, *mask);
  int count = area.Width();
  // Converted or self-overlapping rows go through buffers; the usual colour case reads in place.
  bool sourceCopy = convertSource.kind != Conversion::None || source->m_target == m_target;
  // A mask that needs conversion, or that is the target image itself, is copied out before MaskRow
  // writes the target row.
  bool maskCopy = convertMask.kind != Conversion::None || mask->m_target == m_target;
  std::vector<QRgb> sourceRow(sourceCopy ? static_cast<size_t>(count) : 0), maskRow(maskCopy ? static_cast<size_t>(count) : 0);
  const ImageRows targetRows(*m_target);
  const ConstImageRows sourceRows(from), maskRows(masks);
  for (int ty = area.top; ty < area.bottom; ++ty) {
    const QRgb* in = sourceRows[ty + sourceY - y] + area.left + sourceX - x;
    const QRgb* m = maskRows[ty + maskY - y] + area.left + maskX - x;
    if (sourceCopy) {
      for (int k = 0; k < count; ++k) sourceRow[static_cast<size_t>(k)] = convertSource(in[k]);
      in = sourceRow.data();
    }
    if (maskCopy) {
      for (int k = 0; k < count; ++k) maskRow[static_cast<size_t>(k)] = convertMask(m[k]);
      m = maskRow.data();
    }
    MaskRow(targetRows[ty] + area.left, in, m, count);
  }
  Drew(area);
  return true;
}

bool CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, int sourceWidth,
                     int sourceHeight, uint32_t code) {
  Rop rop;
  if (!RopOf(code, rop) || !source || !source->m_target || !m_target) return false;
  if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return true;
  // Equal sizes need no scaling, so the stretch mode has no effect and BitBlt's handling applies.
  if (width == sourceWidth && height == sourceHeight) return BitBlt(x, y, width, height, source, sourceX, sourceY, code);
  const QImage& from = *source->m_target;
  CRect area = Intersect(CRect{x, y, x + width, y + height}, DrawableRect());
  if (area.IsRectEmpty()) return true;
  CRect sourceBounds{0, 0, from.width(), from.height()};
  Conversion convert = ConversionFor(*this, *source);
  bool average = m_stretchMode == HALFTONE;
  // The source span [first, last) a target column or row covers, at least one pixel wide.
  auto span = [](int index, int target, int sourceStart, int sourceLength, int& first, int& last) {
    first = sourceStart + static_cast<int>(static_cast<int64_t>(index) * sourceLength / target);
    last = sourceStart + static_cast<int>(static_cast<int64_t>(index + 1) * sourceLength / target);
    if (last <= first) last = first + 1;
  };
  // When the source is the target itself, all reads come from a copy taken before any write.
  QImage result = source->m_target == m_target ? m_target->copy() : QImage();
  const QImage& read = result.isNull() ? from : result;
  for (int ty = area.top; ty < area.bottom; ++ty) {
    int y0, y1;
    span(ty - y, height, sourceY, sourceHeight, y0, y1);
    // Outside HALFTONE only the first pixel of the span is used, which is the nearest-pixel
    // sampling of COLORONCOLOR and the two older modes.
    if (!average) y1 = y0 + 1;
    y0 = std::max(y0, sourceBounds.top), y1 = std::min(y1, sourceBounds.bottom);
    auto* out = reinterpret_cast<QRgb*>(m_target->scanLine(ty));
    for (int tx = area.left; tx < area.right; ++tx) {
      int x0, x1;
      span(tx - x, width, sourceX, sourceWidth, x0, x1);
      if (!average) x1 = x0 + 1;
      x0 = std::max(x0, sourceBounds.left), x1 = std::min(x1, sourceBounds.right);
      // Clamping to the source image can leave a span empty, for example with a negative sourceX;
      // this check also keeps n above zero in the average below.
      if (x0 >= x1 || y0 >= y1) continue;  // the source lies off its image: nothing changes here
      uint32_t r = 0, g = 0, b = 0, n = 0;
      for (int sy = y0; sy < y1; ++sy) {
        const auto* in = reinterpret_cast<const QRgb*>(read.constScanLine(sy));
        for (int sx = x0; sx < x1; ++sx) {
          QRgb p = convert(in[sx]);
          r += qRed(p), g += qGreen(p), b += qBlue(p), ++n;
        }
      }
      // Rounded mean per channel: reds of 100, 101 and 101 sum to 302, and (302 + 1) / 3 gives
      // 101.
      QRgb value = qRgb((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n) & kColorBits;
      // A monochrome target gets white when the channel sum reaches 384 (a mean of 128); for
      // example, (200, 100, 90) sums to 390 and becomes white.
      if (TargetIsMonochrome()) value = qRed(value) + qGreen(value) + qBlue(value) >= 3 * 128 ? kColorBits : 0;
      out[tx] = CombinePixel(rop, out[tx], value);
    }
  }
  Drew(area);
  return true;
}

}  // namespace framework
