#pragma once
// Drawing helpers of every skinned surface: palettes from bitmap resources, device bitmaps from
// the faceplate or the program, blits with a mask or a key colour, a bevelled frame and two
// rectangle calculations. They keep no state; what they select they select back out, and the
// contexts and bitmaps they make are gone when they return.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/dc.h"
#include "framework/gdi_objects.h"

namespace app {

using framework::CBitmap;
using framework::CDC;
using framework::COLORREF;
using framework::CPalette;
using framework::CRect;
using framework::CSize;

// The palette of bitmap resource id (the faceplate's, else the program's); null when absent.
std::unique_ptr<CPalette> LoadDIBPalette(uint32_t id);
// The palette of a packed DIB's colour table (size bytes): one entry per table entry; a DIB
// without a table gives the default palette. Null when the header is cut or unusable.
std::unique_ptr<CPalette> CreateDIBPalette(const uint8_t* dib, size_t size);

// Bitmap id as a device bitmap for dc: the faceplate's first; when it has none and allowProgram,
// the program's own bitmap resource.
std::unique_ptr<CBitmap> DIBToDDB(CDC* dc, uint32_t id, CPalette* palette, bool allowProgram, bool* transparent,
                                  COLORREF* transparentColor);
// DIBToDDB on the screen's context, with white background and black text for monochrome images.
std::unique_ptr<CBitmap> CreateBitmapFromDIBOnScreen(uint32_t id, CPalette* palette, bool allowProgram, bool* transparent,
                                                     COLORREF* transparentColor);
// The entry point of every faceplate element: CreateBitmapFromDIBOnScreen with a 16-bit id.
std::unique_ptr<CBitmap> LoadFaceplateBitmap(uint32_t id, CPalette* palette, bool allowProgram = true,
                                             bool* transparent = nullptr, COLORREF* transparentColor = nullptr);

void FillSolidRect(CDC* dc, const CRect& rect, COLORREF color);

// Copies (sourceX, sourceY, width, height) of bitmap to (x, y); -1 for width or height is the
// bitmap's own. With a mask (black where the image shows, white where the target shows
// through, same size as bitmap) the target stays wherever the mask is white. The drawn size.
CSize DrawBitmap(CDC* dc, CBitmap* bitmap, CPalette* palette, int x, int y, int width = -1, int height = -1,
                 int sourceX = 0, int sourceY = 0, CBitmap* mask = nullptr);

// n nested one-pixel lines around rect: top and left in topLeft, right and bottom in bottomRight.
void Draw3DFrame(CDC* dc, const CRect& rect, COLORREF topLeft, COLORREF bottomRight, int n);

// Draws bitmap at (x, y) with every pixel of key left out; with stretch the bitmap is scaled to
// width x height (halftone). The same pixels whatever colours dc holds; bitmap is unchanged.
void DrawTransparentBitmap(CDC* dc, CBitmap* bitmap, int x, int y, int width, int height, COLORREF key, CPalette* palette,
                           bool stretch);

// Scales source to fit target keeping its aspect, centred in target; the scale.
double FitRectKeepAspect(const CRect& source, const CRect& target, CRect& out);
// Moves rect so that its centre is outer's (integer halves).
void CenterRect(const CRect& outer, CRect& rect);

}  // namespace app
