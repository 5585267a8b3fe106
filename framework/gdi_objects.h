#pragma once
// Pens, brushes, fonts and bitmaps that device contexts select.
#include <QFont>
#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "framework/gdi_types.h"
#include "platform/window_types.h"

namespace framework {

using platform::UINT;

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_NULL = 5;

inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;

class CGdiObject {
 public:
  virtual ~CGdiObject() = default;
};

class CPen : public CGdiObject {
 public:
  CPen() = default;
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  bool CreatePen(int style, int width, COLORREF color);
  int m_style = PS_SOLID;
  int m_width = 1;
  COLORREF m_color = RGB(0, 0, 0);
};

class CBrush : public CGdiObject {
 public:
  CBrush() = default;
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  bool CreateSolidBrush(COLORREF color);
  // The brush that paints nothing.
  static CBrush Null();
  COLORREF m_color = RGB(255, 255, 255);
  bool m_null = false;
};

struct LOGFONT {
  int lfHeight = 0;  // > 0: cell height; < 0: character height; 0: the default
  int lfWidth = 0;
  int lfWeight = FW_NORMAL;
  bool lfItalic = false;
  bool lfUnderline = false;
  bool lfStrikeOut = false;
  std::string lfFaceName;
};

class FontTextCache;

// How text drawn on device contexts is smoothed: in grey, never in sub-pixel colours, so that its
// pixels do not depend on the display and blend the same over any colour.
inline constexpr QFont::StyleStrategy kContextTextStrategy =
    static_cast<QFont::StyleStrategy>(QFont::PreferAntialias | QFont::NoSubpixelAntialias);

// The character height (a negative LOGFONT height) of a font of that many tenths of a point on
// this screen: it grows with the screen's dots per inch.
int PointTenthsCharacterHeight(int pointSizeTenths);

class CFont : public CGdiObject {
 public:
  bool CreateFontIndirect(const LOGFONT& logFont);
  bool CreateFont(int height, int width, int escapement, int orientation, int weight, bool italic, bool underline,
                  bool strikeOut, int charSet, int outPrecision, int clipPrecision, int quality, int pitchAndFamily,
                  const std::string& faceName);
  // pointSizeTenths: tenths of a point at 96 pixels per inch.
  bool CreatePointFont(int pointSizeTenths, const std::string& faceName);

  const QFont& QtFont() const { return m_font; }
  // The font for a control Qt draws (an edit, a button, a tab): the same face and size, smoothed.
  QFont QtControlFont() const;
  // The cell: height (ascent + descent) and the ascent within it, in pixels.
  int CellHeight() const { return m_cellHeight; }
  int Ascent() const { return m_ascent; }
  int InternalLeading() const { return m_internalLeading; }
  const LOGFONT& GetLogFont() const { return m_logFont; }
  // What this font has measured and drawn (see FontTextCache); made anew whenever the font is
  // created, null before.
  FontTextCache* Texts() const { return m_texts.get(); }

 private:
  QFont m_font;
  LOGFONT m_logFont;
  std::shared_ptr<FontTextCache> m_texts;
  int m_cellHeight = 0;
  int m_ascent = 0;
  int m_internalLeading = 0;
};

struct BITMAP {
  int bmType = 0;
  int bmWidth = 0;
  int bmHeight = 0;
  int bmWidthBytes = 0;
  uint16_t bmPlanes = 1;
  uint16_t bmBitsPixel = 0;
};

// A device bitmap: colour (24 bits in the format of windows) or monochrome. A monochrome bitmap
// holds only black (0) and white (1) pixels; blits between the two kinds convert by the colours
// of the contexts involved (see CDC::BitBlt).
class CBitmap : public CGdiObject {
 public:
  // A bitmap of the given size, black, in the format of dc's bitmap (monochrome when dc holds a
  // monochrome bitmap, as GDI does; colour for every other context).
  bool CreateCompatibleBitmap(class CDC* dc, int width, int height);
  bool CreateBitmap(int width, int height);
  // planes 1 and bitCount 1 make a monochrome bitmap whose rows of bits (padded to 16 bits) come
  // from bits when given, else black; any other depth makes a colour bitmap (bits ignored).
  bool CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
  bool IsMonochrome() const { return m_monochrome; }
  bool IsNull() const { return m_image.isNull(); }
  void DeleteObject() { m_image = QImage(), m_monochrome = false; }
  int GetBitmap(BITMAP* info) const;
  // Copies up to count bytes of the pixels, top row first: 4 bytes a pixel (blue, green, red, 0)
  // for colour bitmaps, rows of bits padded to 16 bits for monochrome ones. The bytes copied.
  uint32_t GetBitmapBits(uint32_t count, void* bits) const;
  // The bitmap resource of that id (kept as a DIB) from the program's resources.
  bool LoadBitmap(uint32_t resourceId);
  // Reads a DIB (header, colour table, pixels); false for one this program cannot draw.
  bool FromDib(const uint8_t* dib, size_t size);
  CSize GetSize() const { return {m_image.width(), m_image.height()}; }
  QImage& Image() { return m_image; }
  const QImage& Image() const { return m_image; }

 private:
  QImage m_image;
  bool m_monochrome = false;
};

struct PALETTEENTRY {
  uint8_t peRed = 0;
  uint8_t peGreen = 0;
  uint8_t peBlue = 0;
  uint8_t peFlags = 0;
};
inline constexpr uint8_t PC_NOCOLLAPSE = 0x04;

// A logical palette of palNumEntries entries; callers allocate room for all of them.
struct LOGPALETTE {
  uint16_t palVersion = 0x300;
  uint16_t palNumEntries = 0;
  PALETTEENTRY palPalEntry[1];
};

// Palettes are kept but never change what is drawn: every context draws in 24-bit colour and
// none reports RC_PALETTE, so selecting and realising a palette is inert.
class CPalette : public CGdiObject {
 public:
  bool CreatePalette(const LOGPALETTE* logPalette);
  // The stock default palette (the 20 static colours).
  static CPalette* DefaultPalette();
  int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
  UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const;
  bool IsNull() const { return m_entries.empty(); }
  void DeleteObject() { m_entries.clear(); }

 private:
  std::vector<PALETTEENTRY> m_entries;
};

// A rectangular region, the only kind the clip code needs.
class CRgn : public CGdiObject {
 public:
  bool CreateRectRgn(int left, int top, int right, int bottom);
  bool CreateRectRgnIndirect(const CRect& rect) { return CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom); }
  int GetRgnBox(CRect* rect) const;
  const CRect& Box() const { return m_box; }

 private:
  CRect m_box;
};

// The default GUI font of dialogs and controls (a sans face, 8 points).
const char* DefaultFaceName();

}  // namespace framework
