// Any bytes as a GIF: the constructor, CreateBitmap, Draw and DrawAt (1:1, stretched, through
// the transparent colour) and the GIF87a writer. A bitmap always has the image's size, and what
// the writer writes (for images up to a megapixel, to keep runs quick) decodes again to the
// same pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "faceplate/gif_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Copied so that a read past the end is seen.
  std::vector<uint8_t> bytes(data, data + size);
  app::CGifImage image(bytes.data(), bytes.size());
  framework::CScreenDC screen;
  bool transparent = false;
  framework::COLORREF key = 0;
  auto bitmap = image.CreateBitmap(&screen, 2, nullptr, &transparent, &key);
  if (bitmap && bitmap->GetSize() != framework::CSize{image.GetWidth(), image.GetHeight()}) std::abort();
  if (!image.Draw(&screen, 2, nullptr)) return 0;
  framework::CBitmap canvas;
  canvas.CreateBitmap(64, 48);
  framework::CDC dc;
  dc.CreateCompatibleDC(&screen);
  framework::CBitmap* previous = dc.SelectObject(&canvas);
  image.DrawAt(&dc, 3, 5);
  image.DrawAt(&dc, -1, -1, 17, 9, true);
  dc.SelectObject(previous);
  if (bitmap && image.GetWidth() * image.GetHeight() <= (1 << 20)) {
    // The decoded pixels were kept by CreateBitmap and freed by Draw: the writer reads the
    // prepared bitmap back.
    std::ostringstream stream;
    if (!image.SaveToStream(stream)) std::abort();
    std::string written = stream.str().substr(4);
    app::CGifImage again(reinterpret_cast<const uint8_t*>(written.data()), written.size());
    auto back = again.CreateBitmap(&screen, 2, nullptr, nullptr, nullptr);
    if (!back || back->GetSize() != bitmap->GetSize()) std::abort();
    std::vector<uint8_t> a(static_cast<size_t>(image.GetWidth()) * image.GetHeight() * 4), b(a.size());
    bitmap->GetBitmapBits(static_cast<uint32_t>(a.size()), a.data());
    back->GetBitmapBits(static_cast<uint32_t>(b.size()), b.data());
    if (a != b) std::abort();
  }
  return 0;
}
