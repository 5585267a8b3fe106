/*
 * DecodeWithPlayer wraps the GIF bytes in the player's image object and asks it for a bitmap that
 * fits a screen device context. BitmapRgb reads that bitmap back at four bytes a pixel and keeps
 * bytes 2, 1 and 0 of each, so the result is RGB in the same RgbImage form the reference decoders
 * give.
 */
#pragma once
// The player's decode of a GIF as RGB bytes: the device bitmap CGifImage::CreateBitmap makes.
#include <memory>
#include <vector>

#include "faceplate/gif_image.h"
#include "reference_decoders.h"

namespace giftest {

inline RgbImage BitmapRgb(framework::CBitmap& bitmap) {
  RgbImage result;
  framework::CSize size = bitmap.GetSize();
  std::vector<uint8_t> bgrx(static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy) * 4);
  // If fewer than width × height × 4 bytes come back, ok stays false.
  if (bitmap.GetBitmapBits(static_cast<uint32_t>(bgrx.size()), bgrx.data()) != bgrx.size()) return result;
  result.ok = true;
  result.width = size.cx;
  result.height = size.cy;
  for (size_t i = 0; i < bgrx.size(); i += 4) result.rgb.insert(result.rgb.end(), {bgrx[i + 2], bgrx[i + 1], bgrx[i]});
  return result;
}

inline RgbImage DecodeWithPlayer(const std::vector<uint8_t>& data) {
  app::CGifImage image(data.data(), data.size());
  framework::CScreenDC screen;
  std::unique_ptr<framework::CBitmap> bitmap = image.CreateBitmap(&screen, 2, nullptr, nullptr, nullptr);
  return bitmap ? BitmapRgb(*bitmap) : RgbImage{};
}

}  // namespace giftest
