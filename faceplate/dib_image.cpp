/*
 * Holds an 8-bit image as padded pixel rows plus an RGB colour table, and shows it in two passes.
 * Draw calls BuildPalette, which records the palette choice, builds an own palette only on a
 * palette device and marks the image ready. It then calls MakeDeviceBitmap, which wraps the pixels
 * and colours in a DIB header and converts them into a device bitmap kept in m_bitmap. DrawAt
 * paints that bitmap through Blit at a remembered position. AllocatePixels sizes the pixel block,
 * and m_colors, m_colorCount and m_hasColors must be set before Draw or no bitmap is made.
 */
#include "faceplate/dib_image.h"

#include <cstring>

#include "framework/dib.h"

namespace app {

using framework::BITMAPINFO;
using framework::CScreenDC;

CDibImage::CDibImage() {
  CScreenDC screen;
  m_displayBits = screen.GetDeviceCaps(framework::BITSPIXEL);
  m_displayPlanes = screen.GetDeviceCaps(framework::PLANES);
  m_displayWidth = screen.GetDeviceCaps(framework::HORZRES);
  m_displayHeight = screen.GetDeviceCaps(framework::VERTRES);
  int bits = m_displayBits * m_displayPlanes;
  // Bits per pixel times planes gives the display's colour count: 1, 2 and 4 give 2, 4 and 16, and
  // anything else, such as 24 bits on one plane, counts as 256.
  m_displayColors = bits == 1 ? 2 : bits == 2 ? 4 : bits == 4 ? 16 : 256;
}

CDibImage::~CDibImage() = default;

bool CDibImage::AllocatePixels(int width, int height) {
  m_width = static_cast<uint16_t>(width);
  m_height = static_cast<uint16_t>(height);
  m_bytesPerRow = framework::DibStride(width, m_bitsPerPixel);
  // The block is one stride per row times the height, all zero; assigning replaces any earlier
  // pixels.
  m_pixels.assign(m_bytesPerRow * static_cast<size_t>(height), 0);
  return true;
}

void CDibImage::BuildPalette(CDC* dc, int paletteFlags, CPalette* palette) {
  m_externalPalette = palette;
  m_paletteFlags = paletteFlags;
  // Our displays are never palette devices; a palette would change nothing of what is drawn.
  if (dc && (dc->GetDeviceCaps(framework::RASTERCAPS) & framework::RC_PALETTE)) {
    std::vector<uint8_t> buffer(sizeof(framework::LOGPALETTE) + 256 * sizeof(framework::PALETTEENTRY));
    auto* logPalette = reinterpret_cast<framework::LOGPALETTE*>(buffer.data());
    // The palette never exceeds what the display can show: 256 image colours on a 16-colour
    // display give 16 entries.
    int count = std::min(m_colorCount, m_displayColors);
    logPalette->palNumEntries = static_cast<uint16_t>(count);
    for (int i = 0; i < count; ++i)
      logPalette->palPalEntry[i] = {m_colors[i * 3], m_colors[i * 3 + 1], m_colors[i * 3 + 2], 0};
    m_palette.CreatePalette(logPalette);
  }
  // Set even when no palette was built, so a later failure to make the bitmap still leaves the
  // image marked ready.
  m_ready = true;
}

std::unique_ptr<CBitmap> CDibImage::MakeDeviceBitmap(CDC* dc) const {
  if (m_pixels.empty() || !m_hasColors) return nullptr;
  // Header and 256 colours in blue-green-red order; the pixels are the rows as decoded, top row
  // first (a negative height), so they need no copy.
  std::vector<uint8_t> info(sizeof(framework::BITMAPINFOHEADER) + 256 * sizeof(framework::RGBQUAD));
  framework::BITMAPINFOHEADER header;
  header.biWidth = m_width;
  header.biHeight = -static_cast<int32_t>(m_height);
  header.biBitCount = 8;
  header.biXPelsPerMeter = header.biYPelsPerMeter = 2800;
  header.biClrUsed = static_cast<uint32_t>(m_colorCount);
  std::memcpy(info.data(), &header, sizeof(header));
  auto* table = reinterpret_cast<framework::RGBQUAD*>(info.data() + sizeof(header));
  // Only m_colorCount entries are filled, each swapped from the stored red-green-blue triple into
  // the blue-green-red order of the table.
  for (int i = 0; i < m_colorCount; ++i) table[i] = {m_colors[i * 3 + 2], m_colors[i * 3 + 1], m_colors[i * 3], 0};
  auto bitmap = std::make_unique<CBitmap>();
  if (!bitmap->CreateCompatibleBitmap(dc, m_width, m_height)) return nullptr;
  auto* bitmapInfo = reinterpret_cast<const BITMAPINFO*>(info.data());
  // Anything but every row converted counts as failure, and the half-made bitmap is dropped.
  if (framework::SetDIBits(dc, bitmap.get(), 0, m_height, m_pixels.data(), bitmapInfo, framework::DIB_RGB_COLORS,
                           m_pixels.size()) !=
      m_height)
    return nullptr;
  return bitmap;
}

bool CDibImage::Draw(CDC* dc, int paletteFlags, CPalette* palette) {
  BuildPalette(dc, paletteFlags, palette);
  // Each call replaces the previous device bitmap; on failure m_bitmap becomes null and DrawAt
  // refuses to paint.
  m_bitmap = MakeDeviceBitmap(dc);
  return m_bitmap != nullptr;
}

bool CDibImage::SaveToFile(const std::string&) { return false; }
bool CDibImage::SaveToStream(std::ostream&) { return false; }

void CDibImage::Blit(CDC* dc, CBitmap& bitmap, int width, int height, bool stretch) {
  CDC memory;
  memory.CreateCompatibleDC(dc);
  CPalette* palette = CurrentPalette();
  // The target's old palette is kept so it can be selected back after the copy.
  CPalette* previousTarget = palette ? dc->SelectPalette(palette, false) : nullptr;
  if (palette) memory.SelectPalette(palette, false), dc->RealizePalette(), memory.RealizePalette();
  // The previous bitmap is selected back before the memory context goes away, so the image bitmap
  // is not left selected in it.
  CBitmap* previous = memory.SelectObject(&bitmap);
  if (stretch) dc->StretchBlt(m_x, m_y, width, height, &memory, 0, 0, m_width, m_height, framework::SRCCOPY);
  else dc->BitBlt(m_x, m_y, m_width, m_height, &memory, 0, 0, framework::SRCCOPY);
  memory.SelectObject(previous);
  if (palette) dc->SelectPalette(previousTarget, false);
}

bool CDibImage::DrawAt(CDC* dc, int x, int y, int width, int height, bool stretch) {
  if (!m_ready || !m_bitmap || !dc) return false;
  if (x != -1) m_x = x;
  if (y != -1) m_y = y;
  Blit(dc, *m_bitmap, width == -1 ? m_width : width, height == -1 ? m_height : height, stretch);
  return true;
}

}  // namespace app
