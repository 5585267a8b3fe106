#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/dc.h"
#include "framework/sys_colors.h"
#include "framework/wnd.h"
#include "platform/qt_message_pump.h"
#include "support/path_shortened.h"
#include "support/scoped_locale.h"

using namespace framework;

namespace {

// A top-level window that records the order of its erase and paint messages.
class DrawnWindow : public CWnd {
 public:
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CWnd::StaticMap(), {
        MapMessage<DrawnWindow>(platform::WM_ERASEBKGND, &DrawnWindow::OnEraseBkgnd),
        MapMessage<DrawnWindow>(platform::WM_PAINT, &DrawnWindow::OnPaint),
        MapMessage<DrawnWindow>(kQueued, &DrawnWindow::OnQueued),
    });
    return &map;
  }
  LRESULT OnEraseBkgnd(WPARAM, LPARAM) {
    log.push_back("erase");
    return DefWindowProc(platform::WM_ERASEBKGND, 0, 0);
  }
  LRESULT OnPaint(WPARAM, LPARAM) {
    log.push_back("paint");
    CPaintDC dc(this);
    dc.SetPixel(0, 0, RGB(1, 2, 3));
    return 0;
  }
  LRESULT OnQueued(WPARAM, LPARAM) {
    log.push_back("queued");
    return 0;
  }
  static constexpr UINT kQueued = platform::WM_USER + 7;
  std::vector<std::string> log;
};

// The pixel a QImage holds, as a colour reference.
COLORREF PixelOf(const QImage& image, int x, int y) {
  QRgb p = image.pixel(x, y);
  return RGB(qRed(p), qGreen(p), qBlue(p));
}

}  // namespace

TEST(Drawing, WhatAClientContextDrawsIsInTheImageAndReachesTheScreenAtTheNextPaint) {
  DrawnWindow window;
  ASSERT_TRUE(window.Create("drawn", WS_VISIBLE, CRect{0, 0, 40, 30}, nullptr, 0));
  {
    CClientDC dc(&window);
    CBrush red(RGB(255, 0, 0));
    dc.FillRect(CRect{2, 3, 12, 8}, &red);
    CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
    dc.SelectObject(&blue);
    dc.MoveTo(0, 20);
    dc.LineTo(10, 20);  // the end point is left out
    dc.SetPixel(39, 29, RGB(0, 128, 0));
    EXPECT_EQ(dc.GetPixel(2, 3), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(11, 7), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(12, 7), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(9, 20), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(10, 20), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(39, 29), RGB(0, 128, 0));
    EXPECT_EQ(dc.GetPixel(40, 0), CLR_INVALID);
  }
  // A paint copies the image to the screen (grab renders the widget as a paint does); the
  // window's erase and paint handlers run first, erase before paint.
  window.log.clear();
  window.Invalidate(false);
  QImage screen = window.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(screen.size(), QSize(40, 30));
  EXPECT_EQ(window.log, (std::vector<std::string>{"paint"}));
  EXPECT_EQ(PixelOf(screen, 5, 5), RGB(255, 0, 0));
  EXPECT_EQ(PixelOf(screen, 9, 20), RGB(0, 0, 255));
  EXPECT_EQ(PixelOf(screen, 39, 29), RGB(0, 128, 0));
  EXPECT_EQ(PixelOf(screen, 0, 0), RGB(1, 2, 3));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(screen.pixel(x, y), window.Surface().pixel(x, y)) << x << "," << y;

  window.log.clear();
  window.Invalidate(true);
  screen = window.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(window.log, (std::vector<std::string>{"erase", "paint"}));
  EXPECT_EQ(PixelOf(screen, 5, 5), GetSysColor(COLOR_WINDOW));
}

// UpdateWindow paints at once. A window shown a moment ago is painted only once the window
// system has exposed it, which Qt learns in its event loop: UpdateWindow takes that in itself,
// before any loop runs, and leaves the messages waiting in the thread's queue to the loop.
TEST(Drawing, UpdateWindowPaintsAWindowShownAMomentAgoBeforeAnyLoopRuns) {
  DrawnWindow window;
  ASSERT_TRUE(window.Create("shown", WS_VISIBLE, CRect{0, 0, 40, 30}, nullptr, 0));
  ASSERT_TRUE(window.PostMessage(DrawnWindow::kQueued));
  window.UpdateWindow();
  EXPECT_EQ(window.log, std::vector<std::string>{"paint"});
  EXPECT_EQ(window.Surface().pixel(0, 0), QColor(1, 2, 3).rgb()) << "the paint drew into the window's image";
  platform::PumpWaitingMessages();
  EXPECT_EQ(window.log.back(), "queued");
  window.DestroyWindow();
}

// Once painted, a window is painted again by UpdateWindow only when something of it is invalid,
// and then once: a window drawn when it was shown is not drawn a second time.
TEST(Drawing, UpdateWindowPaintsOnlyAWindowWithSomethingInvalid) {
  DrawnWindow window;
  ASSERT_TRUE(window.Create("shown", WS_VISIBLE, CRect{0, 0, 40, 30}, nullptr, 0));
  window.UpdateWindow();
  ASSERT_EQ(window.log, std::vector<std::string>{"paint"});
  window.UpdateWindow();
  EXPECT_EQ(window.log, std::vector<std::string>{"paint"}) << "nothing was invalid";
  window.Invalidate(false);
  window.UpdateWindow();
  window.UpdateWindow();
  EXPECT_EQ(window.log, (std::vector<std::string>{"paint", "paint"}));
  CRect corner{0, 0, 4, 4};
  window.InvalidateRect(&corner, true);
  window.UpdateWindow();
  EXPECT_EQ(window.log, (std::vector<std::string>{"paint", "paint", "erase", "paint"}));
  window.DestroyWindow();
}

TEST(Drawing, BitBltCopiesFromAMemoryContextPixelForPixel) {
  CDC memory;
  ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&memory, 8, 6));
  CBitmap* previous = memory.SelectObject(&bitmap);
  ASSERT_TRUE(previous);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) memory.SetPixel(x, y, RGB(x * 30, y * 40, 7));
  CDC target;
  target.CreateCompatibleDC(nullptr);
  CBitmap canvas;
  canvas.CreateBitmap(20, 20);
  target.SelectObject(&canvas);
  ASSERT_TRUE(target.BitBlt(5, 4, 6, 4, &memory, 1, 2, SRCCOPY));
  EXPECT_FALSE(target.BitBlt(0, 0, 2, 2, &memory, 0, 0, 0x00BB0226));  // an operation the framework does not know
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      bool inside = x >= 5 && x < 11 && y >= 4 && y < 8;
      COLORREF expected = inside ? RGB((x - 5 + 1) * 30, (y - 4 + 2) * 40, 7) : RGB(0, 0, 0);
      ASSERT_EQ(target.GetPixel(x, y), expected) << x << "," << y;
    }
  memory.SelectObject(previous);
}

TEST(Drawing, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap canvas;
  canvas.CreateBitmap(10, 10);
  dc.SelectObject(&canvas);
  CPen pen(PS_SOLID, 1, RGB(255, 255, 0));
  CBrush brush(RGB(0, 0, 200));
  dc.SelectObject(&pen);
  dc.SelectObject(&brush);
  dc.Rectangle(1, 1, 6, 5);
  const char* expected[] = {
      "..........",
      ".YYYYY....",
      ".YBBBY....",
      ".YBBBY....",
      ".YYYYY....",
      "..........",
  };
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 10; ++x) {
      COLORREF want = expected[y][x] == 'Y' ? RGB(255, 255, 0) : expected[y][x] == 'B' ? RGB(0, 0, 200) : RGB(0, 0, 0);
      ASSERT_EQ(dc.GetPixel(x, y), want) << x << "," << y;
    }
}

TEST(Drawing, AFontsPositiveHeightIsItsCellAndTextStaysInsideIt) {
  for (int height : {10, 13, 16, 21, 32}) {
    CFont font;
    ASSERT_TRUE(font.CreateFont(height, 0, 0, 0, FW_NORMAL, false, false, false, 0, 0, 0, 0, 0, "Liberation Sans"));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap canvas;
    canvas.CreateBitmap(200, 3 * height);
    dc.SelectObject(&canvas);
    dc.FillSolidRect(CRect{0, 0, 200, 3 * height}, RGB(255, 255, 255));
    dc.SelectObject(&font);
    CSize extent = dc.GetTextExtent("Hg");
    EXPECT_EQ(extent.cy, height);
    TEXTMETRIC tm;
    dc.GetTextMetrics(tm);
    EXPECT_EQ(tm.tmHeight, height);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, height);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(4, height, "Hg");
    int top = 1 << 30, bottom = -1;
    for (int y = 0; y < 3 * height; ++y)
      for (int x = 0; x < 200; ++x)
        if (dc.GetPixel(x, y) != RGB(255, 255, 255)) top = std::min(top, y), bottom = std::max(bottom, y);
    ASSERT_GE(bottom, 0) << height;
    EXPECT_GE(top, height) << height;
    EXPECT_LT(bottom, 2 * height) << height;
    // "H" reaches up to the cap height and "g" down into the descent: the ink spans most of the cell.
    EXPECT_GE(bottom - top + 1, height * 2 / 3) << height;
  }
}

TEST(Drawing, DrawTextCentresMeasuresAndShortensWithAnEllipsis) {
  CFont font;
  font.CreateFont(16, 0, 0, 0, FW_NORMAL, false, false, false, 0, 0, 0, 0, 0, "Liberation Sans");
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap canvas;
  canvas.CreateBitmap(120, 40);
  dc.SelectObject(&canvas);
  dc.SelectObject(&font);
  dc.FillSolidRect(CRect{0, 0, 120, 40}, RGB(255, 255, 255));
  CRect measure{0, 0, 0, 0};
  dc.DrawText("&Play", measure, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(measure.Width(), dc.GetTextExtent("Play").cx);  // the mnemonic mark is not drawn
  EXPECT_EQ(measure.Height(), 16);

  CRect box{0, 0, 120, 40};
  dc.SetBkMode(TRANSPARENT);
  dc.DrawText("Play", box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x)
      if (dc.GetPixel(x, y) != RGB(255, 255, 255)) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  ASSERT_GE(right, 0);
  EXPECT_NEAR((left + right) / 2.0, 60, 3);
  EXPECT_GE(top, 12);
  EXPECT_LT(bottom, 28);

  dc.FillSolidRect(CRect{0, 0, 120, 40}, RGB(255, 255, 255));
  CRect narrow{0, 0, 40, 20};
  dc.DrawText("A rather long track title", narrow, DT_END_ELLIPSIS | DT_SINGLELINE);
  for (int y = 0; y < 40; ++y)
    for (int x = 40; x < 120; ++x) ASSERT_EQ(dc.GetPixel(x, y), RGB(255, 255, 255)) << x << "," << y;
}

// What DrawText draws of text in one line of a box width wide in the given format.
QImage DrawnLine(const std::string& text, int width, unsigned format) {
  CFont font;
  font.CreateFont(16, 0, 0, 0, FW_NORMAL, false, false, false, 0, 0, 0, 0, 0, "Liberation Sans");
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap canvas;
  canvas.CreateBitmap(width + 40, 20);
  dc.SelectObject(&canvas);
  dc.SelectObject(&font);
  dc.FillSolidRect(CRect{0, 0, width + 40, 20}, RGB(255, 255, 255));
  dc.SetBkMode(TRANSPARENT);
  CRect box{0, 0, width, 20};
  dc.DrawText(text, box, format | DT_SINGLELINE | DT_NOPREFIX);
  return canvas.Image().copy();
}

// A title from a file may hold line breaks and tabs: on one line each shows as a blank, measured
// as one, so that words never run together and the text fits the width it was measured at.
TEST(Drawing, ControlCharactersInALineShowAsBlanks) {
  const struct {
    const char* what;
    const char* text;
  } cases[] = {
      {"a line feed", "Line one\nLine two"},
      {"a carriage return and line feed", "Line one\r\nLine two"},
      {"a tab", "Line one\tLine two"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string blanks = c.text;
    for (char& ch : blanks)
      if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
    EXPECT_EQ(DrawnLine(c.text, 200, 0), DrawnLine(blanks, 200, 0));
    EXPECT_EQ(DrawnLine(c.text, 60, DT_END_ELLIPSIS), DrawnLine(blanks, 60, DT_END_ELLIPSIS));
    CFont font;
    font.CreateFont(16, 0, 0, 0, FW_NORMAL, false, false, false, 0, 0, 0, 0, 0, "Liberation Sans");
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&font);
    EXPECT_EQ(dc.GetTextExtent(c.text).cx, dc.GetTextExtent(blanks).cx);
  }
}

TEST(Drawing, APathTooWideLosesCharactersOfItsFoldersBeforeAnyOfItsFileName) {
  const testsupport::ScopedLocale utf8("C.UTF-8");
  CFont font;
  font.CreateFont(16, 0, 0, 0, FW_NORMAL, false, false, false, 0, 0, 0, 0, 0, "Liberation Sans");
  CDC measure;
  measure.CreateCompatibleDC(nullptr);
  measure.SelectObject(&font);
  struct Case {
    const char* name;
    std::string path;
    int width;
  };
  const Case cases[] = {
      {"folders give way", "/home/user/Music/Some Artist/An Album With A Long Name/03 - A Track.mp3", 260},
      {"folders and name in Greek and Cyrillic",
       "/w/\xCE\xA0\xCE\xBF\xCE\xBB\xCF\x8D \xCE\xBC\xCE\xB1\xCE\xBA\xCF\x81\xCF\x8D\xCF\x82 \xCF\x86\xCE\xAC\xCE\xBA\xCE\xB5\xCE\xBB\xCE\xBF\xCF\x82/"
       "\xCE\xA9\xCE\xB4\xCE\xAE \xE2\x80\x94 \xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F.wav",
       150},
      {"a name wider than the box loses its start", "/music/A file name far too long for the box to hold.mp3", 120},
      {"a path that fits stays whole", "/music/Song.mp3", 260},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string expected =
        testsupport::PathShortenedByHand(c.path, [&](const std::string& text) { return measure.GetTextExtent(text).cx <= c.width; });
    EXPECT_TRUE(DrawnLine(c.path, c.width, DT_PATH_ELLIPSIS) == DrawnLine(expected, c.width, 0)) << "not drawn as " << expected;
  }
}

TEST(Drawing, BitmapResourcesAreReadFromTheirDib) {
  // A 2x2 24-bit DIB, bottom-up: blue, green over red, white.
  const uint8_t dib[] = {40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,
                         0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                         0, 0, 255, 255, 255, 255, 0, 0,   // bottom row: red, white, padding
                         255, 0, 0, 0, 255, 0, 0, 0};      // top row: blue, green, padding
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.FromDib(dib, sizeof dib));
  QImage& image = bitmap.Image();
  EXPECT_EQ(PixelOf(image, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(PixelOf(image, 1, 0), RGB(0, 255, 0));
  EXPECT_EQ(PixelOf(image, 0, 1), RGB(255, 0, 0));
  EXPECT_EQ(PixelOf(image, 1, 1), RGB(255, 255, 255));
  EXPECT_FALSE(bitmap.FromDib(dib, sizeof dib - 1));
}
