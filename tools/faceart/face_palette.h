#pragma once
// One 256-colour palette for every image of the face, so that the palette of any face bitmap
// suits all of them: a weighted median cut over the colours the images use, then each pixel
// mapped to its nearest entry. The same images give the same palette, byte for byte.
#include <QImage>
#include <array>
#include <cstdint>
#include <vector>

namespace faceart {

struct Palette {
  std::vector<uint8_t> rgb;  // RGB triples
  int Count() const { return static_cast<int>(rgb.size() / 3); }
};

// The palette of at most 256 colours for all images (opaque RGB32).
Palette BuildPalette(const std::vector<const QImage*>& images);
// The image as palette indices, row after row, top row first.
std::vector<uint8_t> MapToPalette(const QImage& image, const Palette& palette);

}  // namespace faceart
