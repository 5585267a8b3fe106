/*
 * Writes a bitmap as a binary PPM. It reads the bits as 4 bytes per pixel, drops the fourth byte
 * of each and reverses the other three from blue, green, red into the red, green, blue order that
 * PPM stores, behind a P6 header.
 */
#include "tools/common/bitmap_ppm.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ansi_text.h"
#include "platform/file_system.h"

namespace tools {

bool WriteBitmapPpm(const std::string& path, const framework::CBitmap& bitmap) {
  framework::CSize size = bitmap.GetSize();
  std::vector<uint8_t> bgrx(static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy) * 4);
  // Fewer bytes than the whole buffer means the bits could not all be read; nothing is written
  // then.
  if (bitmap.GetBitmapBits(static_cast<uint32_t>(bgrx.size()), bgrx.data()) != bgrx.size()) return false;
  // Header: magic, width, height, then the largest sample value 255.
  std::string out = "P6\n" + std::to_string(size.cx) + ' ' + std::to_string(size.cy) + "\n255\n";
  out.reserve(out.size() + bgrx.size() / 4 * 3);
  for (size_t i = 0; i < bgrx.size(); i += 4) {
    const char rgb[3] = {static_cast<char>(bgrx[i + 2]), static_cast<char>(bgrx[i + 1]), static_cast<char>(bgrx[i])};
    out.append(rgb, 3);
  }
  return platform::ReplaceFileContents(platform::PathFromFileSystem(path), out);
}

}  // namespace tools
