#pragma once
// Pens, brushes, fonts and bitmaps that device contexts select.
#include <QFont>
#include <QImage>
#include <string>

#include "framework/gdi_types.h"

namespace framework {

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

class CFont : public CGdiObject {
 public:
  bool CreateFontIndirect(const LOGFONT& logFont);
  bool CreateFont(int height, int width, int escapement, int orientation, int weight, bool italic, bool underline,
                  bool strikeOut, int charSet, int outPrecision, int clipPrecision, int quality, int pitchAndFamily,
                  const std::string& faceName);
  // pointSizeTenths: tenths of a point at 96 pixels per inch.
  bool CreatePointFont(int pointSizeTenths, const std::string& faceName);

  const QFont& QtFont() const { return m_font; }
  // The cell: height (ascent + descent) and the ascent within it, in pixels.
  int CellHeight() const { return m_cellHeight; }
  int Ascent() const { return m_ascent; }
  int InternalLeading() const { return m_internalLeading; }
  const LOGFONT& GetLogFont() const { return m_logFont; }

 private:
  QFont m_font;
  LOGFONT m_logFont;
  int m_cellHeight = 0;
  int m_ascent = 0;
  int m_internalLeading = 0;
};

class CBitmap : public CGdiObject {
 public:
  // A bitmap of the given size, black, in the colour format of windows.
  bool CreateCompatibleBitmap(class CDC* dc, int width, int height);
  bool CreateBitmap(int width, int height);
  // The bitmap resource of that id (kept as a DIB) from the program's resources.
  bool LoadBitmap(uint32_t resourceId);
  // Reads a DIB (header, colour table, pixels); false for one this program cannot draw.
  bool FromDib(const uint8_t* dib, size_t size);
  CSize GetSize() const { return {m_image.width(), m_image.height()}; }
  QImage& Image() { return m_image; }

 private:
  QImage m_image;
};

// The default GUI font of dialogs and controls (a sans face, 8 points).
const char* DefaultFaceName();

}  // namespace framework
