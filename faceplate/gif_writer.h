#pragma once
// The GIF87a writer: one image at (0, 0) with a global colour table and LZW-coded indices.
#include <atomic>
#include <cstdint>
#include <ostream>
#include <vector>

namespace app {

// Writes a whole GIF87a file: width x height indices (row after row) into a table of 2^bits
// colours (RGB triples, bits 1 to 8). False when cancel is set meanwhile or the indices do not
// match the size.
bool WriteGif87a(std::ostream& out, int width, int height, const uint8_t* colors, int bits,
                 const std::vector<uint8_t>& indices, const std::atomic<bool>& cancel);

// The first of count colours (RGB triples) with the smallest sum of squared differences.
uint8_t NearestColorIndex(const uint8_t* colors, int count, int red, int green, int blue);

}  // namespace app
