// gifconv [--over R,G,B] IN.gif OUT.ppm
// Decodes IN's first image through the player's GIF image class and writes its colours as a
// binary PPM; prints "WIDTHxHEIGHT transparent R,G,B" (or "transparent -"). With --over it
// writes the prepared image drawn (transparent colour left out) on a bitmap of its size filled
// with R,G,B. An image it cannot decode gives a message and status 1.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "faceplate/gif_image.h"
#include "tools/common/bitmap_ppm.h"

namespace {

using framework::CBitmap;
using framework::COLORREF;

int Fail(const std::string& message) {
  std::fprintf(stderr, "gifconv: %s\n", message.c_str());
  return 1;
}

bool ParseColor(const std::string& text, COLORREF& color) {
  int r, g, b;
  char tail;
  if (std::sscanf(text.c_str(), "%d,%d,%d%c", &r, &g, &b, &tail) != 3) return false;
  if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) return false;
  color = framework::RGB(r, g, b);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool over = false;
  COLORREF background = 0;
  if (args.size() >= 2 && args[0] == "--over") {
    if (!ParseColor(args[1], background)) return Fail("--over wants R,G,B with values 0 to 255");
    over = true;
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() != 2) return Fail("usage: gifconv [--over R,G,B] IN.gif OUT.ppm");
  std::ifstream in(args[0], std::ios::binary);
  if (!in) return Fail(args[0] + ": cannot read");
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  app::CGifImage image(data.data(), data.size());
  if (!image.IsValid()) return Fail(args[0] + ": not a GIF image");
  framework::CScreenDC screen;
  bool transparent = false;
  COLORREF key = 0;
  std::unique_ptr<CBitmap> bitmap = image.CreateBitmap(&screen, 2, nullptr, &transparent, &key);
  if (!bitmap) return Fail(args[0] + ": the image cannot be decoded");
  if (over) {
    if (!image.Draw(&screen, 2, nullptr)) return Fail(args[0] + ": the image cannot be decoded");
    bitmap = std::make_unique<CBitmap>();
    bitmap->CreateCompatibleBitmap(&screen, image.GetWidth(), image.GetHeight());
    framework::CDC canvas;
    canvas.CreateCompatibleDC(&screen);
    CBitmap* previous = canvas.SelectObject(bitmap.get());
    canvas.FillSolidRect(framework::CRect{0, 0, image.GetWidth(), image.GetHeight()}, background);
    image.DrawAt(&canvas, 0, 0);
    canvas.SelectObject(previous);
  }
  if (!tools::WriteBitmapPpm(args[1], *bitmap)) return Fail(args[1] + ": cannot write");
  if (transparent)
    std::printf("%dx%d transparent %d,%d,%d\n", image.GetWidth(), image.GetHeight(), framework::GetRValue(key),
                framework::GetGValue(key), framework::GetBValue(key));
  else
    std::printf("%dx%d transparent -\n", image.GetWidth(), image.GetHeight());
  return 0;
}
