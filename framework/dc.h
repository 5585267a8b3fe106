#pragma once
// Device contexts. Every context draws into an image: a window's persistent image (client and
// paint contexts) or the bitmap selected into a memory context. What a context draws is in that
// image at once and can be read back; a window shows its image at its next paint.
#include <QImage>
#include <memory>
#include <string>

#include "framework/gdi_objects.h"
#include "framework/gdi_types.h"

namespace framework {

class CWnd;

inline constexpr uint32_t SRCCOPY = 0x00CC0020;

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;
inline constexpr unsigned DT_BOTTOM = 0x8;
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_CALCRECT = 0x400;
inline constexpr unsigned DT_NOPREFIX = 0x800;
inline constexpr unsigned DT_PATH_ELLIPSIS = 0x4000;
inline constexpr unsigned DT_END_ELLIPSIS = 0x8000;

inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;

struct TEXTMETRIC {
  int tmHeight = 0;
  int tmAscent = 0;
  int tmDescent = 0;
  int tmInternalLeading = 0;
  int tmExternalLeading = 0;
  int tmAveCharWidth = 0;
  int tmMaxCharWidth = 0;
};

class CDC {
 public:
  CDC();
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // A memory context that draws into the bitmap selected into it (a 1x1 one at first).
  bool CreateCompatibleDC(CDC* other);

  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  CFont* SelectObject(CFont* font);
  CBitmap* SelectObject(CBitmap* bitmap);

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
  bool BitBlt(int x, int y, int width, int height, CDC* source, int sourceX, int sourceY, uint32_t rop);

  // Text with its cell's top-left corner at (x, y).
  bool TextOut(int x, int y, const std::string& text);
  // Text in rect as format says; the height of the text. With DT_CALCRECT it only measures:
  // rect's right and bottom become the text's extent.
  int DrawText(const std::string& text, CRect& rect, unsigned format);
  // Width of the text and the cell height of the font.
  CSize GetTextExtent(const std::string& text) const;
  bool GetTextMetrics(TEXTMETRIC& metrics) const;
  int GetDeviceCaps(int index) const;

  // The image this context draws into (null for a context that has none).
  QImage* Target() const { return m_target; }

 protected:
  // Called after each drawing operation; window contexts schedule the window's repaint.
  virtual void Drew() {}
  void SetTarget(QImage* target) { m_target = target; }

 private:
  const CFont& CurrentFont() const;
  void DrawTextLine(class QPainter& painter, int x, int y, const std::string& text) const;

  QImage* m_target = nullptr;
  CPen m_defaultPen;
  CBrush m_defaultBrush;
  CFont m_defaultFont;
  CBitmap m_defaultBitmap;
  CPen* m_pen = &m_defaultPen;
  CBrush* m_brush = &m_defaultBrush;
  CFont* m_font = &m_defaultFont;
  CBitmap* m_bitmap = nullptr;
  COLORREF m_textColor = RGB(0, 0, 0);
  COLORREF m_bkColor = RGB(255, 255, 255);
  int m_bkMode = OPAQUE;
  CPoint m_position;
};

// A context on a window's client area, usable at any time; what it draws reaches the screen at
// the window's next paint, which it asks for.
class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* window);

 protected:
  void Drew() override;

 private:
  CWnd* m_window;
};

// The context of a window's WM_PAINT handling.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* window);
};

}  // namespace framework
