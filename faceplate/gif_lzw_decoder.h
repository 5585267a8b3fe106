#pragma once
// The LZW decoder of GIF image data: codes read least significant bit first from the image's
// sub-blocks, variable width from the minimum code size + 1 up to 12 bits.
#include <cstddef>
#include <cstdint>
#include <span>

namespace app {

// Result codes of DecodeGifLzw.
// The widest LZW code a GIF holds, in bits.
inline constexpr int kGifMaxCodeWidth = 12;
inline constexpr int kGifDecodeOk = 0;
inline constexpr int kGifDecodeBadCodeSize = -20;  // minimum code size outside 2 to 8
inline constexpr int kGifDecodeDataEnded = -21;    // the sub-blocks end before the last pixel

struct GifLzwResult {
  int status = kGifDecodeOk;
  size_t pixels = 0;    // pixels written
  int badCodes = 0;     // codes beyond the next free code, taken as the next free one
};

// Decodes the image data that starts at data[0] (the minimum code size byte, then sub-blocks)
// into out, pixel after pixel, until out is full or the end code comes. Every read is bounded
// by data; nothing past out is written. Data that ends before out is full (without an end code)
// is kGifDecodeDataEnded; an end code before that leaves the rest as it was.
GifLzwResult DecodeGifLzw(std::span<const uint8_t> data, std::span<uint8_t> out);

}  // namespace app
