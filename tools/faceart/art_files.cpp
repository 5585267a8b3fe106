/*
 * Encodes faceart's pictures in the file formats the resources need. BMP, cursor and icon bytes
 * are built by hand, little-endian through Put16 and Put32. PutInfoHeader writes the shared
 * 40-byte info header, Stride gives each row's padded length, and pixel rows are stored bottom row
 * first. GIFs go through the faceplate GIF writer into a string stream, and WriteFileBytes writes
 * any result to disk.
 */
#include "tools/faceart/art_files.h"

#include <atomic>
#include <fstream>
#include <sstream>

#include "faceplate/gif_writer.h"
#include "platform/ansi_text.h"
#include "platform/file_system.h"

namespace faceart {

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  // Little-endian, low byte first.
  out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// BITMAPINFOHEADER with the given height (a cursor's counts both of its masks).
void PutInfoHeader(std::vector<uint8_t>& out, int width, int height, int bits, int colors, uint32_t imageSize) {
  // Header size 40, width, height, one plane, bit count, then compression 0 for uncompressed rows.
  Put32(out, 40);
  Put32(out, uint32_t(width));
  Put32(out, uint32_t(height));
  Put16(out, 1);
  Put16(out, uint32_t(bits));
  Put32(out, 0);
  Put32(out, imageSize);
  Put32(out, 2835), Put32(out, 2835);  // 72 dpi
  // Number of table colours; 0 for the 32-bit icon, which has no table.
  Put32(out, uint32_t(colors));
  Put32(out, 0);
}

// Row length in bytes rounded up to a multiple of 4: 30 pixels at 8 bits gives 32, and 32 pixels
// at 1 bit gives 4.
int Stride(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

// Dark mask pixels, with gray below 128, mark where the image shows.
bool MaskOpaque(const QImage& mask, int x, int y) { return qGray(mask.pixel(x, y)) < 128; }

std::vector<uint8_t> BmpFile(int width, int height, int bits, const std::vector<uint8_t>& table,
                             const std::vector<uint8_t>& rows) {
  std::vector<uint8_t> out{'B', 'M'};
  // Pixel rows start after the 14-byte file header, the 40-byte info header and the table; the
  // size word is that offset plus the rows.
  uint32_t offset = 14 + 40 + uint32_t(table.size());
  Put32(out, offset + uint32_t(rows.size()));
  Put32(out, 0);
  Put32(out, offset);
  PutInfoHeader(out, width, height, bits, int(table.size() / 4), uint32_t(rows.size()));
  out.insert(out.end(), table.begin(), table.end());
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

std::vector<uint8_t> MaskIndices(const QImage& mask) {
  std::vector<uint8_t> indices;
  // Index 0, black in MaskGif's palette, where the image shows; index 1, white, elsewhere.
  for (int y = 0; y < mask.height(); ++y)
    for (int x = 0; x < mask.width(); ++x) indices.push_back(MaskOpaque(mask, x, y) ? 0 : 1);
  return indices;
}

std::vector<uint8_t> Gif(int width, int height, const uint8_t* colors, int bits, const std::vector<uint8_t>& indices) {
  std::ostringstream out;
  // Left false for the whole call, so nothing here stops the writer early.
  std::atomic<bool> cancel{false};
  app::WriteGif87a(out, width, height, colors, bits, indices, cancel);
  std::string bytes = out.str();
  return {bytes.begin(), bytes.end()};
}

}  // namespace

std::vector<uint8_t> IndexedBmp(int width, int height, const std::vector<uint8_t>& indices, const Palette& palette) {
  std::vector<uint8_t> table;
  // Each table entry is blue, green, red, 0, taken from palette.rgb's red-green-blue triples.
  for (int i = 0; i < palette.Count(); ++i)
    table.insert(table.end(), {palette.rgb[3 * i + 2], palette.rgb[3 * i + 1], palette.rgb[3 * i], 0});
  int stride = Stride(width, 8);
  // Zero-filled, so the padding bytes past width stay 0.
  std::vector<uint8_t> rows(size_t(stride) * height, 0);
  // indices is top row first and BMP rows are stored bottom first, so row y lands in stored row
  // height-1-y.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) rows[size_t(height - 1 - y) * stride + x] = indices[size_t(y) * width + x];
  return BmpFile(width, height, 8, table, rows);
}

std::vector<uint8_t> MaskBmp(const QImage& mask) {
  // Entry 0 is black and entry 1 white, so a set bit is a white, uncovered pixel.
  std::vector<uint8_t> table{0, 0, 0, 0, 255, 255, 255, 0};
  int width = mask.width(), height = mask.height(), stride = Stride(width, 1);
  std::vector<uint8_t> rows(size_t(stride) * height, 0);
  // The leftmost pixel takes the high bit: x 9 sets 0x40 in byte 1 of its row.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (!MaskOpaque(mask, x, y)) rows[size_t(height - 1 - y) * stride + x / 8] |= uint8_t(0x80 >> (x % 8));
  return BmpFile(width, height, 1, table, rows);
}

std::vector<uint8_t> IndexedGif(int width, int height, const std::vector<uint8_t>& indices, const Palette& palette) {
  // The writer gets a full 256-entry table, with entries past the palette left black. palette.rgb
  // must hold no more than 768 bytes.
  std::vector<uint8_t> colors(256 * 3, 0);
  std::copy(palette.rgb.begin(), palette.rgb.end(), colors.begin());
  return Gif(width, height, colors.data(), 8, indices);
}

std::vector<uint8_t> MaskGif(const QImage& mask) {
  const uint8_t colors[] = {0, 0, 0, 255, 255, 255};
  return Gif(mask.width(), mask.height(), colors, 1, MaskIndices(mask));
}

std::vector<uint8_t> MonochromeCursor(const QImage& shape, int hotX, int hotY) {
  // Fixed at 32 x 32, so shape must be at least that large; each 1-bit row takes 4 bytes.
  const int side = 32, stride = Stride(side, 1);
  std::vector<uint8_t> colorRows(size_t(stride) * side, 0), maskRows(size_t(stride) * side, 0);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      QRgb pixel = shape.pixel(x, y);
      size_t at = size_t(side - 1 - y) * stride + x / 8;
      uint8_t bit = uint8_t(0x80 >> (x % 8));
      // A set mask bit makes the pixel transparent. Opaque pixels set the colour bit only when
      // light, picking white from the table over black.
      if (qAlpha(pixel) < 128) maskRows[at] |= bit;
      else if (qGray(pixel) >= 128) colorRows[at] |= bit;
    }
  }
  std::vector<uint8_t> image;
  // Height 64 counts the colour rows and the mask rows stacked after them.
  PutInfoHeader(image, side, 2 * side, 1, 2, uint32_t(colorRows.size() + maskRows.size()));
  image.insert(image.end(), {0, 0, 0, 0, 255, 255, 255, 0});
  image.insert(image.end(), colorRows.begin(), colorRows.end());
  image.insert(image.end(), maskRows.begin(), maskRows.end());

  std::vector<uint8_t> out;
  // File header: reserved 0, type 2 for a cursor, and one image.
  Put16(out, 0), Put16(out, 2), Put16(out, 1);
  // Entry: width, height, two colours and a reserved byte, then the hotspot in the two words an
  // icon uses for planes and bit count.
  out.push_back(side), out.push_back(side), out.push_back(2), out.push_back(0);
  Put16(out, uint32_t(hotX)), Put16(out, uint32_t(hotY));
  Put32(out, uint32_t(image.size()));
  // The image follows the 6-byte header and the single 16-byte entry.
  Put32(out, 6 + 16);
  out.insert(out.end(), image.begin(), image.end());
  return out;
}

// Each picture must be square, since its side is taken from the width; 32-bit rows never need
// padding.
std::vector<uint8_t> IconFile(const std::vector<QImage>& images) {
  std::vector<std::vector<uint8_t>> bodies;
  for (const QImage& picture : images) {
    const int side = picture.width(), maskStride = Stride(side, 1);
    std::vector<uint8_t> colorRows, maskRows(size_t(maskStride) * side, 0);
    // Rows run bottom to top, and index side-1-row keeps the mask in the same bottom-first order.
    for (int row = side - 1; row >= 0; --row) {
      for (int x = 0; x < side; ++x) {
        QRgb pixel = picture.pixel(x, row);
        // Stored as blue, green, red, alpha.
        colorRows.insert(colorRows.end(), {uint8_t(qBlue(pixel)), uint8_t(qGreen(pixel)), uint8_t(qRed(pixel)), uint8_t(qAlpha(pixel))});
        if (qAlpha(pixel) < 128) maskRows[size_t(side - 1 - row) * maskStride + x / 8] |= uint8_t(0x80 >> (x % 8));
      }
    }
    std::vector<uint8_t> body;
    // Colour count 0: a 32-bit image has no table.
    PutInfoHeader(body, side, 2 * side, 32, 0, uint32_t(colorRows.size() + maskRows.size()));
    body.insert(body.end(), colorRows.begin(), colorRows.end());
    body.insert(body.end(), maskRows.begin(), maskRows.end());
    bodies.push_back(std::move(body));
  }
  std::vector<uint8_t> out;
  // Type 1 marks an icon file.
  Put16(out, 0), Put16(out, 1), Put16(out, uint32_t(images.size()));
  // Image data starts after the header and all entries, each body right after the one before. With
  // two entries, the first body starts at 6 + 32 = 38.
  uint32_t offset = uint32_t(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    // A side of 256 wraps to 0 here, which the icon format reads as 256.
    out.push_back(uint8_t(images[i].width())), out.push_back(uint8_t(images[i].height()));
    out.push_back(0), out.push_back(0);
    Put16(out, 1), Put16(out, 32);
    Put32(out, uint32_t(bodies[i].size())), Put32(out, offset);
    offset += uint32_t(bodies[i].size());
  }
  for (const auto& body : bodies) out.insert(out.end(), body.begin(), body.end());
  return out;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Views the bytes as chars without copying them.
  return platform::ReplaceFileContents(platform::PathFromFileSystem(path), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace faceart
