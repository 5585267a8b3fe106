#pragma once
// Text is drawn smoothed: the pixels on the edges of its letters mix the ink with what lies
// below. Tests that ask which colours a label shows count such a mix as the ink.
//
// Values are either all QRgb or all COLORREF: the test is made byte by byte, whichever byte
// holds which channel.
#include <cstdint>

namespace testsupport {

// Whether pixel lies between ink and background in each of its three colour bytes, give or take
// the one step the painter's rounding may add.
inline bool IsMixOf(uint32_t pixel, uint32_t ink, uint32_t background) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int value = (pixel >> shift) & 0xFF, a = (ink >> shift) & 0xFF, b = (background >> shift) & 0xFF;
    if (value < (a < b ? a : b) - 1 || value > (a < b ? b : a) + 1) return false;
  }
  return true;
}

// Whether pixel is a mix of ink and background nearer the ink: a letter's stroke covers it at
// least half.
inline bool IsMostlyInk(uint32_t pixel, uint32_t ink, uint32_t background) {
  if (!IsMixOf(pixel, ink, background)) return false;
  int toInk = 0, toBackground = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int value = (pixel >> shift) & 0xFF, a = (ink >> shift) & 0xFF, b = (background >> shift) & 0xFF;
    toInk += value > a ? value - a : a - value;
    toBackground += value > b ? value - b : b - value;
  }
  return toInk <= toBackground;
}

// ink for a pixel that mixes ink and background (and is not the background itself), else pixel.
inline uint32_t InkOrPixel(uint32_t pixel, uint32_t ink, uint32_t background) {
  const bool isBackground = ((pixel ^ background) & 0xFFFFFF) == 0;
  return !isBackground && IsMixOf(pixel, ink, background) ? ink : pixel;
}

}  // namespace testsupport
