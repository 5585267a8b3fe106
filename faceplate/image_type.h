#pragma once
// The kind of picture data by its first bytes.
#include <cstddef>
#include <cstdint>

namespace app {

inline constexpr int kImageGif = 1;
inline constexpr int kImageBmp = 3;
inline constexpr int kImageZeroLead = 4;  // longer than 765 bytes, first byte 0
inline constexpr int kImagePcx = 5;
inline constexpr int kImageUnknown = -1;

// 1 for "GIF8", 3 for "BM", 5 for 0A 05 01, 4 for data over 765 bytes that starts with 0,
// otherwise -1.
int GetImageType(const uint8_t* data, size_t length);

}  // namespace app
