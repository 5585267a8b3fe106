#pragma once
// Device contexts. Every context draws into an image: a window's persistent image (client and
// paint contexts) or the bitmap selected into a memory context. What a context draws is in that
// image at once and can be read back; a window shows its image at its next paint.
#include <QImage>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "framework/gdi_objects.h"
#include "framework/gdi_types.h"

namespace framework {

class CWnd;

// Raster operations of BitBlt and StretchBlt: bitwise on the 24 colour bits.
inline constexpr uint32_t SRCCOPY = 0x00CC0020;
inline constexpr uint32_t SRCPAINT = 0x00EE0086;   // target | source
inline constexpr uint32_t SRCAND = 0x008800C6;     // target & source
inline constexpr uint32_t SRCINVERT = 0x00660046;  // target ^ source
inline constexpr uint32_t NOTSRCCOPY = 0x00330008; // ~source

// Stretch modes: COLORONCOLOR takes the nearest source pixel, HALFTONE the average of the
// source pixels a target pixel covers. The two older modes behave as COLORONCOLOR.
inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;

// Results of the clip calls.
inline constexpr int RGN_ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;

inline constexpr int MM_TEXT = 1;

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;
inline constexpr unsigned DT_BOTTOM = 0x8;
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_NOCLIP = 0x100;  // the text may run past rect
inline constexpr unsigned DT_CALCRECT = 0x400;
inline constexpr unsigned DT_NOPREFIX = 0x800;
inline constexpr unsigned DT_EDITCONTROL = 0x2000;
inline constexpr unsigned DT_PATH_ELLIPSIS = 0x4000;
inline constexpr unsigned DT_END_ELLIPSIS = 0x8000;

// GetDeviceCaps indices and the raster capabilities; RC_PALETTE is never reported.
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int NUMCOLORS = 24;
inline constexpr int RASTERCAPS = 38;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int SIZEPALETTE = 104;
inline constexpr int RC_BITBLT = 0x1;
inline constexpr int RC_PALETTE = 0x100;
inline constexpr int RC_DI_BITMAP = 0x80;
inline constexpr int RC_DIBTODEV = 0x200;
inline constexpr int RC_STRETCHBLT = 0x800;

struct TEXTMETRIC {
  int tmHeight = 0;
  int tmAscent = 0;
  int tmDescent = 0;
  int tmInternalLeading = 0;
  int tmExternalLeading = 0;
  int tmAveCharWidth = 0;
  int tmMaxCharWidth = 0;
};

// DrawFrameControl and DrawState.
inline constexpr unsigned DFC_BUTTON = 4;
inline constexpr unsigned DFCS_BUTTONPUSH = 0x0010;
inline constexpr unsigned DFCS_INACTIVE = 0x0100;
inline constexpr unsigned DFCS_PUSHED = 0x0200;
inline constexpr unsigned DST_TEXT = 0x0001;
inline constexpr unsigned DST_PREFIXTEXT = 0x0002;
inline constexpr unsigned DST_BITMAP = 0x0004;
inline constexpr unsigned DSS_NORMAL = 0x0000;
inline constexpr unsigned DSS_DISABLED = 0x0020;

class CDC {
 public:
  CDC();
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // A memory context that draws into the bitmap selected into it (a 1x1 monochrome one at
  // first, as GDI gives).
  bool CreateCompatibleDC(CDC* other);
  // The bitmap selected into a memory context; null for other contexts.
  CBitmap* GetCurrentBitmap() const { return m_bitmap; }
  // True when a caller selected a bitmap of its own into this memory context.
  bool HoldsSelectedBitmap() const { return m_bitmap && m_bitmap != &m_defaultBitmap; }

  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  CFont* SelectObject(CFont* font);
  CBitmap* SelectObject(CBitmap* bitmap);
  // Palettes are inert (see CPalette): selecting keeps the palette, realising maps nothing.
  CPalette* SelectPalette(CPalette* palette, bool forceBackground);
  UINT RealizePalette() { return 0; }

  COLORREF SetTextColor(COLORREF color);
  COLORREF GetTextColor() const { return m_textColor; }
  COLORREF SetBkColor(COLORREF color);
  COLORREF GetBkColor() const { return m_bkColor; }
  int SetBkMode(int mode);

  CPoint MoveTo(int x, int y);
  // A line from the current position to (x, y), the end point left out, with the pen.
  bool LineTo(int x, int y);
  void FillRect(const CRect& rect, CBrush* brush);
  void FillSolidRect(const CRect& rect, COLORREF color);
  // Outline with the pen, inside with the brush; right and bottom are outside.
  bool Rectangle(int left, int top, int right, int bottom);
  COLORREF SetPixel(int x, int y, COLORREF color);
  // CLR_INVALID outside the image.
  COLORREF GetPixel(int x, int y) const;
  // Combines the source rectangle with the target rectangle by rop. Only pixels inside the
  // target image, the clip rectangle and (translated) the source image change. Between colour
  // and monochrome bitmaps: a colour pixel equal to the source's background colour becomes 1
  // (white), every other 0; a monochrome 0 becomes this context's text colour, 1 its background
  // colour. False for an unknown rop or a context without an image.
  bool BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, uint32_t rop);
  // As BitBlt, the source rectangle scaled to the target's by the stretch mode. Target pixels
  // whose source lies outside the source image stay as they are.
  bool StretchBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, int sourceWidth,
                  int sourceHeight, uint32_t rop);
  // In one pass what BitBlt's SRCINVERT of source, SRCAND of mask and SRCINVERT of source again
  // give: the source where the mask is black, the target where it is white (bitwise in
  // between). Source and mask convert to this context's kind as BitBlt converts them; only
  // pixels with both a source and a mask pixel change.
  bool MaskedBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, CDC* mask, int maskX, int maskY);
  int SetStretchBltMode(int mode);
  int GetStretchBltMode() const { return m_stretchMode; }
  CPoint SetBrushOrg(int x, int y) { return std::exchange(m_brushOrigin, CPoint{x, y}); }

  // Clipping: one rectangle (regions are rectangular); none means the whole image.
  int IntersectClipRect(int left, int top, int right, int bottom);
  int IntersectClipRect(const CRect& rect) { return IntersectClipRect(rect.left, rect.top, rect.right, rect.bottom); }
  // The region's rectangle becomes the clip; null removes the clip.
  int SelectClipRgn(const CRgn* region);
  int GetClipBox(CRect* rect) const;
  bool RectVisible(const CRect& rect) const;
  bool PtVisible(int x, int y) const;

  // Only MM_TEXT: logical units are pixels.
  int SetMapMode(int mode) { return std::exchange(m_mapMode, mode); }
  int GetMapMode() const { return m_mapMode; }
  void DPtoLP(CSize*) const {}
  void DPtoLP(CPoint*, int = 1) const {}

  // Text with its cell's top-left corner at (x, y).
  bool TextOut(int x, int y, const std::string& text);
  // Text in rect as format says; the height of the text. With DT_CALCRECT it only measures:
  // rect's right and bottom become the extent of what drawing covers (the widest line, every
  // line). DT_WORDBREAK breaks lines between words, and inside a word
  // that is wider than the rectangle; "\n" always breaks unless DT_SINGLELINE.
  int DrawText(const std::string& text, CRect& rect, unsigned format);
  // Button faces and focus marks (dc_frame_controls.cpp). DrawFrameControl draws DFC_BUTTON
  // with DFCS_BUTTONPUSH: the face filled and its raised edge, sunken with DFCS_PUSHED.
  bool DrawFrameControl(const CRect& rect, unsigned type, unsigned state);
  // Inverts every other pixel of the rectangle's edge, so drawing it twice removes it.
  void DrawFocusRect(const CRect& rect);
  // Text at point (DST_TEXT, or DST_PREFIXTEXT: "&" underlines the next character), normal or
  // embossed as disabled (DSS_DISABLED); length 0: the whole text.
  bool DrawState(CPoint point, CSize size, const std::string& text, unsigned flags, bool prefixText = true, int length = 0,
                 CBrush* brush = nullptr);
  // A bitmap at point, normal or embossed as disabled (its non-face pixels in shadow colours).
  bool DrawState(CPoint point, CSize size, CBitmap* bitmap, unsigned flags, CBrush* brush = nullptr);

  // Width of the text and the cell height of the font.
  CSize GetTextExtent(const std::string& text) const;
  bool GetTextMetrics(TEXTMETRIC& metrics) const;
  int GetDeviceCaps(int index) const;

  // The image this context draws into (null for a context that has none).
  QImage* Target() const { return m_target; }
  // The size of that image; nothing for a context without one.
  std::optional<CSize> TargetSize() const {
    if (!m_target) return std::nullopt;
    return CSize{m_target->width(), m_target->height()};
  }
  bool TargetIsMonochrome() const { return m_bitmap && m_bitmap->IsMonochrome(); }
  // The part of the image that drawing may change: the image's bounds within the clip.
  CRect DrawableRect() const;

 protected:
  // Called after each drawing operation with the part of the image it may have changed (within
  // DrawableRect()); a window's context asks for that part's repaint, and no more of it.
  virtual void Drew(const CRect& changed) { (void)changed; }
  // The part of the image a drawing into area may change: area within DrawableRect().
  CRect DrawableWithin(const CRect& area) const;
  void SetTarget(QImage* target) { m_target = target; }

 private:
  const CFont& CurrentFont() const { return m_font ? *m_font : DefaultFont(); }
  CFont& DefaultFont() const;
  // A colour as the target holds it: black or white on a monochrome bitmap.
  COLORREF TargetColor(COLORREF color) const;
  void ClipPainter(class QPainter& painter) const;
  // Sets the pixels of area (inside the image) to color, as QPainter fills an opaque colour;
  // false when the image is not 32-bit RGB and the painter must fill.
  bool FillPixels(const CRect& area, COLORREF color);

  QImage* m_target = nullptr;
  CPen m_defaultPen;
  CBrush m_defaultBrush;
  // Made on first use: most contexts (memory contexts of blits) never draw text.
  mutable std::unique_ptr<CFont> m_defaultFont;
  // A memory context's own 1x1 bitmap; it shares its pixels with every other context's until
  // something draws into it.
  CBitmap m_defaultBitmap;
  CPalette* m_palette = nullptr;
  bool m_clipped = false;
  CRect m_clip;
  int m_stretchMode = BLACKONWHITE;
  int m_mapMode = MM_TEXT;
  CPoint m_brushOrigin;
  CPen* m_pen = &m_defaultPen;
  CBrush* m_brush = &m_defaultBrush;
  CFont* m_font = nullptr;  // null: the default font
  CBitmap* m_bitmap = nullptr;
  COLORREF m_textColor = RGB(0, 0, 0);
  COLORREF m_bkColor = RGB(255, 255, 255);
  int m_bkMode = OPAQUE;
  CPoint m_position;
};

// A context on a window's client area, usable at any time; what it draws reaches the screen at
// the window's next paint, which it asks for when it ends: for the box around all it changed.
class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* window);
  ~CClientDC() override;
  CClientDC(const CClientDC&) = delete;
  CClientDC& operator=(const CClientDC&) = delete;
  // Drawing operations through client contexts so far, on any thread's windows: what a change
  // draws outside painting, for tests and benchmarks.
  static uint64_t DrawCount();

 protected:
  void Drew(const CRect& changed) override;

 private:
  CWnd* m_window;
  CRect m_changed;
};

// The context of a window's WM_PAINT handling.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* window);
};

// The screen's context: it draws nowhere of its own and serves as the model for compatible
// memory contexts and bitmaps.
class CScreenDC : public CDC {
 public:
  CScreenDC() = default;
};

}  // namespace framework
