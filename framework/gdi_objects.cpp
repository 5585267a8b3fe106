#include "framework/gdi_objects.h"

#include <QFontMetrics>
#include <algorithm>
#include <cstring>

#include "framework/resource/resource_module.h"

namespace framework {

namespace {

constexpr int kPixelsPerInch = 96;
constexpr int kDefaultCellHeight = 16;
constexpr int kLargestFontPixels = 2048;

uint32_t Read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

}  // namespace

const char* DefaultFaceName() { return "Liberation Sans"; }

bool CPen::CreatePen(int style, int width, COLORREF color) {
  m_style = style;
  m_width = width < 1 ? 1 : width;
  m_color = color;
  return true;
}

bool CBrush::CreateSolidBrush(COLORREF color) {
  m_color = color;
  m_null = false;
  return true;
}

CBrush CBrush::Null() {
  CBrush brush;
  brush.m_null = true;
  return brush;
}

bool CFont::CreateFontIndirect(const LOGFONT& logFont) {
  m_logFont = logFont;
  QFont font(QString::fromStdString(logFont.lfFaceName.empty() ? DefaultFaceName() : logFont.lfFaceName));
  font.setWeight(static_cast<QFont::Weight>(std::clamp(logFont.lfWeight / 10 * 10, 100, 900)));
  font.setItalic(logFont.lfItalic);
  font.setUnderline(logFont.lfUnderline);
  font.setStrikeOut(logFont.lfStrikeOut);
  // Drawn without smoothing, so that text is the same pixels on every display.
  font.setStyleStrategy(QFont::NoAntialias);
  int height = logFont.lfHeight == 0 ? kDefaultCellHeight : logFont.lfHeight;
  if (height > 0) {
    // A positive height is the cell: the largest character size whose cell fits it.
    height = std::min(height, kLargestFontPixels);
    int pixels = height;
    for (; pixels > 1; --pixels) {
      font.setPixelSize(pixels);
      if (QFontMetrics(font).height() <= height) break;
    }
    font.setPixelSize(std::max(pixels, 1));
    QFontMetrics metrics(font);
    m_cellHeight = height;
    // The spare pixels of the cell go above the characters, as internal leading.
    m_ascent = metrics.ascent() + (height - metrics.height());
    m_internalLeading = height - pixels;
  } else {
    int pixels = std::min(-height, kLargestFontPixels);
    font.setPixelSize(pixels);
    QFontMetrics metrics(font);
    m_cellHeight = metrics.height();
    m_ascent = metrics.ascent();
    m_internalLeading = std::max(m_cellHeight - pixels, 0);
  }
  m_font = font;
  return true;
}

bool CFont::CreateFont(int height, int width, int, int, int weight, bool italic, bool underline, bool strikeOut, int, int,
                       int, int, int, const std::string& faceName) {
  LOGFONT logFont;
  logFont.lfHeight = height;
  logFont.lfWidth = width;
  logFont.lfWeight = weight == 0 ? FW_NORMAL : weight;
  logFont.lfItalic = italic;
  logFont.lfUnderline = underline;
  logFont.lfStrikeOut = strikeOut;
  logFont.lfFaceName = faceName;
  return CreateFontIndirect(logFont);
}

bool CFont::CreatePointFont(int pointSizeTenths, const std::string& faceName) {
  LOGFONT logFont;
  logFont.lfHeight = -MulDiv(pointSizeTenths, kPixelsPerInch, 720);
  logFont.lfFaceName = faceName;
  return CreateFontIndirect(logFont);
}

bool CBitmap::CreateBitmap(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  m_image = QImage(width, height, QImage::Format_RGB32);
  if (m_image.isNull()) return false;
  m_image.fill(Qt::black);
  return true;
}

bool CBitmap::CreateCompatibleBitmap(CDC*, int width, int height) { return CreateBitmap(width, height); }

bool CBitmap::LoadBitmap(uint32_t resourceId) {
  auto module = AppResourceModule();
  const std::vector<uint8_t>* dib = module ? module->FindBitmap(resourceId) : nullptr;
  return dib && FromDib(dib->data(), dib->size());
}

bool CBitmap::FromDib(const uint8_t* dib, size_t size) {
  if (size < 40) return false;
  uint32_t headerSize = Read32(dib);
  int32_t width = static_cast<int32_t>(Read32(dib + 4));
  int32_t height = static_cast<int32_t>(Read32(dib + 8));
  uint32_t bitCount = dib[14] | (dib[15] << 8);
  uint32_t compression = Read32(dib + 16);
  uint32_t colorsUsed = Read32(dib + 32);
  if (headerSize < 40 || headerSize > size || width <= 0 || height == 0 || height == INT32_MIN || compression != 0) return false;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) return false;
  uint64_t colors = bitCount <= 8 ? (colorsUsed ? colorsUsed : (1u << bitCount)) : 0;
  uint64_t rows = height < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(height)) : static_cast<uint64_t>(height);
  uint64_t stride = ((static_cast<uint64_t>(width) * bitCount + 31) / 32) * 4;
  uint64_t pixels = headerSize + colors * 4;
  if (colors > 256 || pixels > size || stride * rows > size - pixels) return false;
  const uint8_t* table = dib + headerSize;
  const uint8_t* bits = dib + pixels;
  QImage image(width, static_cast<int>(rows), QImage::Format_RGB32);
  for (uint64_t row = 0; row < rows; ++row) {
    // Bottom-up unless the height is negative.
    const uint8_t* line = bits + stride * (height > 0 ? rows - 1 - row : row);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(row)));
    for (int x = 0; x < width; ++x) {
      if (bitCount <= 8) {
        uint32_t bitPos = static_cast<uint32_t>(x) * bitCount;
        uint32_t index = (line[bitPos / 8] >> (8 - bitCount - bitPos % 8)) & ((1u << bitCount) - 1);
        if (index >= colors) index = 0;
        const uint8_t* c = table + index * 4;
        out[x] = qRgb(c[2], c[1], c[0]);
      } else {
        const uint8_t* c = line + static_cast<size_t>(x) * (bitCount / 8);
        out[x] = qRgb(c[2], c[1], c[0]);
      }
    }
  }
  m_image = std::move(image);
  return true;
}

}  // namespace framework
