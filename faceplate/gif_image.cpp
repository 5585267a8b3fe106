/*
 * Wraps caller-owned GIF bytes. The constructor parses the header into the CDibImage size and
 * palette fields, and Decode later fills the 8-bit pixel block, reordering interlaced or padded
 * rows. Draw decodes, prepares the device bitmap and frees the pixels, while CreateBitmap keeps
 * them. The save paths rebuild indices from the pixels or, after Draw, from the bitmap, and write
 * GIF87a under the shared cancel flag.
 */
#include "faceplate/gif_image.h"

#include <cstdio>
#include <sstream>

#include "faceplate/gdi_helpers.h"
#include "faceplate/gif_lzw_decoder.h"
#include "faceplate/gif_writer.h"
#include "framework/dib.h"
#include "platform/file_system.h"
#include "platform/ansi_text.h"

namespace app {

namespace {

// The image rows in the order the data holds them: interlaced images in four passes.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> order;
  order.reserve(static_cast<size_t>(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  // These are the interlace passes' start rows and steps. For a height of 10 the order is 0, 8, 4,
  // 2, 6, 1, 3, 5, 7, 9, so data row i lands on image row order[i].
  static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass]) order.push_back(y);
  return order;
}

}  // namespace

// A null data pointer leaves the image invalid with size 0.
CGifImage::CGifImage(const uint8_t* data, size_t size) : m_data(data), m_size(data ? size : 0) {
  if (!data || !ParseGifHeader({data, size}, m_header)) return;
  m_valid = true;
  m_transparent = m_header.transparent;
  m_width = static_cast<uint16_t>(m_header.width);
  m_height = static_cast<uint16_t>(m_header.height);
  m_bytesPerRow = framework::DibStride(m_width, m_bitsPerPixel);
  std::copy(m_header.colors.begin(), m_header.colors.end(), m_colors.begin());
  m_hasColors = m_header.colorCount > 0;
}

COLORREF CGifImage::TransparentColor() const {
  if (!m_transparent) return 0;
  const uint8_t* c = m_header.colors.data() + m_header.transparentIndex * 3;
  return framework::RGB(c[0], c[1], c[2]);
}

bool CGifImage::Decode() {
  if (!m_valid || !m_data) return false;
  AllocatePixels(m_header.width, m_header.height);
  size_t width = static_cast<size_t>(m_header.width), height = static_cast<size_t>(m_header.height);
  std::span<const uint8_t> data(m_data + m_header.dataOffset, m_size - m_header.dataOffset);
  // Decoding straight into m_pixels only works when rows are in order and unpadded. Otherwise the
  // decoder fills a packed width x height stream that is scattered afterwards.
  bool direct = !m_header.interlaced && m_bytesPerRow == width;
  std::vector<uint8_t> stream(direct ? 0 : width * height);
  std::span<uint8_t> out = direct ? std::span<uint8_t>(m_pixels) : std::span<uint8_t>(stream);
  GifLzwResult result = DecodeGifLzw(data, out);
  m_decodeStatus = result.status;
  m_badCodes = result.badCodes;
  // Any failure, data that ends early included, drops the partly filled block, so Pixels() is left
  // empty.
  if (result.status != kGifDecodeOk) {
    FreePixels();
    return false;
  }
  if (!direct) {
    // Stream row i goes to image row order[i] at the padded stride. With width 10 and stride 12,
    // interlaced stream row 3 (bytes 30 to 39) lands at byte 24, image row 2.
    std::vector<int> order = RowOrder(m_header.height, m_header.interlaced);
    for (size_t i = 0; i < height; ++i)
      std::copy_n(stream.data() + i * width, width, m_pixels.data() + static_cast<size_t>(order[i]) * m_bytesPerRow);
  }
  return true;
}

bool CGifImage::Draw(CDC* dc, int paletteFlags, CPalette* palette) {
  if (!Decode()) return false;
  bool prepared = CDibImage::Draw(dc, paletteFlags, palette);
  // The pixels are freed even when preparing failed, so later saves read indices back from the
  // bitmap.
  FreePixels();
  return prepared;
}

std::unique_ptr<CBitmap> CGifImage::CreateBitmap(CDC* dc, int paletteFlags, CPalette* palette, bool* transparent,
                                                 COLORREF* transparentColor) {
  if (transparent) *transparent = false;
  if (transparentColor) *transparentColor = 0;
  if (!m_pixels.empty() || Decode()) {
    BuildPalette(dc, paletteFlags, palette);
    std::unique_ptr<CBitmap> bitmap = MakeDeviceBitmap(dc);
    if (bitmap) {
      if (transparent) *transparent = m_transparent;
      if (transparentColor) *transparentColor = TransparentColor();
    }
    return bitmap;
  }
  return nullptr;
}

bool CGifImage::DrawAt(CDC* dc, int x, int y, int width, int height, bool stretch) {
  if (!m_ready || !m_bitmap || !dc) return false;
  // A value of -1 keeps the stored position, and for the size it means the image's own width and
  // height.
  if (x != -1) m_x = x;
  if (y != -1) m_y = y;
  width = width == -1 ? m_width : width;
  height = height == -1 ? m_height : height;
  if (m_transparent) {
    DrawTransparentBitmap(dc, m_bitmap.get(), m_x, m_y, width, height, TransparentColor(), CurrentPalette(), stretch);
    return true;
  }
  int previousMode = stretch ? dc->SetStretchBltMode(framework::HALFTONE) : 0;
  Blit(dc, *m_bitmap, width, height, stretch);
  if (stretch) dc->SetStretchBltMode(previousMode);
  return true;
}

bool CGifImage::PreparedIndices(std::vector<uint8_t>& indices) const {
  size_t width = m_width, height = m_height;
  indices.assign(width * height, 0);
  if (!m_pixels.empty()) {
    // Rows are copied without their stride padding into a packed block.
    for (size_t y = 0; y < height; ++y) std::copy_n(m_pixels.data() + y * m_bytesPerRow, width, indices.data() + y * width);
    return true;
  }
  // The read-back takes four bytes per pixel in blue, green, red order, and each pixel is matched
  // to the nearest table colour. A read giving any other byte count fails.
  if (!m_bitmap || m_bitmap->IsMonochrome()) return false;
  std::vector<uint8_t> bgrx(width * height * 4);
  if (m_bitmap->GetBitmapBits(static_cast<uint32_t>(bgrx.size()), bgrx.data()) != bgrx.size()) return false;
  for (size_t i = 0; i < width * height; ++i) {
    const uint8_t* p = bgrx.data() + i * 4;
    indices[i] = NearestColorIndex(m_colors.data(), m_colorCount, p[2], p[1], p[0]);
  }
  return true;
}

bool CGifImage::SaveToStream(std::ostream& stream) {
  std::vector<uint8_t> indices;
  if (!m_ready || !PreparedIndices(indices)) return false;
  // The flag is reset here, so a CancelSave made before this call is lost.
  m_cancel = false;
  static const char kLead[4] = {0, 1, 0, 0};
  stream.write(kLead, 4);
  bool written = WriteGif87a(stream, m_width, m_height, m_colors.data(), m_bitsPerPixel, indices, m_cancel);
  stream.flush();
  return written && stream.good();
}

bool CGifImage::SaveToFile(const std::string& path) {
  std::vector<uint8_t> indices;
  if (!m_ready || !PreparedIndices(indices)) return false;
  m_cancel = false;
  // Made whole in memory and renamed into place: a full disk or a cancel leaves the old file,
  // and a link at the name is replaced, not written through.
  std::ostringstream image;
  if (!WriteGif87a(image, m_width, m_height, m_colors.data(), m_bitsPerPixel, indices, m_cancel) || !image) return false;
  return platform::ReplaceFileContents(path, image.view());
}

}  // namespace app
