#pragma once
// Draws what the player window must show for a faceplate whose images the test made, straight
// from the face's layout rules: where each image goes, which state image a button shows, how a
// mask lets the face show through. It shares nothing with the player's drawing code; program
// bitmaps and system colours come from the framework, which the test reads like the player.
#include <QImage>

#include <map>
#include <string>
#include <vector>

namespace facerender {

// An image of the fixture: every pixel's colour, top row first.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB
  uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

class Canvas {
 public:
  Canvas(int width, int height, uint32_t fill) : m_width(width), m_height(height), m_pixels(size_t(width) * height, fill) {}
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  uint32_t At(int x, int y) const { return m_pixels[size_t(y) * m_width + x]; }
  void Set(int x, int y, uint32_t colour) {
    if (x >= 0 && y >= 0 && x < m_width && y < m_height) m_pixels[size_t(y) * m_width + x] = colour;
  }
  void Fill(int left, int top, int right, int bottom, uint32_t colour) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) Set(x, y, colour);
  }
  // The picture at (x, y); with a mask only where the mask is black; with a key colour, not
  // where the picture has it.
  void Draw(const Picture& picture, int x, int y, const Picture* mask = nullptr, const uint32_t* key = nullptr) {
    for (int py = 0; py < picture.height; ++py)
      for (int px = 0; px < picture.width; ++px) {
        if (mask && mask->At(px, py) != 0) continue;
        if (key && picture.At(px, py) == *key) continue;
        Set(x + px, y + py, picture.At(px, py));
      }
  }
  // Lines of one pixel, ends included.
  void HLine(int x0, int x1, int y, uint32_t colour) {
    for (int x = x0; x <= x1; ++x) Set(x, y, colour);
  }
  void VLine(int x, int y0, int y1, uint32_t colour) {
    for (int y = y0; y <= y1; ++y) Set(x, y, colour);
  }

 private:
  int m_width, m_height;
  std::vector<uint32_t> m_pixels;
};

// A rectangle the face writes text into: its pixels are the expected ones or the text colour,
// and at least one is the text colour.
struct TextArea {
  int left, top, right, bottom;
  uint32_t colour;
  std::string what;
};

}  // namespace facerender
