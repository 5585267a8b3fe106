#pragma once
// The files a script names: bitmap files become DIBs (the file header dropped, the pixels
// placed right behind the colour table), icon and cursor files are checked and kept whole.
#include <cstdint>
#include <string>
#include <vector>

namespace rc {

// Replaces the file bytes by the DIB; false with the reason for a file that is not a bitmap
// this program can draw (uncompressed, 1 to 32 bits per pixel).
bool BitmapFileToDib(std::vector<uint8_t>& bytes, std::string& problem);
bool CheckIconFile(const std::vector<uint8_t>& bytes, bool cursor, std::string& problem);

}  // namespace rc
