#include "tools/common/bitmap_ppm.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace tools {

bool WriteBitmapPpm(const std::string& path, const framework::CBitmap& bitmap) {
  framework::CSize size = bitmap.GetSize();
  std::vector<uint8_t> bgrx(static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy) * 4);
  if (bitmap.GetBitmapBits(static_cast<uint32_t>(bgrx.size()), bgrx.data()) != bgrx.size()) return false;
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << size.cx << ' ' << size.cy << "\n255\n";
  for (size_t i = 0; i < bgrx.size(); i += 4) {
    const char rgb[3] = {static_cast<char>(bgrx[i + 2]), static_cast<char>(bgrx[i + 1]), static_cast<char>(bgrx[i])};
    out.write(rgb, 3);
  }
  return static_cast<bool>(out);
}

}  // namespace tools
