#pragma once
// The two decoders the player's GIF decoding is checked against: giflib (DGifSlurp) in this
// process and PIL in a Python process. Each gives the first image as RGB bytes.
#include <gif_lib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/test_data_dir.h"

namespace giftest {

struct RgbImage {
  bool ok = false;
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  bool operator==(const RgbImage&) const = default;
};

inline RgbImage DecodeWithGiflib(const std::string& path) {
  RgbImage result;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return result;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
    const SavedImage& image = gif->SavedImages[0];
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    if (map) {
      result.ok = true;
      result.width = image.ImageDesc.Width;
      result.height = image.ImageDesc.Height;
      for (int i = 0; i < result.width * result.height; ++i) {
        int index = image.RasterBits[i];
        GifColorType c = index < map->ColorCount ? map->Colors[index] : GifColorType{0, 0, 0};
        result.rgb.insert(result.rgb.end(), {c.Red, c.Green, c.Blue});
      }
    }
  }
  DGifCloseFile(gif, &error);
  return result;
}

// PIL's decodes of the files, one Python run for all of them.
inline std::vector<RgbImage> DecodeWithPil(const std::vector<std::string>& paths) {
  std::filesystem::path script = std::filesystem::path(tavoro_test_data_dir()).parent_path() / "faceplate" / "pil_decode.py";
  std::string command = "/usr/bin/python3 '" + script.string() + "'";
  for (const auto& p : paths) command += " '" + p + "'";
  std::vector<RgbImage> results(paths.size());
  if (std::system(command.c_str()) != 0) return results;
  for (size_t i = 0; i < paths.size(); ++i) {
    std::ifstream in(paths[i] + ".pil", std::ios::binary);
    std::string header;
    std::getline(in, header);
    RgbImage& r = results[i];
    if (std::sscanf(header.c_str(), "%d %d", &r.width, &r.height) != 2) continue;
    r.rgb.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    r.ok = r.rgb.size() == static_cast<size_t>(r.width) * static_cast<size_t>(r.height) * 3;
  }
  return results;
}

}  // namespace giftest
