#include "framework/gdi_objects.h"

#include <QFontMetrics>
#include <algorithm>
#include <cstring>

#include "framework/dc.h"
#include "framework/dib.h"
#include "framework/font_text_cache.h"
#include "framework/image_memory.h"
#include "framework/qt_text.h"
#include "framework/resource/resource_module.h"
#include "framework/screen_depth.h"
#include "platform/ascii_case.h"

namespace framework {

namespace {

constexpr int kDefaultCellHeight = 16;

// Faces of the design's platform that the desktop does not have, drawn in the framework's own
// face. The first two were bitmap fonts there, which come in no size below 8 points: a smaller
// request got 8 points, so a smaller one here gets that size too, readable at the screen's
// resolution.
struct FaceSubstitute {
  const char* face;
  bool bitmapSizes;
};
constexpr FaceSubstitute kSubstitutes[] = {{"MS Sans Serif", true}, {"Helv", true}, {"MS Shell Dlg", false},
                                           {"MS Shell Dlg 2", false}, {"Microsoft Sans Serif", false}, {"Tahoma", false}};
// The smallest bitmap size, in points; its cell (ascent and descent) was 13 pixels at 96 per inch.
constexpr int kSmallestBitmapPoints = 8;
constexpr int kSmallestBitmapCellAtDesign = 13;

const FaceSubstitute* SubstituteOf(const std::string& face) {
  for (const FaceSubstitute& substitute : kSubstitutes)
    if (platform::EqualsIgnoringAsciiCase(face, substitute.face)) return &substitute;
  return nullptr;
}
constexpr int kLargestFontPixels = 2048;

// Larger bitmaps are refused before any allocation.
constexpr int kLargestBitmapSide = 16384;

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
  const FaceSubstitute* substitute = SubstituteOf(logFont.lfFaceName);
  QFont font(ToQString(logFont.lfFaceName.empty() || substitute ? DefaultFaceName() : logFont.lfFaceName));
  font.setWeight(static_cast<QFont::Weight>(std::clamp(logFont.lfWeight / 10 * 10, 100, 900)));
  font.setItalic(logFont.lfItalic);
  font.setUnderline(logFont.lfUnderline);
  font.setStrikeOut(logFont.lfStrikeOut);
  // Drawn on contexts smoothed in grey, so that a text is the same pixels on every display and a
  // font can keep them (font_text_cache.h); with the face's own advances, as hinting that snaps
  // each letter to whole pixels runs words together and splits them at small sizes. Controls
  // that Qt draws are given the font as the desktop smooths it (QtControlFont).
  font.setStyleStrategy(kContextTextStrategy);
  font.setHintingPreference(QFont::PreferVerticalHinting);
  int height = logFont.lfHeight == 0 ? kDefaultCellHeight : logFont.lfHeight;
  if (substitute && substitute->bitmapSizes) {
    const int pixelsPerInch = ScreenPixelsPerInch();
    if (height > 0) height = std::max(height, MulDiv(kSmallestBitmapCellAtDesign, pixelsPerInch, kDesignPixelsPerInch));
    else height = std::min(height, -MulDiv(kSmallestBitmapPoints, pixelsPerInch, 72));
  }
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
  m_texts = std::make_shared<FontTextCache>(m_font, m_ascent, m_cellHeight);
  return true;
}

QFont CFont::QtControlFont() const {
  QFont smoothed = m_font;
  smoothed.setStyleStrategy(QFont::PreferAntialias);
  return smoothed;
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

int PointTenthsCharacterHeight(int pointSizeTenths) { return -MulDiv(pointSizeTenths, ScreenPixelsPerInch(), 720); }

bool CFont::CreatePointFont(int pointSizeTenths, const std::string& faceName) {
  LOGFONT logFont;
  logFont.lfHeight = PointTenthsCharacterHeight(pointSizeTenths);
  logFont.lfFaceName = faceName;
  return CreateFontIndirect(logFont);
}

bool CBitmap::CreateBitmap(int width, int height) { return CreateBitmap(width, height, 1, 32, nullptr); }

bool CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
  if (width <= 0 || height <= 0 || width > kLargestBitmapSide || height > kLargestBitmapSide) return false;
  QImage image = MakeOffscreenImage(width, height);
  if (image.isNull()) return false;
  image.fill(Qt::black);
  bool monochrome = planes == 1 && bitCount == 1;
  if (monochrome && bits) {
    // Rows of bits, most significant first, each padded to 16 bits.
    const auto* rows = static_cast<const uint8_t*>(bits);
    size_t stride = ((static_cast<size_t>(width) + 15) / 16) * 2;
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = rows + stride * static_cast<size_t>(y);
      auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < width; ++x) out[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
  }
  m_image = std::move(image);
  m_monochrome = monochrome;
  return true;
}

bool CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  // Our contexts are all compatible with the (colour) screen, except a memory context that
  // holds a monochrome bitmap its caller selected.
  bool monochrome = dc && dc->HoldsSelectedBitmap() && dc->GetCurrentBitmap()->IsMonochrome();
  return CreateBitmap(width, height, 1, monochrome ? 1 : 32, nullptr);
}

int CBitmap::GetBitmap(BITMAP* info) const {
  if (!info || m_image.isNull()) return 0;
  info->bmType = 0;
  info->bmWidth = m_image.width();
  info->bmHeight = m_image.height();
  info->bmPlanes = 1;
  info->bmBitsPixel = m_monochrome ? 1 : 32;
  info->bmWidthBytes = m_monochrome ? ((m_image.width() + 15) / 16) * 2 : m_image.width() * 4;
  return static_cast<int>(sizeof(BITMAP));
}

uint32_t CBitmap::GetBitmapBits(uint32_t count, void* bits) const {
  BITMAP info;
  if (!bits || !GetBitmap(&info)) return 0;
  std::vector<uint8_t> all(static_cast<size_t>(info.bmWidthBytes) * static_cast<size_t>(info.bmHeight), 0);
  for (int y = 0; y < info.bmHeight; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(m_image.constScanLine(y));
    uint8_t* out = all.data() + static_cast<size_t>(info.bmWidthBytes) * static_cast<size_t>(y);
    for (int x = 0; x < info.bmWidth; ++x) {
      if (m_monochrome) {
        if (row[x] & 0xFFFFFF) out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      } else {
        out[x * 4] = static_cast<uint8_t>(qBlue(row[x]));
        out[x * 4 + 1] = static_cast<uint8_t>(qGreen(row[x]));
        out[x * 4 + 2] = static_cast<uint8_t>(qRed(row[x]));
      }
    }
  }
  uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(all.size()));
  std::memcpy(bits, all.data(), n);
  return n;
}

bool CBitmap::LoadBitmap(uint32_t resourceId) {
  auto module = AppResourceModule();
  const std::vector<uint8_t>* dib = module ? module->FindBitmap(resourceId) : nullptr;
  return dib && FromDib(dib->data(), dib->size());
}

bool CBitmap::FromDib(const uint8_t* dib, size_t size) { return LoadPackedDib(*this, dib, size); }

bool CPalette::CreatePalette(const LOGPALETTE* logPalette) {
  if (!logPalette || logPalette->palNumEntries == 0) return false;
  const PALETTEENTRY* entries = logPalette->palPalEntry;
  m_entries.assign(entries, entries + logPalette->palNumEntries);
  return true;
}

CPalette* CPalette::DefaultPalette() {
  // The 20 static colours of the system palette.
  static CPalette palette = [] {
    static const uint8_t colours[20][3] = {
        {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
        {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    CPalette p;
    for (const auto& c : colours) p.m_entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
    return p;
  }();
  return &palette;
}

UINT CPalette::GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const {
  if (start >= m_entries.size()) return 0;
  UINT n = std::min<UINT>(count, static_cast<UINT>(m_entries.size()) - start);
  if (entries) std::copy_n(m_entries.begin() + start, n, entries);
  return n;
}

bool CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
  m_box = CRect{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  return true;
}

int CRgn::GetRgnBox(CRect* rect) const {
  if (rect) *rect = m_box;
  return m_box.IsRectEmpty() ? 1 : 2;
}

}  // namespace framework
