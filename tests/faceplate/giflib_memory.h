#pragma once
// giflib decoding GIF data from memory, as the benchmarks' peer: DGifSlurp of the whole file
// and, when asked, the first image's indices turned into 32-bit pixels (0xAARRGGBB).
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace giftest {

struct GifMemory {
  const std::vector<uint8_t>* data;
  size_t at = 0;
};

inline int ReadGifMemory(GifFileType* gif, GifByteType* out, int count) {
  auto* memory = static_cast<GifMemory*>(gif->UserData);
  size_t n = std::min(static_cast<size_t>(count), memory->data->size() - memory->at);
  std::memcpy(out, memory->data->data() + memory->at, n);
  memory->at += n;
  return static_cast<int>(n);
}

// False when giflib refuses the data.
inline bool GiflibDecode(const std::vector<uint8_t>& data, bool toRgb, std::vector<uint32_t>& pixels) {
  GifMemory memory{&data};
  int error = 0;
  GifFileType* gif = DGifOpen(&memory, ReadGifMemory, &error);
  if (!gif) return false;
  bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0;
  if (ok && toRgb) {
    const SavedImage& image = gif->SavedImages[0];
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    uint32_t table[256] = {};
    for (int i = 0; map && i < map->ColorCount; ++i)
      table[i] = 0xFF000000u | (map->Colors[i].Red << 16) | (map->Colors[i].Green << 8) | map->Colors[i].Blue;
    size_t count = static_cast<size_t>(image.ImageDesc.Width) * static_cast<size_t>(image.ImageDesc.Height);
    pixels.resize(count);
    for (size_t i = 0; i < count; ++i) pixels[i] = table[image.RasterBits[i]];
  }
  DGifCloseFile(gif, &error);
  return ok;
}

}  // namespace giftest
