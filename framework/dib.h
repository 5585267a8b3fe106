#pragma once
// Device-independent bitmaps: the header and colour table that describe pixel rows, and the calls
// that turn them into device bitmaps (SetDIBits, CreateDIBitmap). Rows are padded to 4 bytes;
// a positive height means bottom-up rows, a negative one top-down.
#include <cstddef>
#include <cstdint>

#include "framework/gdi_types.h"
#include "platform/window_types.h"

namespace framework {

using platform::UINT;

class CBitmap;
class CDC;

inline constexpr uint32_t BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr uint32_t CBM_INIT = 4;

struct BITMAPINFOHEADER {
  uint32_t biSize = 40;
  int32_t biWidth = 0;
  int32_t biHeight = 0;
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 0;
  uint32_t biCompression = BI_RGB;
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
};

struct RGBQUAD {
  uint8_t rgbBlue = 0;
  uint8_t rgbGreen = 0;
  uint8_t rgbRed = 0;
  uint8_t rgbReserved = 0;
};

// The header followed by its colour table; bmiColors has as many entries as the header says.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

// Bytes of one row of a DIB of that width and depth, padded to 4 bytes.
inline size_t DibStride(int width, int bitCount) {
  return ((static_cast<size_t>(width) * static_cast<size_t>(bitCount) + 31) / 32) * 4;
}

// Entries of the colour table that follows the header: biClrUsed, else 2^depth up to 8 bits.
uint32_t DibColorCount(const BITMAPINFOHEADER& header);

// Fills rows [startScan, startScan + scanCount) of bitmap, counted from the DIB's bottom row,
// from bits laid out as info says. Depths 1, 4, 8 and 24 (and 32). The number of rows set; 0
// when the header is unusable or the rows do not fit the bitmap. bitsSize bounds the read
// (SIZE_MAX when the caller vouches for the buffer).
int SetDIBits(CDC* dc, CBitmap* bitmap, UINT startScan, UINT scanCount, const void* bits, const BITMAPINFO* info,
              UINT usage, size_t bitsSize = SIZE_MAX);

// A new device bitmap of header's size, filled from bits when init is CBM_INIT. The caller owns
// it; null when the header or bits are unusable.
CBitmap* CreateDIBitmap(CDC* dc, const BITMAPINFOHEADER* header, uint32_t init, const void* bits,
                        const BITMAPINFO* info, UINT usage, size_t bitsSize = SIZE_MAX);

// The header at the start of a packed DIB (size bytes), read byte by byte; false when it is cut
// or its size field lies outside the data.
bool ReadDibHeader(const uint8_t* dib, size_t size, BITMAPINFOHEADER& header);

// Reads a packed DIB (header, colour table, pixels) of size bytes into bitmap.
bool LoadPackedDib(CBitmap& bitmap, const uint8_t* dib, size_t size);

}  // namespace framework
