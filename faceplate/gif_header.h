#pragma once
// What the blocks in front of a GIF's first image say: the signature, the colour tables, the
// graphic control extension's transparent index and the first image's descriptor.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace app {

// Larger images are refused before anything is allocated for them.
inline constexpr int kLargestGifSide = 4096;

struct GifHeader {
  int version = 0;  // 0 "GIF87a", 1 "GIF89a"
  int width = 0, height = 0;
  bool interlaced = false;
  // The image's colour table (its local one when present, else the global one), RGB triples;
  // entries past colorCount are zero.
  std::array<uint8_t, 256 * 3> colors{};
  int colorCount = 0;
  bool transparent = false;
  int transparentIndex = 0;
  size_t dataOffset = 0;  // the LZW minimum code size byte
};

// Reads the header and the blocks up to the first image. False when the data is not a GIF, ends
// early, has an image of no or too large a size, or has no image.
bool ParseGifHeader(std::span<const uint8_t> data, GifHeader& header);

}  // namespace app
