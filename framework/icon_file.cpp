/*
 * Reads an icon file's directory and decodes its uncompressed 32-bit entries into ARGB images.
 * Each count, offset and size is checked by subtraction or division against the buffer, so no sum
 * can wrap around. Callers take the entries from ReadIconDirectory and pass one to
 * DecodeIconDib32, which checks it again against the same buffer.
 */
#include "framework/icon_file.h"

#include "framework/dib.h"

namespace framework {
namespace {

constexpr size_t kDirectoryBytes = 6;
constexpr size_t kEntryBytes = 16;
constexpr uint16_t kIconType = 1;
constexpr int kLargestIconSide = 1024;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

std::vector<IconFileEntry> ReadIconDirectory(const uint8_t* data, size_t size) {
  std::vector<IconFileEntry> entries;
  // An icon directory starts with a reserved zero, then type 1 for icons.
  if (!data || size < kDirectoryBytes || Le16(data) != 0 || Le16(data + 2) != kIconType) return entries;
  const size_t count = Le16(data + 4);
  // Dividing the remaining bytes, rather than multiplying the count, keeps the bound check from
  // overflowing.
  if (count > (size - kDirectoryBytes) / kEntryBytes) return entries;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = data + kDirectoryBytes + i * kEntryBytes;
    IconFileEntry entry;
    entry.width = p[0] ? p[0] : 256;
    entry.height = p[1] ? p[1] : 256;
    entry.size = Le32(p + 8);
    entry.offset = Le32(p + 12);
    // One bad entry makes the whole directory unreadable, so callers see no entries at all.
    if (entry.offset > size || entry.size > size - entry.offset) return {};
    entries.push_back(entry);
  }
  return entries;
}

QImage DecodeIconDib32(const uint8_t* data, size_t size, const IconFileEntry& entry) {
  if (!data || entry.offset > size || entry.size > size - entry.offset) return {};
  const uint8_t* dib = data + entry.offset;
  BITMAPINFOHEADER header;
  if (!ReadDibHeader(dib, entry.size, header) || header.biBitCount != 32 || header.biCompression != BI_RGB ||
      header.biPlanes != 1)
    return {};
  // The height counts the colour rows and the mask's, bottom row first.
  const int width = header.biWidth, height = header.biHeight / 2;
  // biHeight covers the colour rows and the mask rows, so 32 by 64 decodes to a 32 by 32 image. A
  // negative (top-down) or odd height is rejected.
  if (width <= 0 || height <= 0 || width > kLargestIconSide || height > kLargestIconSide || header.biHeight % 2 != 0) return {};
  const size_t stride = static_cast<size_t>(width) * 4;
  const size_t colourBytes = stride * static_cast<size_t>(height);
  // For a 32 by 32 entry, the colour rows take 4096 bytes after the header. The mask that follows
  // is not required to be present.
  if (header.biSize > entry.size || colourBytes > entry.size - header.biSize) return {};
  const uint8_t* colour = dib + header.biSize;
  QImage image(width, height, QImage::Format_ARGB32);
  if (image.isNull()) return {};
  for (int y = 0; y < height; ++y) {
    // The DIB stores its rows bottom first, so output row 0 reads the last stored row.
    const uint8_t* row = colour + stride * static_cast<size_t>(height - 1 - y);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const uint8_t* px = row + static_cast<size_t>(x) * 4;
      // Each stored pixel is blue, green, red, alpha.
      out[x] = qRgba(px[2], px[1], px[0], px[3]);
    }
  }
  return image;
}

}  // namespace framework
