#pragma once
// A faceplate made of test images: each a solid colour with a one-pixel border of another, each
// mask black with a white hole, every colour distinct; written as GIFs and packed by fptpack.
#include <QImage>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "faceplate/gif_test_writer.h"
#include "framework/gdi_objects.h"
#include "support/face_renderer.h"

namespace facefixture {

using facerender::Picture;

inline Picture Solid(int width, int height, uint32_t fill, uint32_t border) {
  Picture picture{width, height, std::vector<uint32_t>(size_t(width) * height, fill)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (x == 0 || y == 0 || x == width - 1 || y == height - 1) picture.rgb[size_t(y) * width + x] = border;
  return picture;
}

// The program's own bitmap, as the framework loads it; empty when the program has none.
inline Picture ProgramBitmap(uint32_t id) {
  framework::CBitmap bitmap;
  Picture picture;
  if (!bitmap.LoadBitmap(id)) return picture;
  const QImage image = bitmap.Image().convertToFormat(QImage::Format_RGB32);
  picture.width = image.width(), picture.height = image.height();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) picture.rgb.push_back(image.pixel(x, y) & 0xFFFFFF);
  return picture;
}

// Black (the image shows) with a white hole (the face shows through) in the middle.
inline Picture Mask(int width, int height) {
  Picture picture{width, height, std::vector<uint32_t>(size_t(width) * height, 0)};
  for (int y = height / 4; y < height * 3 / 4; ++y)
    for (int x = width / 4; x < width * 3 / 4; ++x) picture.rgb[size_t(y) * width + x] = 0xFFFFFF;
  return picture;
}

// The picture as a GIF with a table of up to 4 colours; transparent: that colour is marked so.
inline std::vector<uint8_t> ToGif(const Picture& picture, const uint32_t* transparent = nullptr) {
  giftest::GifPicture gif;
  gif.width = picture.width, gif.height = picture.height;
  gif.minimumCodeSize = 2;
  std::vector<uint32_t> table;
  for (uint32_t c : picture.rgb) {
    size_t i = 0;
    while (i < table.size() && table[i] != c) ++i;
    if (i == table.size()) table.push_back(c);
    gif.pixels.push_back(static_cast<uint8_t>(i));
  }
  table.resize(4, 0x000000);
  for (uint32_t c : table) gif.colors.insert(gif.colors.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
  if (transparent)
    for (size_t i = 0; i < table.size(); ++i)
      if (table[i] == *transparent) gif.transparentIndex = static_cast<int>(i);
  return giftest::WriteGif(gif);
}

// The faceplate image number of a program bitmap.
inline int ImageNumber(int bitmapId) {
  static const std::map<int, int> numbers{
      {476, 1},  {380, 2},  {158, 3},  {546, 4},  {385, 5},  {388, 6},  {372, 7},  {371, 8},  {412, 9},  {411, 10},
      {136, 11}, {137, 12}, {386, 13}, {387, 14}, {134, 15}, {135, 16}, {414, 17}, {413, 18}, {157, 19}, {545, 20},
      {384, 21}, {390, 22}, {468, 23}, {467, 24}, {469, 25}, {381, 28}, {374, 29}, {547, 30}, {375, 31}, {549, 32},
      {539, 33}, {540, 34}, {542, 35}, {541, 36}, {400, 37}, {439, 38}, {437, 39}, {436, 40}, {479, 41}, {485, 42}};
  return numbers.at(bitmapId);
}

struct Faceplate {
  std::map<int, Picture> bitmaps;  // by program bitmap id
  uint32_t artKey = 0;             // the Art picture's transparent colour
  std::string layout;

  // Writes the GIFs and the layout into folder and packs them into path; fptpack's status.
  int Pack(const std::string& folder, const std::string& path, const std::string& fptpack) const {
    std::string command = "'" + fptpack + "' -o '" + path + "' '" + folder + "layout.txt'";
    std::ofstream(folder + "layout.txt") << layout;
    for (const auto& [id, picture] : bitmaps) {
      const std::string gif = folder + "image" + std::to_string(id) + ".gif";
      const std::vector<uint8_t> bytes = ToGif(picture, id == 479 ? &artKey : nullptr);
      std::ofstream(gif, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      command += " " + std::to_string(ImageNumber(id)) + "='" + gif + "'";
    }
    return std::system((command + " > /dev/null").c_str());
  }
};

// Text colours the layout sets (distinct from every image colour).
inline constexpr uint32_t kLinkText = 0x0A141E, kLinkDisabled = 0x28323C, kInfoText = 0x46505A;
inline constexpr uint32_t kTabText = 0x646E78, kTabDisabled = 0x828C96, kPanelText = 0xA0AAB4;

inline std::string Layout(const std::string& mediaExtra = {}) {
  return "<faceplate><name>Screen Test</name><transport><button>"
         "<text enabled=\"10,20,30\" disabled=\"40,50,60\"><text color=\"70,80,90\"></transport>"
         "<media><button><text enabled=\"100,110,120\" disabled=\"130,140,150\"><text color=\"160,170,180\">" +
         mediaExtra + "</media></faceplate>";
}

// Every image of the face, in colours of their own.
inline Faceplate MakeFaceplate() {
  Faceplate f;
  uint32_t next = 0;
  // Distinct for up to 256 colours: the blue channel alone runs through every value once.
  auto colour = [&next] {
    ++next;
    return ((next * 37 + 9) % 256) << 16 | ((next * 91 + 40) % 256) << 8 | ((next * 53 + 80) % 256);
  };
  auto solid = [&](int id, int w, int h) { f.bitmaps[id] = Solid(w, h, colour(), colour()); };
  solid(476, 317, 20);
  solid(380, 317, 101);
  solid(381, 317, 207);
  for (int id : {412, 411, 136, 137, 386, 387, 134, 135, 414, 413}) solid(id, 28, 20);
  solid(157, 120, 6), f.bitmaps[545] = Mask(120, 6);
  solid(384, 10, 14), f.bitmaps[390] = Mask(10, 14);
  solid(158, 8, 60), f.bitmaps[546] = Mask(8, 60);
  solid(385, 14, 10), f.bitmaps[388] = Mask(14, 10);
  for (int id : {468, 467, 469}) solid(id, 50, 28);
  solid(372, 6, 30), solid(371, 6, 30);
  solid(374, 8, 150), f.bitmaps[547] = Mask(8, 150);
  solid(375, 14, 10), f.bitmaps[549] = Mask(14, 10);
  for (int id : {539, 540, 542, 541}) solid(id, 50, 24);
  f.bitmaps[400] = Mask(50, 24), f.bitmaps[439] = Mask(50, 24);
  // The Art picture: a frame in its transparent colour around a solid middle.
  f.artKey = colour();
  f.bitmaps[479] = Solid(60, 40, colour(), f.artKey);
  f.layout = Layout();
  return f;
}

}  // namespace facefixture
