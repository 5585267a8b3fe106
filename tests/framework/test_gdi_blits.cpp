// Raster operations, colour/monochrome conversion, stretching and clipping of blits, read back
// pixel by pixel.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "framework/dc.h"
#include "framework/pixel_rows.h"
#include "gdi_canvas.h"

using namespace framework;
using frameworktest::Canvas;

namespace {

// Four colours to combine pairwise: black, white and two mixed colours whose channel bytes overlap
// only in part, so AND, OR and XOR each give a result unlike either input; for example, the green
// bytes 0xF0 & 0x3C give 0x30.
constexpr COLORREF kValues[4] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0x12, 0xF0, 0x5A), RGB(0xC3, 0x3C, 0x81)};

}  // namespace

TEST(GdiBlits, EveryRasterOperationOnEveryPairOfSourceAndTargetValues) {
  struct Row {
    const char* name;
    uint32_t rop;
    // Takes the target first and the source second; the check below passes the row's value as the
    // target and the column's value as the source, matching how the two canvases are filled.
    COLORREF (*expected)(COLORREF target, COLORREF source);
  };
  // NOTSRCCOPY's ~ also sets the high byte, so the mask keeps the expected value in the form RGB
  // builds, with a zero high byte; ~RGB(0, 0, 0) becomes RGB(255, 255, 255).
  const Row rows[] = {
      {"SRCCOPY", SRCCOPY, [](COLORREF, COLORREF s) { return s; }},
      {"SRCAND", SRCAND, [](COLORREF t, COLORREF s) { return t & s; }},
      {"SRCINVERT", SRCINVERT, [](COLORREF t, COLORREF s) { return t ^ s; }},
      {"SRCPAINT", SRCPAINT, [](COLORREF t, COLORREF s) { return t | s; }},
      {"NOTSRCCOPY", NOTSRCCOPY, [](COLORREF, COLORREF s) { return ~s & 0xFFFFFFu; }},
  };
  // Source: column x holds value x; target: row y holds value y. Every pair meets once.
  Canvas source(4, 4);
  // The source is filled once and only read from, so every operation below sees the same source.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) source.dc.SetPixel(x, y, kValues[x]);
  for (const Row& row : rows) {
    // A new target for each operation, since each blit overwrites it and the next operation must
    // start from the row values again.
    Canvas target(4, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) target.dc.SetPixel(x, y, kValues[y]);
    // Colours of the contexts play no part between colour bitmaps.
    target.dc.SetTextColor(RGB(9, 9, 9));
    // Both colours are set to values other than the defaults, so any use of them would change the
    // results.
    target.dc.SetBkColor(RGB(200, 1, 2));
    ASSERT_TRUE(target.dc.BitBlt(0, 0, 4, 4, &source.dc, 0, 0, row.rop)) << row.name;
    // All 16 pixels are checked, which covers every ordered pair of the four values.
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(target.dc.GetPixel(x, y), row.expected(kValues[y], kValues[x])) << row.name << " " << x << "," << y;
  }
}

TEST(GdiBlits, MonochromeAndColourConvertByTheContextsColours) {
  // Colour to mono: the source's background colour becomes 1 (white), all else 0.
  Canvas colour(3, 1);
  colour.dc.SetPixel(0, 0, RGB(10, 20, 30));
  colour.dc.SetPixel(1, 0, RGB(255, 255, 255));
  colour.dc.SetPixel(2, 0, RGB(10, 20, 31));
  // The background colour matches pixel 0 exactly; pixel 2 differs from it only by one in blue,
  // which shows the match must be exact.
  colour.dc.SetBkColor(RGB(10, 20, 30));
  colour.dc.SetTextColor(RGB(1, 1, 1));
  // The trailing true makes the target monochrome, which is why only black or white is read back
  // from it.
  Canvas mono(3, 1, true);
  mono.dc.SetBkColor(RGB(0, 255, 0));  // the target's colours play no part here
  ASSERT_TRUE(mono.dc.BitBlt(0, 0, 3, 1, &colour.dc, 0, 0, SRCCOPY));
  // Only pixel 0 matched the source's background colour, so only it turns white; the white pixel 1
  // turns black because white is not the background colour.
  EXPECT_EQ(mono.dc.GetPixel(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(mono.dc.GetPixel(1, 0), RGB(0, 0, 0));
  EXPECT_EQ(mono.dc.GetPixel(2, 0), RGB(0, 0, 0));

  // Mono to colour: 0 becomes the target's text colour, 1 its background colour.
  struct Row {
    COLORREF text, background;
  };
  // The third row uses the same colour for text and background, so both mask values must map to
  // that one colour.
  for (Row row : {Row{RGB(0, 0, 0), RGB(255, 255, 255)}, Row{RGB(200, 100, 50), RGB(1, 2, 3)}, Row{RGB(7, 7, 7), RGB(7, 7, 7)}}) {
    Canvas target(3, 1);
    // The grey fill would show through wherever the blit failed to write.
    target.Fill(RGB(99, 99, 99));
    target.dc.SetTextColor(row.text);
    target.dc.SetBkColor(row.background);
    mono.dc.SetTextColor(RGB(5, 6, 7));  // nor do the source's
    ASSERT_TRUE(target.dc.BitBlt(0, 0, 3, 1, &mono.dc, 0, 0, SRCCOPY));
    // Mono pixel 0 is white (1) and maps to the background colour; pixel 1 is black (0) and maps
    // to the text colour.
    EXPECT_EQ(target.dc.GetPixel(0, 0), row.background);
    EXPECT_EQ(target.dc.GetPixel(1, 0), row.text);
    // And with an operation: AND keeps the target where the mask turned into white.
    target.Fill(RGB(0x55, 0xAA, 0x0F));
    // SRCAND combines the target with the converted source; for the second row, pixel 0 gives
    // RGB(0x55, 0xAA, 0x0F) & RGB(1, 2, 3) = RGB(1, 2, 3), while a white background leaves the
    // target unchanged.
    ASSERT_TRUE(target.dc.BitBlt(0, 0, 3, 1, &mono.dc, 0, 0, SRCAND));
    EXPECT_EQ(target.dc.GetPixel(0, 0), RGB(0x55, 0xAA, 0x0F) & row.background);
    EXPECT_EQ(target.dc.GetPixel(2, 0), RGB(0x55, 0xAA, 0x0F) & row.text);
  }
}

// These defaults are the colours the first mono-to-colour row sets explicitly.
TEST(GdiBlits, AFreshContextHasBlackTextOnWhite) {
  CDC dc;
  EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));
  EXPECT_EQ(dc.GetBkColor(), RGB(255, 255, 255));
}

TEST(GdiBlits, HalftoneAveragesAndColorOnColorTakesTheNearest) {
  Canvas checker(2, 2);
  checker.dc.SetPixel(0, 0, RGB(0, 0, 0));
  checker.dc.SetPixel(1, 0, RGB(255, 255, 255));
  checker.dc.SetPixel(0, 1, RGB(255, 255, 255));
  checker.dc.SetPixel(1, 1, RGB(0, 0, 0));
  Canvas one(1, 1);
  one.dc.SetStretchBltMode(HALFTONE);
  // HALFTONE averages the 2 x 2 block: (0 + 255 + 255 + 0) / 4 = 127.5, which gives 128.
  ASSERT_TRUE(one.dc.StretchBlt(0, 0, 1, 1, &checker.dc, 0, 0, 2, 2, SRCCOPY));
  EXPECT_EQ(one.dc.GetPixel(0, 0), RGB(128, 128, 128));

  Canvas colours(2, 2);
  colours.dc.SetPixel(0, 0, RGB(10, 0, 0));
  colours.dc.SetPixel(1, 0, RGB(20, 0, 0));
  colours.dc.SetPixel(0, 1, RGB(30, 0, 0));
  colours.dc.SetPixel(1, 1, RGB(41, 0, 0));
  // The mode is still HALFTONE, so this is the mean (10 + 20 + 30 + 41) / 4 = 25.25, which gives
  // 25.
  ASSERT_TRUE(one.dc.StretchBlt(0, 0, 1, 1, &colours.dc, 0, 0, 2, 2, SRCCOPY));
  EXPECT_EQ(one.dc.GetPixel(0, 0), RGB(25, 0, 0));  // 101 / 4, rounded
  // COLORONCOLOR takes one source pixel instead of an average; shrinking 2 x 2 to 1 x 1 picks the
  // top-left one, RGB(10, 0, 0).
  one.dc.SetStretchBltMode(COLORONCOLOR);
  ASSERT_TRUE(one.dc.StretchBlt(0, 0, 1, 1, &colours.dc, 0, 0, 2, 2, SRCCOPY));
  EXPECT_EQ(one.dc.GetPixel(0, 0), RGB(10, 0, 0));

  // Enlarging with the nearest pixel: each source pixel becomes a 3 x 2 block.
  Canvas large(6, 4);
  large.dc.SetStretchBltMode(COLORONCOLOR);
  // The scale is 6 / 2 = 3 across and 4 / 2 = 2 down, so target (x, y) reads source (x / 3, y /
  // 2); target (4, 3) reads source (1, 1), RGB(41, 0, 0).
  ASSERT_TRUE(large.dc.StretchBlt(0, 0, 6, 4, &colours.dc, 0, 0, 2, 2, SRCCOPY));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(large.dc.GetPixel(x, y), colours.dc.GetPixel(x / 3, y / 2)) << x << "," << y;
}

TEST(GdiBlits, BlitsHalfOutsideSourceTargetOrClipTouchOnlyTheOverlap) {
  struct Row {
    const char* name;
    int x, y, width, height, sourceX, sourceY;
    // Checked with IsRectEmpty before the blit; an empty rectangle leaves the target unclipped.
    CRect clip;  // empty: none
    // Target pixels expected to change; all others must stay grey. For "source starts above and
    // left", only source columns 0..1 and rows 0..2 exist, which land at target x 3 + 2 = 5 to 6
    // and y 3 + 1 = 4 to 6, giving {5, 4, 7, 7}.
    CRect changed;
  };
  // The source is 4 x 4 at values 1..16; the target 8 x 8 of grey.
  const Row rows[] = {
      {"inside", 2, 2, 4, 4, 0, 0, {}, {2, 2, 6, 6}},
      {"source runs off right and bottom", 1, 1, 4, 4, 2, 2, {}, {1, 1, 3, 3}},
      {"source starts above and left", 3, 3, 4, 4, -2, -1, {}, {5, 4, 7, 7}},
      {"target runs off", 6, 6, 4, 4, 0, 0, {}, {6, 6, 8, 8}},
      {"target starts off", -2, -3, 4, 4, 0, 0, {}, {0, 0, 2, 1}},
      {"clip cuts", 2, 2, 4, 4, 0, 0, {3, 1, 5, 4}, {3, 2, 5, 4}},
      {"clip outside", 2, 2, 4, 4, 0, 0, {6, 6, 8, 8}, {}},
  };
  Canvas source(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) source.dc.SetPixel(x, y, RGB(1 + x + 4 * y, 0, 0));
  for (const Row& row : rows) {
    // A stretch whose source and target sizes are equal must clip exactly as BitBlt does.
    for (bool stretch : {false, true}) {
      Canvas target(8, 8);
      target.Fill(RGB(128, 128, 128));
      if (!row.clip.IsRectEmpty()) target.dc.IntersectClipRect(row.clip);
      bool done = stretch ? target.dc.StretchBlt(row.x, row.y, row.width, row.height, &source.dc, row.sourceX, row.sourceY,
                                                 row.width, row.height, SRCCOPY)
                          : target.dc.BitBlt(row.x, row.y, row.width, row.height, &source.dc, row.sourceX, row.sourceY, SRCCOPY);
      ASSERT_TRUE(done);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          bool inside = row.changed.PtInRect({x, y});
          // A changed pixel holds the source pixel at (x - row.x + row.sourceX, y - row.y +
          // row.sourceY), whose red value is 1 + column + 4 * row; in "source starts above and
          // left", target (5, 4) reads source (0, 0), RGB(1, 0, 0).
          COLORREF expected = inside ? RGB(1 + (x - row.x + row.sourceX) + 4 * (y - row.y + row.sourceY), 0, 0) : RGB(128, 128, 128);
          ASSERT_EQ(target.dc.GetPixel(x, y), expected) << row.name << (stretch ? " stretch " : " ") << x << "," << y;
        }
    }
  }
}

TEST(GdiBlits, AStretchWhoseSourceRunsOffChangesOnlyPixelsWithASource) {
  Canvas source(2, 2);
  source.Fill(RGB(0, 0, 255));
  Canvas target(8, 8);
  target.Fill(RGB(1, 1, 1));
  target.dc.SetStretchBltMode(HALFTONE);
  // Source (1, 1, 4 x 4) onto 8 x 8: only the source's pixel (1, 1) exists, the top-left 2 x 2.
  ASSERT_TRUE(target.dc.StretchBlt(0, 0, 8, 8, &source.dc, 1, 1, 4, 4, SRCCOPY));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(target.dc.GetPixel(x, y), x < 2 && y < 2 ? RGB(0, 0, 255) : RGB(1, 1, 1)) << x << "," << y;
}

TEST(GdiBlits, ClipRectanglesRegionsAndVisibility) {
  Canvas canvas(10, 10);
  CRect box;
  // On a new canvas the clip is the whole bitmap.
  EXPECT_EQ(canvas.dc.GetClipBox(&box), SIMPLEREGION);
  EXPECT_EQ(box, (CRect{0, 0, 10, 10}));
  EXPECT_EQ(canvas.dc.IntersectClipRect(2, 2, 8, 8), SIMPLEREGION);
  // Each IntersectClipRect narrows the clip already in place: x from 2..8 and 5..20 gives 5..8,
  // and y from 2..8 and 0..6 gives 2..6.
  EXPECT_EQ(canvas.dc.IntersectClipRect(5, 0, 20, 6), SIMPLEREGION);
  canvas.dc.GetClipBox(&box);
  EXPECT_EQ(box, (CRect{5, 2, 8, 6}));
  // The right and bottom edges are exclusive: this rectangle shares only pixel (7, 5) with the
  // box, which is enough to be visible.
  EXPECT_TRUE(canvas.dc.RectVisible(CRect{7, 5, 20, 20}));
  // The right edge at 5 excludes column 5, so this rectangle stops just short of the box.
  EXPECT_FALSE(canvas.dc.RectVisible(CRect{0, 0, 5, 10}));
  EXPECT_FALSE(canvas.dc.RectVisible(CRect{8, 2, 9, 6}));
  // Fills, pixels and lines stay inside the clip as blits do.
  canvas.dc.FillSolidRect(CRect{0, 0, 10, 10}, RGB(255, 0, 0));
  // A pixel outside the clip is not written, and SetPixel reports CLR_INVALID.
  EXPECT_EQ(canvas.dc.SetPixel(0, 0, RGB(0, 255, 0)), CLR_INVALID);
  // Outside the clip box the canvas stays black, the value it reads back as before any drawing.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(canvas.dc.GetPixel(x, y), box.PtInRect({x, y}) ? RGB(255, 0, 0) : RGB(0, 0, 0)) << x << "," << y;

  CRgn region;
  region.CreateRectRgn(0, 0, 3, 3);
  // SelectClipRgn replaces the clip instead of intersecting it, so (0, 0), outside the earlier
  // box, is visible again.
  EXPECT_EQ(canvas.dc.SelectClipRgn(&region), SIMPLEREGION);
  EXPECT_TRUE(canvas.dc.RectVisible(CRect{0, 0, 1, 1}));
  EXPECT_FALSE(canvas.dc.RectVisible(CRect{5, 5, 6, 6}));
  // The selected region 0..3 and the rectangle 4..6 share no pixel, so the clip becomes empty.
  EXPECT_EQ(canvas.dc.IntersectClipRect(4, 4, 6, 6), NULLREGION);
  EXPECT_EQ(canvas.dc.GetClipBox(&box), NULLREGION);
  // A null region removes the clip and makes the whole bitmap visible again.
  canvas.dc.SelectClipRgn(nullptr);
  EXPECT_TRUE(canvas.dc.RectVisible(CRect{9, 9, 10, 10}));
}

TEST(GdiBlits, PalettesAreMadeSelectedAndRealisedAndChangeNothing) {
  Canvas canvas(4, 1);
  // The canvas reports no palette capability and a palette size of 0.
  EXPECT_EQ(canvas.dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE, 0);
  EXPECT_EQ(canvas.dc.GetDeviceCaps(SIZEPALETTE), 0);
  // The buffer has room for the header and at least the two entries written below; the vector
  // zeroes the bytes that are not set.
  std::vector<uint8_t> buffer(sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY));
  auto* logPalette = reinterpret_cast<LOGPALETTE*>(buffer.data());
  logPalette->palNumEntries = 2;
  logPalette->palPalEntry[0] = {255, 0, 0, 0};
  logPalette->palPalEntry[1] = {0, 0, 255, PC_NOCOLLAPSE};
  CPalette palette;
  ASSERT_TRUE(palette.CreatePalette(logPalette));
  EXPECT_EQ(palette.GetEntryCount(), 2);
  canvas.dc.SetPixel(0, 0, RGB(1, 2, 3));
  // SelectPalette returns the palette selected before, which is none the first time.
  EXPECT_EQ(canvas.dc.SelectPalette(&palette, false), nullptr);
  EXPECT_EQ(canvas.dc.RealizePalette(), 0u);
  canvas.dc.SetPixel(1, 0, RGB(4, 5, 6));
  // Pixels written before and after the palette is selected keep their exact colours.
  EXPECT_EQ(canvas.dc.GetPixel(0, 0), RGB(1, 2, 3));
  EXPECT_EQ(canvas.dc.GetPixel(1, 0), RGB(4, 5, 6));
  // Deselecting returns the palette selected earlier.
  EXPECT_EQ(canvas.dc.SelectPalette(nullptr, false), &palette);
}

TEST(GdiBlits, MaskedBltEqualsItsThreeRasterOperations) {
  // Colour and monochrome masks, offsets and a clip: one pass gives what XOR, AND, XOR give.
  Canvas source(9, 7);
  Canvas colourMask(9, 7);
  Canvas monoMask(9, 7, true);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) {
      // Each channel varies with the position; & 0xFF keeps the blue product within a byte.
      source.dc.SetPixel(x, y, RGB(x * 29, y * 37, (x * y * 13) & 0xFF));
      // The colour mask is white where (x + y) % 3 is nonzero and another colour elsewhere, so it
      // holds more than black and white.
      colourMask.dc.SetPixel(x, y, (x + y) % 3 ? RGB(255, 255, 255) : RGB(x * 40, 0x0F, 0xF0));
      // The monochrome mask is white where x * y is odd and black elsewhere.
      monoMask.dc.SetPixel(x, y, (x * y) % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0));
    }
  for (Canvas* mask : {&colourMask, &monoMask})
    for (bool clip : {false, true}) {
      // Two identical targets: one gets the single MaskedBlt, the other the three separate blits.
      Canvas fused(12, 10), stepwise(12, 10);
      for (Canvas* c : {&fused, &stepwise}) {
        for (int y = 0; y < 10; ++y)
          for (int x = 0; x < 12; ++x) c->dc.SetPixel(x, y, RGB(200 - x * 9, y * 20, 77));
        // Black text and white background make the monochrome mask convert 0 to black and 1 to
        // white, so the AND step works bit by bit as in the colour case.
        c->dc.SetTextColor(RGB(0, 0, 0));
        c->dc.SetBkColor(RGB(255, 255, 255));
        // The same clip goes on both targets, so the two results must also agree at the clip
        // edges.
        if (clip) c->dc.IntersectClipRect(3, 2, 9, 8);
      }
      // The source and mask start at column 1 and are 9 wide, so the last target column of the
      // 9-wide blit has no source.
      ASSERT_TRUE(fused.dc.MaskedBlt(2, 1, 9, 7, &source.dc, 1, 0, &mask->dc, 1, 0));
      // XOR the source, AND the mask, XOR the source again: where the mask is all ones, t ^ s ^ s
      // = t and the target stays; where it is zero, 0 ^ s = s and the source is copied.
      stepwise.dc.BitBlt(2, 1, 9, 7, &source.dc, 1, 0, SRCINVERT);
      stepwise.dc.BitBlt(2, 1, 9, 7, &mask->dc, 1, 0, SRCAND);
      stepwise.dc.BitBlt(2, 1, 9, 7, &source.dc, 1, 0, SRCINVERT);
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
          ASSERT_EQ(fused.dc.GetPixel(x, y), stepwise.dc.GetPixel(x, y)) << (mask == &monoMask) << clip << " " << x << "," << y;
    }
}

TEST(GdiBlits, BothFormsOfTheRowLoopsGiveEachOperationsDefinitionAtEveryLengthAndOffset) {
  // Lengths around the vector widths and rows starting off a vector boundary: the tails and
  // unaligned loads are where the wide and narrow loops could differ.
  struct Form {
    const char* name;
    PixelRowForms rows;
  };
  // The narrow form is always checked; the wide form is added only when WidePixelRows fills it and
  // returns true.
  std::vector<Form> forms{{"narrow", NarrowPixelRows()}};
  PixelRowForms wide{};
  if (WidePixelRows(&wide)) forms.push_back({"wide", wide});
  const Rop rops[] = {Rop::Copy, Rop::And, Rop::Invert, Rop::Paint, Rop::NotCopy};
  // Each operation works on the low 24 bits and sets the alpha byte to 0xFF, so the input alpha
  // plays no part.
  auto definition = [](Rop rop, uint32_t t, uint32_t s) -> uint32_t {
    switch (rop) {
      case Rop::Copy: return (s & 0xFFFFFF) | 0xFF000000;
      case Rop::And: return (t & s & 0xFFFFFF) | 0xFF000000;
      case Rop::Invert: return ((t ^ s) & 0xFFFFFF) | 0xFF000000;
      case Rop::Paint: return ((t | s) & 0xFFFFFF) | 0xFF000000;
      case Rop::NotCopy: return (~s & 0xFFFFFF) | 0xFF000000;
    }
    // Reached only for a value outside the five listed operations.
    return 0;
  };
  // A fixed seed gives the same data on every run, so a failure repeats.
  std::mt19937 random(28);
  // 64 elements exceed the largest run (offset 2 plus 37), so elements past the run can catch
  // writes beyond its end.
  std::vector<uint32_t> target(64), source(64), mask(64), expected(64);
  for (const Form& form : forms)
    for (int offset = 0; offset < 3; ++offset)
      for (int count = 0; count <= 37; ++count) {
        // New random inputs for every length and offset, shared by all operations and the mask
        // step.
        for (size_t i = 0; i < target.size(); ++i) target[i] = random(), source[i] = random(), mask[i] = random();
        // The alpha byte of the inputs plays no part; the masked result is opaque.
        for (const Rop rop : rops) {
          // combine works in place, so each operation starts from its own copy of the target.
          std::vector<uint32_t> out = target;
          for (int i = 0; i < 64; ++i)
            expected[i] = i >= offset && i < offset + count ? definition(rop, target[i], source[i]) : target[i];
          form.rows.combine(rop, out.data() + offset, source.data() + offset, count);
          ASSERT_EQ(out, expected) << form.name << " rop " << static_cast<int>(rop) << " count " << count << " offset " << offset;
        }
        std::vector<uint32_t> out = target;
        for (int i = 0; i < 64; ++i)
          expected[i] = i >= offset && i < offset + count ? (((target[i] ^ source[i]) & mask[i]) ^ source[i]) | 0xFF000000
                                                          : target[i];
        form.rows.mask(out.data() + offset, source.data() + offset, mask.data() + offset, count);
        ASSERT_EQ(out, expected) << form.name << " mask count " << count << " offset " << offset;
      }
}
