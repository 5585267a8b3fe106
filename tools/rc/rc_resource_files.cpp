/*
 * Turns the bytes of a bitmap, icon or cursor file into what a resource keeps, refusing a file
 * whose headers disagree with its length before any offset from it is used. Fields are read
 * little-endian by two helpers without bounds checks, so each caller first proves the bytes exist.
 */
#include "tools/rc/rc_resource_files.h"

#include <cstddef>

namespace rc {

namespace {

uint32_t Read16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t Read32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

}  // namespace

bool BitmapFileToDib(std::vector<uint8_t>& bytes, std::string& problem) {
  constexpr size_t kFileHeader = 14;
  constexpr size_t kInfoHeader = 40;
  if (bytes.size() < kFileHeader + kInfoHeader || bytes[0] != 'B' || bytes[1] != 'M') {
    problem = "not a bitmap file";
    return false;
  }
  uint32_t pixelOffset = Read32(bytes, 10);
  uint32_t headerSize = Read32(bytes, kFileHeader);
  if (headerSize < kInfoHeader || headerSize > bytes.size() - kFileHeader) {
    problem = "unsupported bitmap header";
    return false;
  }
  int32_t width = static_cast<int32_t>(Read32(bytes, kFileHeader + 4));
  int32_t height = static_cast<int32_t>(Read32(bytes, kFileHeader + 8));
  uint32_t planes = Read16(bytes, kFileHeader + 12);
  uint32_t bitCount = Read16(bytes, kFileHeader + 14);
  uint32_t compression = Read32(bytes, kFileHeader + 16);
  uint32_t colorsUsed = Read32(bytes, kFileHeader + 32);
  bool depthKnown = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
  // A negative height means top-down rows; INT32_MIN is refused because negating it below would
  // overflow.
  if (width <= 0 || height == 0 || height == INT32_MIN || planes != 1 || !depthKnown) {
    problem = "malformed bitmap header";
    return false;
  }
  if (compression != 0 && !(compression == 3 && (bitCount == 16 || bitCount == 32))) {
    problem = "compressed bitmaps are not supported";
    return false;
  }
  // Up to 8 bits the palette holds at most 2^bitCount entries, 256 for 8 bits; a colorsUsed of 0
  // means the full table.
  uint64_t maxColors = bitCount <= 8 ? (1ull << bitCount) : 0;
  if (colorsUsed > maxColors && bitCount <= 8) {
    problem = "colour table larger than the depth allows";
    return false;
  }
  uint64_t colors = colorsUsed ? colorsUsed : maxColors;
  // Bit-field compression with a 40-byte header adds three 4-byte masks. E.g. 8 bits with
  // colorsUsed 0: tableEnd = 14 + 40 + 256 * 4 = 1078.
  uint64_t masks = (compression == 3 && headerSize == kInfoHeader) ? 12 : 0;
  uint64_t tableEnd = kFileHeader + headerSize + masks + colors * 4;
  // Rows pad to whole 4-byte words: 3 pixels at 24 bits give ((72 + 31) / 32) * 4 = 12 bytes.
  uint64_t stride = ((static_cast<uint64_t>(width) * bitCount + 31) / 32) * 4;
  uint64_t rows = height < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(height)) : static_cast<uint64_t>(height);
  uint64_t pixelBytes = stride * rows;
  if (tableEnd > bytes.size() || pixelOffset < tableEnd || pixelOffset > bytes.size() ||
      pixelBytes > bytes.size() - pixelOffset) {
    problem = "bitmap file shorter than its header says";
    return false;
  }
  // The palette is followed straight by the pixels; any gap before pixelOffset and any bytes after
  // the pixels are dropped.
  std::vector<uint8_t> dib(bytes.begin() + kFileHeader, bytes.begin() + static_cast<std::ptrdiff_t>(tableEnd));
  dib.insert(dib.end(), bytes.begin() + pixelOffset, bytes.begin() + static_cast<std::ptrdiff_t>(pixelOffset + pixelBytes));
  bytes = std::move(dib);
  return true;
}

bool CheckIconFile(const std::vector<uint8_t>& bytes, bool cursor, std::string& problem) {
  const char* what = cursor ? "cursor" : "icon";
  if (bytes.size() < 6 || Read16(bytes, 0) != 0 || Read16(bytes, 2) != (cursor ? 2u : 1u)) {
    problem = std::string("not a ") + what + " file";
    return false;
  }
  uint32_t count = Read16(bytes, 4);
  if (count == 0 || bytes.size() < 6 + 16ull * count) {
    problem = std::string(what) + " directory malformed";
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    size_t entry = 6 + 16 * i;
    uint64_t size = Read32(bytes, entry + 8);
    uint64_t offset = Read32(bytes, entry + 12);
    // The values are 64-bit and the offset is checked before it is subtracted, which keeps offset
    // plus size from wrapping past the check.
    if (size == 0 || offset > bytes.size() || size > bytes.size() - offset) {
      problem = std::string(what) + " image " + std::to_string(i) + " lies outside the file";
      return false;
    }
  }
  return true;
}

}  // namespace rc
