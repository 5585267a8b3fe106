// Text drawn again and again is set from the pixels its font kept: held pixel for pixel to
// QPainter drawing the same text on the same image; what a font measured follows the font when
// it is created anew; the memory context's own bitmap and font survive selection round trips.
#include <QPainter>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/dc.h"
#include "framework/font_text_cache.h"
#include "gdi_canvas.h"
#include "platform/ansi_text.h"
#include "support/scoped_locale.h"

using namespace framework;
using frameworktest::Canvas;

namespace {

struct FontCase {
  const char* name;
  int height;
  int weight;
  bool italic, underline, strikeOut;
};

const FontCase kFonts[] = {
    {"cell 8", 8, FW_NORMAL, false, false, false},   {"cell 13", 13, FW_NORMAL, false, false, false},
    {"cell 15 bold", 15, FW_BOLD, false, false, false}, {"char 11", -11, FW_NORMAL, false, false, false},
    {"cell 16 italic", 16, FW_NORMAL, true, false, false}, {"cell 14 underlined", 14, FW_NORMAL, false, true, false},
    {"cell 14 struck", 14, FW_NORMAL, false, false, true}, {"cell 90", 90, FW_BOLD, true, false, false},
};

// Ink past the cell too: stacked accents above and below, an italic f's overhang.
// As they are seen, in UTF-8; the program holds them in its code page (Windows-1252 here).
const char* const kTexts[] = {"Buy CD", "Jóga \xE2\x80\x93 Bj\xC3\xB6rk \xC2\xA9 1997", "fjord Wy", "  ", "00:07",
                              "\xE2\x80\xB0 \xE2\x80\xA0", "\xC3\x85\xC3\x85 j\xC5\x93 \xC6\x92\x66"};

// What the context drew before it kept pixels: Qt laying out and drawing the text itself.
void QtDrawsText(QImage& image, const CFont& font, int x, int y, const std::string& text, const std::optional<CRect>& clip,
                 COLORREF colour, std::optional<COLORREF> background) {
  QPainter painter(&image);
  if (clip) painter.setClipRect(clip->left, clip->top, std::max(clip->Width(), 0), std::max(clip->Height(), 0));
  const QString line = QString::fromStdString(text);
  if (background)
    painter.fillRect(x, y, QFontMetrics(font.QtFont()).horizontalAdvance(line), font.CellHeight(),
                     QColor(GetRValue(*background), GetGValue(*background), GetBValue(*background)));
  painter.setFont(font.QtFont());
  painter.setPen(QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
  painter.drawText(x, y + font.Ascent(), line);
}

void StartingPicture(Canvas& canvas) {
  QImage& image = canvas.bitmap.Image();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 3, y * 5, (x ^ y) & 0xFF));
}

// The first differing pixel, or an empty string.
std::string FirstDifference(const QImage& a, const QImage& b) {
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y))
        return std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a.pixel(x, y)) + " vs " +
               std::to_string(b.pixel(x, y));
  return "";
}

}  // namespace

TEST(GdiTextPixels, TextOutAndDrawTextFromKeptPixelsEqualQtDrawingTheText) {
  // Places inside, across the edges and off the image, with and without a clip, opaque and
  // transparent; each drawn three times, so that the second and third come from kept pixels.
  struct Place {
    int x, y;
    bool opaque;
    std::optional<CRect> clip;
  };
  const Place places[] = {{7, 5, false, std::nullopt},         {-9, 30, true, std::nullopt},
                          {150, -6, false, std::nullopt},      {40, 60, true, CRect{45, 62, 120, 70}},
                          {400, 400, false, std::nullopt},     {20, 20, true, CRect{0, 0, 0, 0}}};
  testsupport::ScopedLocale locale("en_US");
  int kept = 0;
  for (const FontCase& f : kFonts) {
    CFont font;
    ASSERT_TRUE(font.CreateFont(f.height, 0, 0, 0, f.weight, f.italic, f.underline, f.strikeOut, 0, 0, 0, 0, 0, "Liberation Sans"));
    for (const char* text : kTexts)
      for (const Place& place : places) {
        const std::string ansi = platform::Utf8ToAnsi(text);
        Canvas canvas(180, 90);
        StartingPicture(canvas);
        QImage expected = canvas.bitmap.Image().copy();
        canvas.dc.SelectObject(&font);
        canvas.dc.SetTextColor(RGB(250, 10, 90));
        canvas.dc.SetBkColor(RGB(20, 200, 60));
        canvas.dc.SetBkMode(place.opaque ? OPAQUE : TRANSPARENT);
        if (place.clip) canvas.dc.IntersectClipRect(*place.clip);
        const std::optional<COLORREF> background = place.opaque ? std::optional<COLORREF>(RGB(20, 200, 60)) : std::nullopt;
        for (int time = 0; time < 3; ++time) {
          canvas.dc.TextOut(place.x, place.y, ansi);
          QtDrawsText(expected, font, place.x, place.y, text, place.clip, RGB(250, 10, 90), background);
          ASSERT_EQ(FirstDifference(canvas.bitmap.Image(), expected), "")
              << "TextOut " << f.name << " \"" << text << "\" at " << place.x << "," << place.y << " time " << time;
        }
        // DrawText centres in its rectangle and clips to it (and to the context's clip).
        CRect box{place.x, place.y, place.x + 50, place.y + font.CellHeight() - 2};
        CRect clip = box;
        if (place.clip)
          clip = CRect{std::max(box.left, place.clip->left), std::max(box.top, place.clip->top),
                       std::min(box.right, place.clip->right), std::min(box.bottom, place.clip->bottom)};
        clip = CRect{std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, 180), std::min(clip.bottom, 90)};
        const int width = QFontMetrics(font.QtFont()).horizontalAdvance(QString::fromStdString(text));
        for (int time = 0; time < 3; ++time) {
          CRect drawn = box;
          canvas.dc.DrawText(ansi, drawn, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
          QtDrawsText(expected, font, box.left + (box.Width() - width) / 2, box.top, text, clip, RGB(250, 10, 90), background);
          ASSERT_EQ(FirstDifference(canvas.bitmap.Image(), expected), "")
              << "DrawText " << f.name << " \"" << text << "\" at " << place.x << "," << place.y << " time " << time;
        }
        if (font.Texts()->Pixels(ansi)) ++kept;
      }
  }
  // The comparison is worth something only if most texts came from kept pixels.
  EXPECT_GT(kept, static_cast<int>(std::size(kFonts) * std::size(kTexts) * std::size(places)) / 2);
}

TEST(GdiTextPixels, AFontCreatedAnewMeasuresAndDrawsAsTheNewFont) {
  Canvas canvas(200, 60);
  CFont font;
  font.CreateFont(13, 0, 0, 0, FW_NORMAL, false, false, false, 0, 0, 0, 0, 0, "Liberation Sans");
  canvas.dc.SelectObject(&font);
  const std::string text = "Wide Wombats";
  for (int time = 0; time < 3; ++time) {
    canvas.dc.TextOut(0, 0, text);
    CRect shortened{0, 0, 40, 13};
    canvas.dc.DrawText(text, shortened, DT_END_ELLIPSIS | DT_SINGLELINE);
  }
  const CSize before = canvas.dc.GetTextExtent(text);
  TEXTMETRIC beforeMetrics;
  canvas.dc.GetTextMetrics(beforeMetrics);

  // Created again, bigger and bold, while selected: every answer is the new font's, as a font
  // made that way from the start gives it.
  font.CreateFont(30, 0, 0, 0, FW_BOLD, false, false, false, 0, 0, 0, 0, 0, "Liberation Sans");
  CFont fresh;
  fresh.CreateFont(30, 0, 0, 0, FW_BOLD, false, false, false, 0, 0, 0, 0, 0, "Liberation Sans");
  Canvas reference(200, 60);
  reference.dc.SelectObject(&fresh);
  EXPECT_NE(canvas.dc.GetTextExtent(text), before);
  EXPECT_EQ(canvas.dc.GetTextExtent(text), reference.dc.GetTextExtent(text));
  TEXTMETRIC now, wanted;
  canvas.dc.GetTextMetrics(now);
  reference.dc.GetTextMetrics(wanted);
  EXPECT_NE(now.tmMaxCharWidth, beforeMetrics.tmMaxCharWidth);
  EXPECT_EQ(now.tmHeight, wanted.tmHeight);
  EXPECT_EQ(now.tmAveCharWidth, wanted.tmAveCharWidth);
  EXPECT_EQ(now.tmMaxCharWidth, wanted.tmMaxCharWidth);
  EXPECT_EQ(now.tmExternalLeading, wanted.tmExternalLeading);
  for (Canvas* c : {&canvas, &reference}) {
    c->dc.FillSolidRect(CRect{0, 0, 200, 60}, RGB(255, 255, 255));
    CRect shortened{0, 30, 90, 60};
    c->dc.DrawText(text, shortened, DT_END_ELLIPSIS | DT_SINGLELINE);
    c->dc.TextOut(0, 0, text);
  }
  canvas.dc.TextOut(0, 0, text);  // from the new font's kept pixels, over the same text
  EXPECT_EQ(FirstDifference(canvas.bitmap.Image(), reference.bitmap.Image()), "");
}

TEST(GdiTextPixels, AFontKeepsWhatItDrewOnlyWithinItsLimits) {
  CFont font;
  font.CreateFont(12, 0, 0, 0, FW_NORMAL, false, false, false, 0, 0, 0, 0, 0, "Liberation Sans");
  FontTextCache& texts = *font.Texts();
  EXPECT_EQ(texts.Pixels("Play"), nullptr);  // the first drawing is Qt's
  auto kept = texts.Pixels("Play");
  ASSERT_NE(kept, nullptr);
  EXPECT_FALSE(kept->runs.empty());
  EXPECT_EQ(texts.Pixels("Play"), kept);
  // Past the limit of texts the table starts again; kept pixels in use stay valid.
  for (size_t i = 0; i < FontTextCache::kMostTexts; ++i) texts.Pixels("t" + std::to_string(i));
  EXPECT_EQ(texts.Pixels("Play"), nullptr);
  EXPECT_FALSE(kept->runs.empty());
  // A text too large to draw off screen first is never kept.
  const std::string huge(20000, 'W');
  EXPECT_EQ(texts.Pixels(huge), nullptr);
  EXPECT_EQ(texts.Pixels(huge), nullptr);
  EXPECT_EQ(texts.Width(huge), QFontMetrics(font.QtFont()).horizontalAdvance(QString::fromStdString(huge)));
}

TEST(GdiTextPixels, AMemoryContextsOwnBitmapAndFontSurviveSelectionRoundTrips) {
  CDC first;
  first.CreateCompatibleDC(nullptr);
  EXPECT_EQ(first.GetPixel(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(first.GetDeviceCaps(BITSPIXEL), 1);
  first.SetPixel(0, 0, RGB(255, 255, 255));
  CBitmap other;
  other.CreateBitmap(4, 4);
  CBitmap* own = first.SelectObject(&other);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(first.SelectObject(own), &other);
  EXPECT_EQ(first.GetPixel(0, 0), RGB(255, 255, 255));
  first.SelectObject(&other);
  first.SelectObject(static_cast<CBitmap*>(nullptr));  // null selects the own bitmap back
  EXPECT_EQ(first.GetPixel(0, 0), RGB(255, 255, 255));
  EXPECT_FALSE(first.HoldsSelectedBitmap());
  // Every context's own bitmap starts black, whatever another drew into its own.
  CDC second;
  second.CreateCompatibleDC(nullptr);
  EXPECT_EQ(second.GetPixel(0, 0), RGB(0, 0, 0));

  // The default font handed back by a selection is a real font that draws as a fresh context's.
  CFont font;
  font.CreateFont(25, 0, 0, 0, FW_BOLD, false, false, false, 0, 0, 0, 0, 0, "Liberation Sans");
  Canvas canvas(10, 10), fresh(10, 10);
  CFont* defaultFont = canvas.dc.SelectObject(&font);
  ASSERT_NE(defaultFont, nullptr);
  EXPECT_EQ(defaultFont->GetLogFont().lfFaceName, DefaultFaceName());
  EXPECT_NE(canvas.dc.GetTextExtent("Default"), fresh.dc.GetTextExtent("Default"));
  EXPECT_EQ(canvas.dc.SelectObject(defaultFont), &font);
  EXPECT_EQ(canvas.dc.GetTextExtent("Default"), fresh.dc.GetTextExtent("Default"));
  EXPECT_EQ(canvas.dc.SelectObject(&font), defaultFont);
}

TEST(GdiTextPixels, TextOnAMonochromeBitmapIsOnlyBlackAndWhite) {
  // A monochrome bitmap holds black and white alone: its text is not smoothed, and it still
  // reads (the letters set pixels), the first time and from then on.
  CFont font;
  ASSERT_TRUE(font.CreateFont(15, 0, 0, 0, FW_NORMAL, true, false, false, 0, 0, 0, 0, 0, "Liberation Sans"));
  Canvas canvas(120, 30, true);
  canvas.Fill(RGB(255, 255, 255));
  canvas.dc.SelectObject(&font);
  canvas.dc.SetTextColor(RGB(0, 0, 0));
  canvas.dc.SetBkMode(TRANSPARENT);
  for (int time = 0; time < 3; ++time) {
    canvas.dc.TextOut(4, 4 + time, "Wavy fjords");
    CRect box{0, 0, 120, 30};
    canvas.dc.DrawText("Wavy fjords", box, DT_CENTER | DT_SINGLELINE);
  }
  const QImage& image = canvas.bitmap.Image();
  int black = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y) & 0xFFFFFF;
      ASSERT_TRUE(pixel == 0 || pixel == 0xFFFFFF) << x << "," << y << ": " << std::hex << pixel;
      black += pixel == 0;
    }
  EXPECT_GT(black, 100);
}

// A line that begins with a right-to-left title still reads left to right as a whole: in
// "Title - Artist" the title stands first, on the left, drawn as it is alone. Drawn three times,
// so that the later lines come from kept pixels.
TEST(GdiTextPixels, ALineBeginningWithARightToLeftTitleStillHasTheTitleOnTheLeft) {
  testsupport::ScopedLocale locale("C.UTF-8");
  CFont font;
  ASSERT_TRUE(font.CreateFont(16, 0, 0, 0, FW_NORMAL, false, false, false, 0, 0, 0, 0, 0, "DejaVu Sans"));
  const char* const titles[] = {"\xD7\xA9\xD7\x99\xD7\xA8", "\xD8\xA3\xD8\xBA\xD9\x86\xD9\x8A\xD8\xA9"};  // Hebrew, Arabic
  for (const char* title : titles) {
    const std::string line = std::string(title) + " - Band";
    Canvas alone(200, 30);
    alone.Fill(RGB(255, 255, 255));
    alone.dc.SelectObject(&font);
    alone.dc.SetBkMode(TRANSPARENT);
    alone.dc.TextOut(4, 4, title);
    const int titleRight = 4 + alone.dc.GetTextExtent(title).cx;
    for (int time = 0; time < 3; ++time) {
      Canvas whole(200, 30);
      whole.Fill(RGB(255, 255, 255));
      whole.dc.SelectObject(&font);
      whole.dc.SetBkMode(TRANSPARENT);
      whole.dc.TextOut(4, 4, line);
      EXPECT_EQ(FirstDifference(whole.bitmap.Image().copy(0, 0, titleRight, 30), alone.bitmap.Image().copy(0, 0, titleRight, 30)), "")
          << title << " time " << time;
    }
  }
}
