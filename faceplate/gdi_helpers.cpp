/*
 * Loads palettes and device bitmaps for the faceplate and draws them. Bitmap data is sought in the
 * loaded faceplate first, then in the program's resource module. DIBToDDB turns a program DIB into
 * a device bitmap for a context, and the on-screen wrapper runs it on the screen's context with
 * the palette realised. The drawing helpers select back the palettes, bitmaps, pens and colours
 * they select, BitmapContext and MonoColors doing so at scope end. The last two functions only
 * compute rectangles.
 */
#include "faceplate/gdi_helpers.h"

#include <cstring>
#include <vector>

#include "faceplate/faceplate_bitmaps.h"
#include "framework/dib.h"
#include "framework/resource/resource_module.h"

namespace app {

using framework::BITMAPINFO;
using framework::BITMAPINFOHEADER;
using framework::RGB;

namespace {

// The packed DIB of bitmap resource id: the faceplate's first, then the program's.
const std::vector<uint8_t>* FindBitmapResource(uint32_t id) {
  // While a faceplate is loaded its answer stands, even when it has no such bitmap; the program's
  // module is asked only when there is no faceplate.
  if (FaceplateBitmaps* faceplate = TheFaceplateBitmaps()) return faceplate->FindBitmapResource(id);
  auto module = framework::AppResourceModule();
  return module ? module->FindBitmap(id) : nullptr;
}

// A memory context holding bitmap, with palette selected and realised; restores on scope end.
class BitmapContext {
 public:
  BitmapContext(CDC* model, CBitmap* bitmap, CPalette* palette) {
    m_dc.CreateCompatibleDC(model);
    // The palette is selected and realised before the bitmap, so colour conversions through this
    // context use it.
    if (palette) m_dc.SelectPalette(palette, false), m_dc.RealizePalette();
    m_previous = m_dc.SelectObject(bitmap);
  }
  // Selecting the previous bitmap back leaves the caller's bitmap unselected before m_dc is
  // destroyed.
  ~BitmapContext() { m_dc.SelectObject(m_previous); }
  CDC* operator->() { return &m_dc; }
  CDC* get() { return &m_dc; }

 private:
  CDC m_dc;
  CBitmap* m_previous = nullptr;
};

// Sets white background and black text on dc for the conversions between monochrome and
// colour; restores on scope end.
class MonoColors {
 public:
  // In blits between monochrome and colour, GDI maps 1 bits to the background colour and 0 bits to
  // the text colour, so white and black keep the bits' meaning.
  explicit MonoColors(CDC* dc)
      : m_dc(dc), m_bk(dc->SetBkColor(RGB(255, 255, 255))), m_text(dc->SetTextColor(RGB(0, 0, 0))) {}
  ~MonoColors() { m_dc->SetBkColor(m_bk), m_dc->SetTextColor(m_text); }

 private:
  CDC* m_dc;
  COLORREF m_bk, m_text;
};

}  // namespace

std::unique_ptr<CPalette> CreateDIBPalette(const uint8_t* dib, size_t size) {
  BITMAPINFOHEADER header;
  if (!framework::ReadDibHeader(dib, size, header)) return nullptr;
  uint64_t count = header.biClrUsed;
  // A zero count with eight bits or fewer means a full table: 4 bits give 16 entries and 8 bits
  // give 256. Deeper bitmaps keep zero.
  if (count == 0 && header.biBitCount <= 8) count = 1u << header.biBitCount;
  auto palette = std::make_unique<CPalette>();
  if (count == 0) {
    std::vector<framework::PALETTEENTRY> entries(20);
    framework::CPalette::DefaultPalette()->GetPaletteEntries(0, 20, entries.data());
    std::vector<uint8_t> buffer(sizeof(framework::LOGPALETTE) + 20 * sizeof(framework::PALETTEENTRY));
    auto* logPalette = reinterpret_cast<framework::LOGPALETTE*>(buffer.data());
    logPalette->palNumEntries = 20;
    std::memcpy(logPalette->palPalEntry, entries.data(), 20 * sizeof(framework::PALETTEENTRY));
    palette->CreatePalette(logPalette);
    return palette;
  }
  // Each table entry takes four bytes after the header; more than 256 entries, or a table running
  // past size, is refused.
  if (count > 256 || count * 4 > size - header.biSize) return nullptr;
  std::vector<uint8_t> buffer(sizeof(framework::LOGPALETTE) + count * sizeof(framework::PALETTEENTRY));
  auto* logPalette = reinterpret_cast<framework::LOGPALETTE*>(buffer.data());
  logPalette->palVersion = 0x300;
  logPalette->palNumEntries = static_cast<uint16_t>(count);
  const uint8_t* table = dib + header.biSize;
  // Table entries are stored blue, green, red, reserved; they become red, green, blue with no
  // flags.
  for (uint64_t i = 0; i < count; ++i)
    logPalette->palPalEntry[i] = {table[i * 4 + 2], table[i * 4 + 1], table[i * 4], 0};
  palette->CreatePalette(logPalette);
  return palette;
}

std::unique_ptr<CPalette> LoadDIBPalette(uint32_t id) {
  const std::vector<uint8_t>* dib = FindBitmapResource(id);
  return dib ? CreateDIBPalette(dib->data(), dib->size()) : nullptr;
}

std::unique_ptr<CBitmap> DIBToDDB(CDC* dc, uint32_t id, CPalette* palette, bool allowProgram, bool* transparent,
                                  COLORREF* transparentColor) {
  // Cleared first, so a failed load or a program bitmap reports no transparency.
  if (transparent) *transparent = false;
  if (transparentColor) *transparentColor = 0;
  if (FaceplateBitmaps* faceplate = TheFaceplateBitmaps()) {
    if (auto bitmap = faceplate->LoadFaceplateBitmap(dc, id, palette, transparent, transparentColor)) return bitmap;
  }
  if (!allowProgram) return nullptr;
  auto module = framework::AppResourceModule();
  const std::vector<uint8_t>* dib = module ? module->FindBitmap(id) : nullptr;
  BITMAPINFOHEADER header;
  if (!dib || !framework::ReadDibHeader(dib->data(), dib->size(), header)) return nullptr;
  uint64_t colors = framework::DibColorCount(header);
  // The bits follow the header and colour table: a 40-byte header with 256 colours puts them at 40
  // + 1024 = 1064.
  uint64_t bitsAt = header.biSize + colors * 4;
  if (colors > 256 || bitsAt > dib->size()) return nullptr;
  // The header and table copied to aligned memory for SetDIBits.
  std::vector<uint32_t> info((bitsAt + 3) / 4);
  std::memcpy(info.data(), dib->data(), bitsAt);
  // The header ReadDibHeader filled in replaces the raw one at the front of the copy, so SetDIBits
  // gets the parsed fields.
  std::memcpy(info.data(), &header, sizeof(header));
  // A negative height marks a top-down DIB; the row count is its magnitude.
  int rows = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  auto bitmap = std::make_unique<CBitmap>();
  if (header.biWidth <= 0 || rows <= 0 || !bitmap->CreateCompatibleBitmap(dc, header.biWidth, rows)) return nullptr;
  // Fewer rows converted than the DIB holds counts as failure and gives null.
  if (framework::SetDIBits(dc, bitmap.get(), 0, static_cast<framework::UINT>(rows), dib->data() + bitsAt,
                           reinterpret_cast<const BITMAPINFO*>(info.data()), framework::DIB_RGB_COLORS,
                           dib->size() - bitsAt) != rows)
    return nullptr;
  return bitmap;
}

std::unique_ptr<CBitmap> CreateBitmapFromDIBOnScreen(uint32_t id, CPalette* palette, bool allowProgram, bool* transparent,
                                                     COLORREF* transparentColor) {
  framework::CScreenDC screen;
  // The palette is realised on the screen so the conversion maps colours through it; the old
  // palette is selected back afterwards.
  CPalette* previous = palette ? screen.SelectPalette(palette, false) : nullptr;
  if (palette) screen.RealizePalette();
  MonoColors colors(&screen);
  auto bitmap = DIBToDDB(&screen, id, palette, allowProgram, transparent, transparentColor);
  if (palette) screen.SelectPalette(previous, false);
  return bitmap;
}

std::unique_ptr<CBitmap> LoadFaceplateBitmap(uint32_t id, CPalette* palette, bool allowProgram, bool* transparent,
                                             COLORREF* transparentColor) {
  // Only the low 16 bits of id are kept, so 0x12345 loads 0x2345.
  return CreateBitmapFromDIBOnScreen(id & 0xFFFF, palette, allowProgram, transparent, transparentColor);
}

void FillSolidRect(CDC* dc, const CRect& rect, COLORREF color) {
  framework::CBrush brush(color);
  dc->FillRect(rect, &brush);
}

CSize DrawBitmap(CDC* dc, CBitmap* bitmap, CPalette* palette, int x, int y, int width, int height, int sourceX, int sourceY,
                 CBitmap* mask) {
  if (!dc || !bitmap || bitmap->IsNull()) return CSize{};
  CPalette* previousPalette = palette ? dc->SelectPalette(palette, false) : nullptr;
  if (palette) dc->RealizePalette();
  BitmapContext image(dc, bitmap, palette);
  // -1 stands for the bitmap's own size; any other value is used as given.
  if (width == -1) width = bitmap->GetSize().cx;
  if (height == -1) height = bitmap->GetSize().cy;
  if (!mask) {
    dc->BitBlt(x, y, width, height, image.get(), sourceX, sourceY, framework::SRCCOPY);
  } else {
    // target ^ image, & mask, ^ image: the image where the mask is black, the target where
    // white; one pass instead of an off-screen copy and four blits, with the same result.
    BitmapContext masks(dc, mask, nullptr);
    // All three contexts get a white background and black text, so the mask and any monochrome
    // image convert the same way. These guards and the mask context end with this block, before
    // the palette is selected back.
    MonoColors targetColors(dc), imageColors(image.get()), maskColors(masks.get());
    dc->MaskedBlt(x, y, width, height, image.get(), sourceX, sourceY, masks.get(), sourceX, sourceY);
  }
  if (palette) dc->SelectPalette(previousPalette, false);
  return CSize{width, height};
}

void Draw3DFrame(CDC* dc, const CRect& rect, COLORREF topLeft, COLORREF bottomRight, int n) {
  if (!dc) return;
  framework::CPen light(framework::PS_SOLID, 1, topLeft), dark(framework::PS_SOLID, 1, bottomRight);
  framework::CPen* previous = dc->SelectObject(&light);
  // Ring i lies i pixels outside rect. The last LineTo goes to bottom + i + 1 because LineTo stops
  // one pixel short of its end point.
  for (int i = 1; i <= n; ++i) {
    dc->MoveTo(rect.right + i, rect.top - i);
    dc->LineTo(rect.left - i, rect.top - i);
    dc->LineTo(rect.left - i, rect.bottom + i + 1);
  }
  dc->SelectObject(&dark);
  for (int i = 1; i <= n; ++i) {
    // The dark lines start one row below the light top line, so the top-right corner pixel keeps
    // the light colour.
    dc->MoveTo(rect.right + i, rect.top - i + 1);
    dc->LineTo(rect.right + i, rect.bottom + i);
    dc->LineTo(rect.left - i, rect.bottom + i);
  }
  dc->SelectObject(previous);
}

void DrawTransparentBitmap(CDC* dc, CBitmap* bitmap, int x, int y, int width, int height, COLORREF key, CPalette* palette,
                           bool stretch) {
  if (!dc || !bitmap || bitmap->IsNull()) return;
  BitmapContext image(dc, bitmap, palette);
  // The image context takes dc's mapping mode, so DPtoLP gives the bitmap's size in dc's logical
  // units.
  image->SetMapMode(dc->GetMapMode());
  CSize size = bitmap->GetSize();
  image->DPtoLP(&size);
  int w = size.cx, h = size.cy;

  // The bitmap's own pixels, put back at the end.
  CBitmap saved;
  // The copy is needed because the bitmap itself is ANDed with the inverse mask below and would
  // otherwise stay black at the key pixels.
  saved.CreateCompatibleBitmap(dc, w, h);
  BitmapContext save(dc, &saved, nullptr);
  save->BitBlt(0, 0, w, h, image.get(), 0, 0, framework::SRCCOPY);

  // Mask: white (1) where the bitmap has the key colour; and its inverse.
  CBitmap maskBitmap, inverseBitmap;
  maskBitmap.CreateBitmap(w, h, 1, 1, nullptr);
  inverseBitmap.CreateBitmap(w, h, 1, 1, nullptr);
  BitmapContext mask(dc, &maskBitmap, nullptr), inverse(dc, &inverseBitmap, nullptr);
  // A colour-to-monochrome blit sets to 1 every pixel equal to the source's background colour, so
  // making key the background marks the key pixels.
  COLORREF imageBk = image->SetBkColor(key);
  mask->BitBlt(0, 0, w, h, image.get(), 0, 0, framework::SRCCOPY);
  image->SetBkColor(imageBk);
  inverse->BitBlt(0, 0, w, h, mask.get(), 0, 0, framework::NOTSRCCOPY);

  // Every context that turns a mask into colours gets black text on white.
  CBitmap work;
  work.CreateCompatibleBitmap(dc, w, h);
  // With stretch, the width x height area of dc is scaled into a w x h working copy.
  BitmapContext off(dc, &work, palette);
  MonoColors offColors(off.get()), imageColors(image.get());
  if (stretch) {
    off->SetStretchBltMode(framework::COLORONCOLOR);
    off->StretchBlt(0, 0, w, h, dc, x, y, width, height, framework::SRCCOPY);
  } else {
    off->BitBlt(0, 0, w, h, dc, x, y, framework::SRCCOPY);
  }
  // Work AND mask keeps the background only at key pixels, and image AND inverse keeps the image
  // only elsewhere; the OR then joins them.
  off->BitBlt(0, 0, w, h, mask.get(), 0, 0, framework::SRCAND);
  image->BitBlt(0, 0, w, h, inverse.get(), 0, 0, framework::SRCAND);
  off->BitBlt(0, 0, w, h, image.get(), 0, 0, framework::SRCPAINT);
  if (stretch) {
    int previousMode = dc->SetStretchBltMode(framework::HALFTONE);
    // Halftone is used for the scaling back to width x height; the context's own mode is restored
    // afterwards.
    dc->StretchBlt(x, y, width, height, off.get(), 0, 0, w, h, framework::SRCCOPY);
    dc->SetStretchBltMode(previousMode);
  } else {
    dc->BitBlt(x, y, w, h, off.get(), 0, 0, framework::SRCCOPY);
  }
  image->BitBlt(0, 0, w, h, save.get(), 0, 0, framework::SRCCOPY);
}

double FitRectKeepAspect(const CRect& source, const CRect& target, CRect& out) {
  // An empty source gives an empty rectangle at target's centre and a scale of 0.
  if (source.Width() <= 0 || source.Height() <= 0) {
    out = CRect{};
    CenterRect(target, out);
    return 0.0;
  }
  // The smaller ratio makes both sides fit: source 200x100 in target 0,0,100,100 gives min(0.5,
  // 1.0) = 0.5, so out is 100x50 with its top at 25.
  double scale = std::min(static_cast<double>(target.Width()) / source.Width(),
                          static_cast<double>(target.Height()) / source.Height());
  // The scaled sides are truncated, not rounded.
  out = CRect{0, 0, static_cast<int>(source.Width() * scale), static_cast<int>(source.Height() * scale)};
  CenterRect(target, out);
  return scale;
}

void CenterRect(const CRect& outer, CRect& rect) {
  int width = rect.Width(), height = rect.Height();
  // Halves are integer divisions: outer 0..101 and a width of 11 give left = 0 + 50 - 5 = 45.
  rect.left = outer.left + outer.Width() / 2 - width / 2;
  rect.top = outer.top + outer.Height() / 2 - height / 2;
  rect.right = rect.left + width;
  rect.bottom = rect.top + height;
}

}  // namespace app
