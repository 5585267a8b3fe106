// The drawing helpers and the prepared images' painting, read back pixel by pixel.
#include <gtest/gtest.h>

#include "faceplate/faceplate_bitmaps.h"
#include "faceplate/gdi_helpers.h"
#include "framework/resource/resource_module.h"
#include "gif_test_writer.h"
#include "player_decode.h"
#include "support/app_resource_module_scope.h"

using namespace framework;
using app::CGifImage;

namespace {

// A memory device context with a new bitmap of the given size selected into it. The destructor
// body selects the earlier bitmap back and runs before the members are destroyed, so the canvas
// bitmap is no longer selected when it goes.
struct Canvas {
  Canvas(int width, int height) {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateBitmap(width, height);
    previous = dc.SelectObject(&bitmap);
  }
  ~Canvas() { dc.SelectObject(previous); }
  void Fill(COLORREF color) { dc.FillSolidRect(CRect{0, 0, bitmap.GetSize().cx, bitmap.GetSize().cy}, color); }
  CDC dc;
  CBitmap bitmap;
  CBitmap* previous = nullptr;
};

// A bitmap from rows of letters: '.' black, 'W' white, else a colour of its own.
CBitmap Picture(const std::vector<std::string>& rows) {
  CBitmap bitmap;
  bitmap.CreateBitmap(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap* previous = dc.SelectObject(&bitmap);
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) {
      char c = rows[y][x];
      dc.SetPixel(static_cast<int>(x), static_cast<int>(y), c == '.' ? RGB(0, 0, 0) : c == 'W' ? RGB(255, 255, 255) : RGB(c, 2 * c, 3));
    }
  dc.SelectObject(previous);
  return bitmap;
}

// Uses the same mapping as Picture, so expected pixels can be worked out from the letters alone.
COLORREF LetterColor(char c) { return c == '.' ? RGB(0, 0, 0) : c == 'W' ? RGB(255, 255, 255) : RGB(c, 2 * c, 3); }

}  // namespace

TEST(GdiHelpers, DrawBitmapThroughAMaskKeepsTheTargetWhereTheMaskIsWhite) {
  CBitmap image = Picture({"ab.c", "d.ef", "gh.."});
  CBitmap mask = Picture({"..WW", "W..W", "...."});
  CBitmap monoMask;
  // Each row is padded to two bytes. 0x30 sets pixels 2 and 3 of the first row ("..WW"), and 0x90
  // sets pixels 0 and 3 of the second ("W..W").
  const uint8_t monoBits[] = {0x30, 0, 0x90, 0, 0x00, 0};  // the same mask, one bit a pixel
  monoMask.CreateBitmap(4, 3, 1, 1, monoBits);
  // Each mask is tried under two text colours, and the expected pixels do not change with them.
  for (CBitmap* m : {&mask, &monoMask})
    for (COLORREF text : {RGB(0, 0, 0), RGB(200, 0, 100)}) {
      Canvas target(8, 6);
      target.Fill(RGB(9, 99, 199));
      target.dc.SetTextColor(text);
      target.dc.SetBkColor(RGB(1, 2, 3));
      // At (2, 1) with -1 for width and height, the whole 4 x 3 bitmap is drawn from its origin,
      // and the returned size says so.
      EXPECT_EQ(app::DrawBitmap(&target.dc, &image, nullptr, 2, 1, -1, -1, 0, 0, m), (CSize{4, 3}));
      const char* imageRows[] = {"ab.c", "d.ef", "gh.."};
      const char* maskRows[] = {"..WW", "W..W", "...."};
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
          bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
          // A black mask pixel lets the image through; a white one keeps the target's fill colour.
          bool shows = inside && maskRows[y - 1][x - 2] == '.';
          COLORREF want = shows ? LetterColor(imageRows[y - 1][x - 2]) : RGB(9, 99, 199);
          ASSERT_EQ(target.dc.GetPixel(x, y), want) << x << "," << y;
        }
      EXPECT_EQ(target.dc.GetTextColor(), text);  // restored
    }
  // Without a mask: a plain copy of part of the bitmap.
  Canvas target(4, 4);
  // A 2 x 2 block from source (2, 1) goes to the target's origin. Target (0, 0) takes 'e' from
  // "d.ef", and target (1, 1) takes source (3, 2), '.' in "gh..".
  EXPECT_EQ(app::DrawBitmap(&target.dc, &image, nullptr, 0, 0, 2, 2, 2, 1), (CSize{2, 2}));
  EXPECT_EQ(target.dc.GetPixel(0, 0), LetterColor('e'));
  EXPECT_EQ(target.dc.GetPixel(1, 1), LetterColor('.'));
}

TEST(GdiHelpers, DrawTransparentBitmapIsTheSameWhateverColoursTheTargetHolds) {
  const COLORREF key = RGB(255, 0, 255);
  CBitmap image = Picture({"abW", "Wc.", ".dW"});
  {
    // Key colour where 'W' stands.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* previous = dc.SelectObject(&image);
    // The three 'W' places take the key colour, so only they should stay see-through.
    for (CPoint p : {CPoint{2, 0}, CPoint{0, 1}, CPoint{2, 2}}) dc.SetPixel(p.x, p.y, key);
    dc.SelectObject(previous);
  }
  const char* rows[] = {"abW", "Wc.", ".dW"};
  // Nine pairs of text and background colours are tried, and the drawn pixels must match for each.
  for (COLORREF text : {RGB(0, 0, 0), RGB(255, 255, 255), RGB(12, 34, 56)})
    for (COLORREF background : {RGB(255, 255, 255), RGB(0, 0, 0), RGB(200, 100, 0)}) {
      Canvas target(5, 5);
      target.Fill(RGB(10, 20, 30));
      target.dc.SetTextColor(text);
      target.dc.SetBkColor(background);
      // Drawn at (1, 1) at its own 3 x 3 size, so target (x, y) shows rows[y - 1][x - 1].
      app::DrawTransparentBitmap(&target.dc, &image, 1, 1, 3, 3, key, nullptr, false);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
          bool inside = x >= 1 && x < 4 && y >= 1 && y < 4;
          COLORREF want = inside && rows[y - 1][x - 1] != 'W' ? LetterColor(rows[y - 1][x - 1]) : RGB(10, 20, 30);
          ASSERT_EQ(target.dc.GetPixel(x, y), want) << x << "," << y;
        }
      // The bitmap keeps its own pixels.
      CDC check;
      check.CreateCompatibleDC(nullptr);
      CBitmap* previous = check.SelectObject(&image);
      // The key still read back at (2, 0) shows that drawing left the source bitmap's pixels as
      // they were.
      EXPECT_EQ(check.GetPixel(2, 0), key);
      EXPECT_EQ(check.GetPixel(0, 0), LetterColor('a'));
      check.SelectObject(previous);
    }
  // Stretched to twice the size: every pixel becomes a 2 x 2 block.
  Canvas target(6, 6);
  target.Fill(RGB(10, 20, 30));
  // Target pixel (x, y) maps to source (x / 2, y / 2); for example (5, 3) shows rows[1][2], '.',
  // black.
  app::DrawTransparentBitmap(&target.dc, &image, 0, 0, 6, 6, key, nullptr, true);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      char c = rows[y / 2][x / 2];
      ASSERT_EQ(target.dc.GetPixel(x, y), c == 'W' ? RGB(10, 20, 30) : LetterColor(c)) << x << "," << y;
    }
}

TEST(GdiHelpers, Draw3DFrameDrawsNLinesOnEachSideOutsideTheRectangle) {
  Canvas target(12, 12);
  target.Fill(RGB(255, 255, 255));
  // The 3 x 3 rectangle at (4, 4) gets two-pixel bands, blue on top and left ('T') and red on
  // bottom and right ('B').
  app::Draw3DFrame(&target.dc, CRect{4, 4, 7, 7}, RGB(0, 0, 255), RGB(255, 0, 0), 2);
  // The white hole runs from 4 to 7 both ways, one pixel past the rectangle's right and bottom
  // edges. The bands lie at 2–3 and 8–9. At the top-right and bottom-left corners the lines step
  // in diagonally, and the top-left colour takes the outer corner pixel.
  const char* expected[] = {
      "............", "............", "..TTTTTTTT..", "..TTTTTTTB..", "..TT....BB..", "..TT....BB..",
      "..TT....BB..", "..TT....BB..", "..TTBBBBBB..", "..TBBBBBBB..", "............", "............",
  };
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      char c = expected[y][x];
      COLORREF want = c == 'T' ? RGB(0, 0, 255) : c == 'B' ? RGB(255, 0, 0) : RGB(255, 255, 255);
      ASSERT_EQ(target.dc.GetPixel(x, y), want) << x << "," << y;
    }
}

TEST(GdiHelpers, FitRectKeepAspectAndCenterRect) {
  struct Row {
    CRect source, target, out;
    double scale;
  };
  // Each out is the source scaled by the returned factor and centred in the target. For example,
  // 200 x 100 into 100 x 100 scales by 0.5 to 100 x 50 at y 25 to 75. A zero-width source gives
  // scale 0 and an empty rectangle at the target's centre (50, 50).
  const Row rows[] = {
      {{0, 0, 200, 100}, {0, 0, 100, 100}, {0, 25, 100, 75}, 0.5},
      {{0, 0, 100, 200}, {10, 10, 110, 110}, {35, 10, 85, 110}, 0.5},
      {{0, 0, 50, 50}, {0, 0, 100, 200}, {0, 50, 100, 150}, 2.0},
      {{0, 0, 3, 3}, {0, 0, 10, 10}, {0, 0, 10, 10}, 10.0 / 3},
      {{0, 0, 0, 40}, {0, 0, 100, 100}, {50, 50, 50, 50}, 0.0},
  };
  for (const Row& row : rows) {
    CRect out;
    EXPECT_DOUBLE_EQ(app::FitRectKeepAspect(row.source, row.target, out), row.scale);
    EXPECT_EQ(out, row.out) << row.source.Width() << "x" << row.source.Height();
  }
  CRect odd{0, 0, 5, 3};
  // CenterRect keeps odd's 5 x 3 size and moves it, halving with integer division, so 11 / 2 is 5
  // and 5 / 2 is 2.
  app::CenterRect(CRect{10, 10, 21, 20}, odd);
  EXPECT_EQ(odd, (CRect{13, 14, 18, 17}));  // 10 + 11/2 - 5/2, 10 + 10/2 - 3/2
}

namespace {

// Builds a 40-byte info header for a 2 x 2 image: size 40, width, height, one plane, bit count,
// and the used-colour count at byte 32. Then come tableEntries four-byte entries holding i, 2i, 3i
// and a zero, then two rows padded to four bytes; 24 bits give (48 + 31) / 32 * 4 = 8 bytes a row.
std::vector<uint8_t> PackedDib(int bits, uint32_t colorsUsed, int tableEntries) {
  std::vector<uint8_t> dib(40, 0);
  dib[0] = 40, dib[4] = 2, dib[8] = 2, dib[12] = 1, dib[14] = static_cast<uint8_t>(bits);
  std::memcpy(dib.data() + 32, &colorsUsed, 4);
  for (int i = 0; i < tableEntries; ++i) dib.insert(dib.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 2), static_cast<uint8_t>(i * 3), 0});
  size_t stride = ((2 * static_cast<size_t>(bits) + 31) / 32) * 4;
  dib.resize(dib.size() + 2 * stride, 0);
  return dib;
}

}  // namespace

TEST(GdiHelpers, CreateDIBPaletteTakesTheColourTable) {
  std::vector<uint8_t> four = PackedDib(4, 0, 16);
  auto palette = app::CreateDIBPalette(four.data(), four.size());
  ASSERT_TRUE(palette);
  ASSERT_EQ(palette->GetEntryCount(), 16);
  PALETTEENTRY entry;
  palette->GetPaletteEntries(5, 1, &entry);
  EXPECT_EQ(entry.peRed, 15);  // the table's blue-green-red order turned around
  EXPECT_EQ(entry.peGreen, 10);
  EXPECT_EQ(entry.peBlue, 5);
  std::vector<uint8_t> used = PackedDib(8, 3, 3);
  // A nonzero used-colour count of 3 limits the palette to three entries even at 8 bits.
  EXPECT_EQ(app::CreateDIBPalette(used.data(), used.size())->GetEntryCount(), 3);
  std::vector<uint8_t> deep = PackedDib(24, 0, 0);
  // A 24-bit image with no table gets as many entries as the default palette.
  EXPECT_EQ(app::CreateDIBPalette(deep.data(), deep.size())->GetEntryCount(), CPalette::DefaultPalette()->GetEntryCount());
  // A table that runs past the data is refused.
  EXPECT_FALSE(app::CreateDIBPalette(four.data(), 40 + 16 * 4 - 1));
  // 39 bytes cannot hold even the 40-byte header.
  EXPECT_FALSE(app::CreateDIBPalette(four.data(), 39));
}

namespace {

// Records every id it is asked for and answers only 7, with a 3 x 3 bitmap marked transparent with
// colour RGB(1, 2, 3). It offers no raw bitmap resources.
class FakeFaceplate : public app::FaceplateBitmaps {
 public:
  std::unique_ptr<CBitmap> LoadFaceplateBitmap(CDC*, uint32_t id, CPalette*, bool* transparent, COLORREF* color) override {
    asked.push_back(id);
    if (id != 7) return nullptr;
    auto bitmap = std::make_unique<CBitmap>();
    bitmap->CreateBitmap(3, 3);
    if (transparent) *transparent = true;
    if (color) *color = RGB(1, 2, 3);
    return bitmap;
  }
  const std::vector<uint8_t>* FindBitmapResource(uint32_t) override { return nullptr; }
  std::vector<uint32_t> asked;
};

}  // namespace

TEST(GdiHelpers, FaceplateBitmapsFirstThenTheProgramsWhenAllowed) {
  ResourceSet set;
  set.bitmaps[7] = PackedDib(8, 0, 256);
  set.bitmaps[8] = PackedDib(4, 0, 16);
  // These are the program's own resources for this scope: 7 is an 8-bit 2 x 2 image and 8 a 4-bit
  // one with 16 colours.
  testsupport::AppResourceModuleScope programBitmaps(std::make_shared<ResourceModule>(set));

  bool transparent = true;
  COLORREF color = 99;
  // With no faceplate set and program bitmaps allowed, id 8 comes from the resources. transparent
  // is preset to true, so the false written back shows.
  auto program = app::LoadFaceplateBitmap(8, nullptr, true, &transparent, &color);
  ASSERT_TRUE(program);
  EXPECT_EQ(program->GetSize(), (CSize{2, 2}));
  EXPECT_FALSE(transparent);
  // With program bitmaps not allowed and no faceplate, nothing is found; id 9 is in neither place.
  EXPECT_FALSE(app::LoadFaceplateBitmap(8, nullptr, false, nullptr, nullptr));
  EXPECT_FALSE(app::LoadFaceplateBitmap(9, nullptr, true, nullptr, nullptr));
  EXPECT_EQ(app::LoadDIBPalette(8)->GetEntryCount(), 16);

  FakeFaceplate faceplate;
  app::SetFaceplateBitmaps(&faceplate);
  // The faceplate's 3 x 3 bitmap is taken over the program's 2 x 2 one for id 7.
  auto fromFaceplate = app::LoadFaceplateBitmap(0x10007, nullptr, true, &transparent, &color);
  ASSERT_TRUE(fromFaceplate);
  EXPECT_EQ(fromFaceplate->GetSize(), (CSize{3, 3}));
  EXPECT_TRUE(transparent);
  EXPECT_EQ(color, RGB(1, 2, 3));
  // The faceplate returns null for 8, so the program's 2 x 2 bitmap is used.
  auto fallback = app::LoadFaceplateBitmap(8, nullptr, true, &transparent, &color);
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->GetSize(), (CSize{2, 2}));
  EXPECT_EQ(faceplate.asked, (std::vector<uint32_t>{7, 8}));  // the id cut to 16 bits
  // faceplate is a local, so the pointer is cleared before it goes out of scope and later tests
  // never reach it.
  app::SetFaceplateBitmaps(nullptr);
}

namespace {

// A 2 x 2 image over four colours (black, white, red, blue): top row black then white, bottom row
// white then red. A nonnegative transparentIndex adds a graphic control extension naming that
// index.
std::vector<uint8_t> CheckerGif(int transparentIndex) {
  giftest::GifPicture picture;
  picture.width = 2, picture.height = 2, picture.minimumCodeSize = 2;
  picture.colors = {0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255};
  picture.pixels = {0, 1, 1, 2};
  picture.transparentIndex = transparentIndex;
  return giftest::WriteGif(picture);
}

}  // namespace

TEST(GdiHelpers, PreparedGifsPaintAtTheirPlaceStretchedHalftoneOrThroughTheirKey) {
  std::vector<uint8_t> plain = CheckerGif(-1);
  CGifImage image(plain.data(), plain.size());
  Canvas target(6, 6);
  target.Fill(RGB(7, 7, 7));
  EXPECT_FALSE(image.DrawAt(&target.dc, 0, 0));  // not prepared yet
  ASSERT_TRUE(image.Draw(&target.dc, 2, nullptr));
  EXPECT_TRUE(image.Pixels().empty());  // Draw frees the decoded pixels
  // The image's pixel (1, 1), red, lands at target (2, 3).
  ASSERT_TRUE(image.DrawAt(&target.dc, 1, 2));
  EXPECT_EQ(target.dc.GetPixel(1, 2), RGB(0, 0, 0));
  EXPECT_EQ(target.dc.GetPixel(2, 3), RGB(255, 0, 0));
  // -1 keeps the last position; a stretch to one pixel averages the four.
  ASSERT_TRUE(image.DrawAt(&target.dc, 4, -1, 1, 1, true));
  // Each channel is the mean of the four. Red is (0 + 255 + 255 + 255) / 4 = 191.25, and green and
  // blue are (0 + 255 + 255 + 0) / 4 = 127.5, giving 191 and 128.
  EXPECT_EQ(target.dc.GetPixel(4, 2), RGB(191, 128, 128));  // black, two whites and red
  EXPECT_EQ(target.dc.GetStretchBltMode(), BLACKONWHITE);  // restored

  std::vector<uint8_t> keyed = CheckerGif(1);
  CGifImage transparent(keyed.data(), keyed.size());
  ASSERT_TRUE(transparent.Draw(&target.dc, 2, nullptr));
  // Filled after Draw, so only DrawAt's pixels show.
  target.Fill(RGB(7, 7, 7));
  ASSERT_TRUE(transparent.DrawAt(&target.dc, 0, 0));
  EXPECT_EQ(target.dc.GetPixel(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(target.dc.GetPixel(1, 0), RGB(7, 7, 7));  // white was the transparent colour
  EXPECT_EQ(target.dc.GetPixel(0, 1), RGB(7, 7, 7));
  EXPECT_EQ(target.dc.GetPixel(1, 1), RGB(255, 0, 0));
}
