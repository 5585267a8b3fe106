#pragma once
// The files faceart writes: 8-bit and 1-bit BMP files for the resource script, GIF87a images for
// the faceplate, a monochrome cursor file.
#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/faceart/face_palette.h"

namespace faceart {

// indices (width x height, top row first) into palette as an 8-bit BMP file.
std::vector<uint8_t> IndexedBmp(int width, int height, const std::vector<uint8_t>& indices, const Palette& palette);
// A mask (black where the image shows, white elsewhere) as a 1-bit BMP file.
std::vector<uint8_t> MaskBmp(const QImage& mask);
// The same pictures as GIF87a files.
std::vector<uint8_t> IndexedGif(int width, int height, const std::vector<uint8_t>& indices, const Palette& palette);
std::vector<uint8_t> MaskGif(const QImage& mask);
// A 32 x 32 monochrome cursor: white where color is light, black where dark, transparent where
// transparent is set in shape (alpha below half).
std::vector<uint8_t> MonochromeCursor(const QImage& shape, int hotX, int hotY);

// Writes bytes to path; false when that fails.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace faceart
