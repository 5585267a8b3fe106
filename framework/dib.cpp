/*
 * Turns device-independent bitmap pixel rows into the image a CBitmap holds. Each entry point
 * first gets a header, read byte by byte from a packed buffer or taken from the caller, and checks
 * it with LayoutOf into a DibLayout. ConvertRows then uses that layout to map each row through the
 * colour table or straight from blue-green-red bytes. SetDIBits and CreateDIBitmap trust a
 * caller's header and bits up to an optional byte bound. LoadPackedDib checks that the table and
 * pixels both fit inside its one buffer before converting anything.
 */
#include "framework/dib.h"

#include <QImage>
#include <cstring>
#include <memory>

#include "framework/gdi_objects.h"

namespace framework {

namespace {

// Little-endian. The top byte is widened to unsigned first so that shifting it by 24 cannot land
// in the sign bit of an int; bytes 28 00 00 00 give 40.
uint32_t Read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// Larger DIBs are refused before any allocation.
constexpr int64_t kLargestSide = 16384;

// What a header says about its pixel rows, once checked.
struct DibLayout {
  int width = 0;
  int rows = 0;
  bool bottomUp = true;
  int bitCount = 0;
  uint32_t colors = 0;
  size_t stride = 0;
};

bool LayoutOf(const BITMAPINFOHEADER& h, DibLayout& layout) {
  // Only uncompressed data passes, with a header of at least 40 bytes, a positive width and a
  // nonzero height.
  if (h.biSize < 40 || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN || h.biCompression != BI_RGB) return false;
  if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24 && h.biBitCount != 32) return false;
  // Negated in 64 bits, so a top-down height is turned positive without overflow before the size
  // check.
  int64_t rows = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
  if (h.biWidth > kLargestSide || rows > kLargestSide) return false;
  uint32_t colors = DibColorCount(h);
  // Paletted depths need 1 to 256 table entries, matching the 256-slot palette that ConvertRows
  // fills.
  if (h.biBitCount <= 8 && (colors == 0 || colors > 256)) return false;
  // With 4 bits and a width of 10, the stride is ((40 + 31) / 32) * 4 = 8 bytes.
  layout = DibLayout{h.biWidth, static_cast<int>(rows), h.biHeight > 0, h.biBitCount, colors, DibStride(h.biWidth, h.biBitCount)};
  return true;
}

// Writes the DIB's rows [first, first + count) (bottom-up numbering for bottom-up DIBs, as
// SetDIBits counts) into image; table holds layout.colors entries in blue-green-red order.
void ConvertRows(const DibLayout& layout, const uint8_t* table, const uint8_t* bits, int first, int count, QImage& image) {
  // Slots past layout.colors stay zero, so a pixel index beyond a short table reads 0.
  QRgb palette[256] = {};
  for (uint32_t i = 0; i < layout.colors && i < 256; ++i) {
    const uint8_t* c = table + i * 4;
    palette[i] = qRgb(c[2], c[1], c[0]);
  }
  for (int i = 0; i < count; ++i) {
    const uint8_t* line = bits + layout.stride * static_cast<size_t>(i);
    int dibRow = first + i;
    // With 100 bottom-up rows, DIB row 0 becomes image row 99.
    int imageRow = layout.bottomUp ? layout.rows - 1 - dibRow : dibRow;
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(imageRow));
    switch (layout.bitCount) {
      case 1:
        // The most significant bit comes first: x = 10 reads byte 1, shifted right by 5.
        for (int x = 0; x < layout.width; ++x) out[x] = palette[(line[x >> 3] >> (7 - (x & 7))) & 1];
        break;
      case 4:
        // Even x takes the high nibble, odd x the low one.
        for (int x = 0; x < layout.width; ++x) out[x] = palette[(line[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
        break;
      case 8:
        for (int x = 0; x < layout.width; ++x) out[x] = palette[line[x]];
        break;
      default: {
        // A step of 3 bytes for 24 bits and 4 for 32; the fourth byte is ignored.
        size_t step = static_cast<size_t>(layout.bitCount / 8);
        for (int x = 0; x < layout.width; ++x) {
          const uint8_t* c = line + static_cast<size_t>(x) * step;
          out[x] = qRgb(c[2], c[1], c[0]);
        }
      }
    }
  }
}

}  // namespace

bool ReadDibHeader(const uint8_t* p, size_t size, BITMAPINFOHEADER& h) {
  if (!p || size < 40) return false;
  h.biSize = Read32(p);
  h.biWidth = static_cast<int32_t>(Read32(p + 4));
  h.biHeight = static_cast<int32_t>(Read32(p + 8));
  h.biPlanes = static_cast<uint16_t>(p[12] | (p[13] << 8));
  h.biBitCount = static_cast<uint16_t>(p[14] | (p[15] << 8));
  h.biCompression = Read32(p + 16);
  h.biSizeImage = Read32(p + 20);
  h.biXPelsPerMeter = static_cast<int32_t>(Read32(p + 24));
  h.biYPelsPerMeter = static_cast<int32_t>(Read32(p + 28));
  h.biClrUsed = Read32(p + 32);
  h.biClrImportant = Read32(p + 36);
  // LayoutOf checks the rest; here only that the stated header size lies inside the buffer.
  return h.biSize >= 40 && h.biSize <= size;
}

uint32_t DibColorCount(const BITMAPINFOHEADER& header) {
  // biClrUsed wins even above 8 bits; otherwise an 8-bit header gives 1 << 8 = 256 entries.
  if (header.biClrUsed) return header.biClrUsed;
  return header.biBitCount <= 8 ? (1u << header.biBitCount) : 0;
}

int SetDIBits(CDC*, CBitmap* bitmap, UINT startScan, UINT scanCount, const void* bits, const BITMAPINFO* info, UINT usage,
              size_t bitsSize) {
  DibLayout layout;
  // Zero also covers any usage other than DIB_RGB_COLORS.
  if (!bitmap || bitmap->IsNull() || !bits || !info || usage != DIB_RGB_COLORS || !LayoutOf(info->bmiHeader, layout)) return 0;
  QImage& image = bitmap->Image();
  if (image.width() != layout.width || image.height() != layout.rows) {
    // A bitmap of another size takes the part that overlaps, as GDI does.
    if (image.width() < layout.width || image.height() < layout.rows) return 0;
  }
  if (startScan >= static_cast<UINT>(layout.rows) || scanCount == 0) return 0;
  // With 100 rows, startScan 90 and scanCount 20 give count 10.
  UINT count = std::min<UINT>(scanCount, static_cast<UINT>(layout.rows) - startScan);
  // SIZE_MAX skips the bound; otherwise stride * count bytes must be available.
  if (bitsSize != SIZE_MAX && layout.stride * count > bitsSize) return 0;
  // The colour table starts biSize bytes after info, so a longer header moves it past bmiColors.
  const uint8_t* table = reinterpret_cast<const uint8_t*>(info) + info->bmiHeader.biSize;
  ConvertRows(layout, table, static_cast<const uint8_t*>(bits), static_cast<int>(startScan), static_cast<int>(count), image);
  if (bitmap->IsMonochrome()) {
    // A monochrome bitmap keeps black and white: white where the DIB's colour is white.
    for (int y = 0; y < image.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      // The whole image is thresholded, not just the rows written; only exact white stays white,
      // so 0xFEFEFE turns black.
      for (int x = 0; x < image.width(); ++x) row[x] = (row[x] & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFFFF : 0xFF000000;
    }
  }
  return static_cast<int>(count);
}

CBitmap* CreateDIBitmap(CDC* dc, const BITMAPINFOHEADER* header, uint32_t init, const void* bits, const BITMAPINFO* info,
                        UINT usage, size_t bitsSize) {
  DibLayout layout;
  if (!header || !LayoutOf(*header, layout)) return nullptr;
  auto bitmap = std::make_unique<CBitmap>();
  if (!bitmap->CreateCompatibleBitmap(dc, layout.width, layout.rows)) return nullptr;
  if (init & CBM_INIT) {
    // Any count short of all rows fails the creation, and the unique_ptr frees the bitmap.
    if (SetDIBits(dc, bitmap.get(), 0, static_cast<UINT>(layout.rows), bits, info, usage, bitsSize) != layout.rows)
      return nullptr;
  }
  return bitmap.release();
}

bool LoadPackedDib(CBitmap& bitmap, const uint8_t* dib, size_t size) {
  BITMAPINFOHEADER header;
  DibLayout layout;
  if (!ReadDibHeader(dib, size, header) || !LayoutOf(header, layout)) return false;
  uint64_t tableEnd = header.biSize + static_cast<uint64_t>(layout.colors) * 4;
  // tableEnd <= size is tested first, so size - tableEnd cannot wrap. For example, 8 bits with 256
  // colours puts tableEnd at 40 + 1024 = 1064.
  if (tableEnd > size || layout.stride * static_cast<uint64_t>(layout.rows) > size - tableEnd) return false;
  // A temporary is built so that bitmap stays untouched on failure.
  CBitmap loaded;
  if (!loaded.CreateBitmap(layout.width, layout.rows)) return false;
  ConvertRows(layout, dib + header.biSize, dib + tableEnd, 0, layout.rows, loaded.Image());
  bitmap = std::move(loaded);
  return true;
}

}  // namespace framework
