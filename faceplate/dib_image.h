#pragma once
// An 8-bit device-independent image with its colour table, turned into a device bitmap for a
// context and drawn 1:1 or stretched. Showing takes two steps: Draw prepares (builds the palette
// and the device bitmap, paints nothing), DrawAt paints what was prepared.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/dc.h"
#include "framework/gdi_objects.h"

namespace app {

using framework::CBitmap;
using framework::CDC;
using framework::COLORREF;
using framework::CPalette;

// Palette flags of Draw and CreateBitmap.
inline constexpr int kPaletteResetSystem = 1;  // on a palette display: reset the system palette and realise the image's

class CDibImage {
 public:
  CDibImage();
  virtual ~CDibImage();
  CDibImage(const CDibImage&) = delete;
  CDibImage& operator=(const CDibImage&) = delete;

  // Prepares the image for dc: palette and device bitmap, kept for DrawAt. Nothing is painted.
  virtual bool Draw(CDC* dc, int paletteFlags, CPalette* palette);
  virtual bool SaveToFile(const std::string& path);
  virtual bool SaveToStream(std::ostream& stream);
  virtual long GetDataSize() const { return -1; }
  virtual void ReleaseData() {}
  // Paints the prepared image at (x, y); -1 for x or y keeps the last position, -1 for width or
  // height is the image's own. With stretch the image is scaled to width x height. False until
  // the image was prepared.
  virtual bool DrawAt(CDC* dc, int x, int y, int width = -1, int height = -1, bool stretch = false);

  uint16_t GetWidth() const { return m_width; }
  uint16_t GetHeight() const { return m_height; }
  bool IsReady() const { return m_ready; }

 protected:
  // Sets the image's size and makes a zeroed pixel block of one row stride (rows padded to 4
  // bytes, the DIB's stride) for every row, top row first.
  bool AllocatePixels(int width, int height);
  // Keeps palette as the external one (not owned). Displays without a palette need nothing more.
  void BuildPalette(CDC* dc, int paletteFlags, CPalette* palette);
  // A device bitmap of the decoded pixels for dc, through an 8-bit bottom-up DIB; null when
  // there are no pixels or colours.
  std::unique_ptr<CBitmap> MakeDeviceBitmap(CDC* dc) const;
  void FreePixels() { m_pixels = std::vector<uint8_t>(); }
  CPalette* CurrentPalette() { return m_externalPalette ? m_externalPalette : (m_palette.IsNull() ? nullptr : &m_palette); }
  // Paints bitmap at the kept position, stretched or not, through a memory context.
  void Blit(CDC* dc, CBitmap& bitmap, int width, int height, bool stretch);

  // The image.
  int m_bitsPerPixel = 8;
  int m_planes = 1;
  uint16_t m_width = 0, m_height = 0;
  size_t m_bytesPerRow = 0;
  int m_colorCount = 256;
  std::vector<uint8_t> m_pixels;                // top row first, m_bytesPerRow per row
  std::vector<uint8_t> m_colors = std::vector<uint8_t>(256 * 3);  // RGB triples
  bool m_hasColors = false;
  // The display, read at construction.
  int m_displayBits = 24, m_displayPlanes = 1, m_displayWidth = 0, m_displayHeight = 0, m_displayColors = 256;
  // What Draw prepared.
  CPalette m_palette;
  CPalette* m_externalPalette = nullptr;
  int m_paletteFlags = 0;
  std::unique_ptr<CBitmap> m_bitmap;
  int m_x = 0, m_y = 0;
  bool m_ready = false;
};

}  // namespace app
