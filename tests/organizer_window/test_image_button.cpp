/*
 * Tests an owner-drawn image button by calling its DrawItem directly and reading the pixels back
 * from the button's window surface. SetUp loads the 16 by 16 program icon and creates a 200 by 100
 * host window. Make creates each button at the host's origin, so image coordinates are the
 * button's client coordinates. Expected places are found in one of two ways: FindIcon matches the
 * icon's opaque pixels exactly, and TextInkAtOrigin draws the same text off-screen to learn where
 * its ink falls relative to the text origin. That box is then shifted to where the layout rule
 * says the text goes.
 */
#include <QImage>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "framework/dc.h"
#include "framework/icon.h"
#include "framework/sys_colors.h"
#include "organizer/window/image_button.h"
#include "resources/player_resources.h"
#include "support/app_resource_module_scope.h"

using namespace framework;

namespace {

constexpr UINT kProgramIcon = 128;  // a 16 x 16 image of the program's icon
// The icon is loaded at this size both in SetUp and by SetIcon, so FindIcon compares pixels drawn
// at the same scale.
constexpr int kIconSide = 16;

// One button in a window of its own; a look is drawn through DrawItem into the button's window
// image and read back from it.
class ImageButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    icon = LoadIconResource(kProgramIcon, kIconSide, kIconSide);
    // An ASSERT in SetUp ends the test before its body runs, so no test searches for an icon that
    // failed to load.
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(host.Create("host", 0, CRect{0, 0, 200, 100}, nullptr, 0));
  }
  void TearDown() override {
    host.DestroyWindow();
  }
  void Make(organizer::CImageButton& button, const std::string& text, CSize size, bool withIcon) {
    // BS_OWNERDRAW makes DrawItem produce the whole look; the rect is exactly size, so the client
    // rect Draw passes on is size.cx by size.cy.
    ASSERT_TRUE(button.Create(text, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect{0, 0, size.cx, size.cy}, &host, 1001));
    if (withIcon) {
      // SetIcon returns 1 when the icon loads; the last test expects 0 for an id with no icon.
      ASSERT_EQ(button.SetIcon(kProgramIcon, kIconSide, kIconSide), 1);
    }
  }
  // ODA_DRAWENTIRE paints the face and all its parts; the focus test passes ODA_FOCUS to draw only
  // a change of focus.
  static QImage Draw(organizer::CImageButton& button, UINT state, UINT action = ODA_DRAWENTIRE) {
    CClientDC dc(&button);
    DRAWITEMSTRUCT item;
    item.itemAction = action;
    item.itemState = state;
    item.hDC = &dc;
    CRect client;
    button.GetClientRect(client);
    item.rcItem = client;
    button.DrawItem(&item);
    // copy() makes a deep copy, so an image kept from one draw does not change when a later draw
    // paints the surface.
    return button.Surface().copy();
  }
  // Where the icon's opaque pixels appear unchanged, searched over the whole image.
  std::optional<CPoint> FindIcon(const QImage& image) const {
    // The first match in row order wins, which is the top-most, then left-most, place where every
    // pixel with alpha of at least 128 appears.
    const QImage& pixels = icon->Image();
    for (int y = 0; y + kIconSide <= image.height(); ++y)
      for (int x = 0; x + kIconSide <= image.width(); ++x) {
        bool all = true;
        for (int iy = 0; iy < kIconSide && all; ++iy)
          for (int ix = 0; ix < kIconSide && all; ++ix)
            if (qAlpha(pixels.pixel(ix, iy)) >= 128) all = (image.pixel(x + ix, y + iy) | 0xFF000000) == (pixels.pixel(ix, iy) | 0xFF000000);
        if (all) return CPoint{x, y};
      }
    // An icon drawn altered, such as embossed, matches nowhere, and the tests use that to tell the
    // disabled look apart.
    return std::nullopt;
  }
  // The box of the pixels of colour inside the frame (two pixels), left of and below nothing.
  static CRect InkBox(const QImage& image, COLORREF colour, int fromX = 2) {
    // The box starts inverted, so the first matching pixel sets all four sides; when nothing
    // matches, left stays INT_MAX, which the tests read as no ink.
    CRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 2; y < image.height() - 2; ++y)
      for (int x = fromX; x < image.width() - 2; ++x) {
        const QRgb p = image.pixel(x, y);
        if (RGB(qRed(p), qGreen(p), qBlue(p)) != colour) continue;
        box.left = std::min(box.left, x), box.top = std::min(box.top, y);
        // Right and bottom are exclusive: a single pixel at x = 10 gives left 10 and right 11.
        box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
      }
    return box;
  }
  // The ink box of text drawn at (0, 0) on the button face by the same drawing call.
  static CRect TextInkAtOrigin(const std::string& text, COLORREF colour, unsigned look) {
    CScreenDC screen;
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&screen, 200, 40);
    memory.SelectObject(&bitmap);
    memory.FillSolidRect(CRect{0, 0, 200, 40}, GetSysColor(COLOR_BTNFACE));
    // The text is drawn at (4, 4) with DST_PREFIXTEXT, as the button draws it, so the underline a
    // '&' makes is inside InkBox's two-pixel frame; subtracting 4 then gives offsets from the text
    // origin.
    memory.DrawState(CPoint{4, 4}, memory.GetTextExtent(text), text, DST_PREFIXTEXT | look);
    CRect box = InkBox(bitmap.Image(), colour);
    return CRect{box.left - 4, box.top - 4, box.right - 4, box.bottom - 4};
  }
  static CSize Extent(const std::string& text) {
    CScreenDC screen;
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    return memory.GetTextExtent(text);
  }
  static CRect Shifted(const CRect& r, int dx, int dy) { return CRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

  // Members are built before SetUp runs, so the resource module is already in place when the icon
  // is loaded.
  testsupport::AppResourceModuleScope m_resources{testsupport::CompiledModule(resources::TavoroPlayer())};
  std::unique_ptr<CIcon> icon;
  CWnd host;
};

TEST_F(ImageButtonTest, AutomaticLayoutPlacesIconAndTextByTheirRules) {
  const std::string longText = "A text far too long for the button";
  struct Case {
    const char* name;
    std::string text;
    bool withIcon;
    CSize size;
  };
  const Case cases[] = {
      {"icon and text", "&Play", true, {90, 24}},
      {"icon alone: centred", "", true, {41, 25}},
      {"text alone: centred", "Scan", false, {70, 24}},
      {"a long text: no free room", longText, true, {90, 24}},
  };
  const COLORREF ink = RGB(0, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    organizer::CImageButton button;
    Make(button, c.text, c.size, c.withIcon);
    const QImage image = Draw(button, 0);
    // Example: the icon alone in 41 by 25 gives x = (41 - 16) / 2 = 12 and y = (25 - 16) / 2 = 4;
    // with text, x is always 4.
    const int iconX = c.text.empty() ? (c.size.cx - kIconSide) / 2 : 4;
    const int iconY = (c.size.cy - kIconSide) / 2;
    if (c.withIcon) {
      const std::optional<CPoint> at = FindIcon(image);
      ASSERT_TRUE(at);
      EXPECT_EQ(at->x, iconX);
      EXPECT_EQ(at->y, iconY);
    }
    if (c.text.empty()) continue;
    const CSize extent = Extent(c.text);
    int textX = (c.size.cx - extent.cx) / 2;
    // With an icon, the text room starts at 16 + 8 + 4 = 28 and the text is centred in what is
    // left, never to the left of 28. For a text 30 wide in 90: 28 + (90 - 28 - 30) / 2 = 44.
    if (c.withIcon) textX = kIconSide + 8 + 4 + std::max(c.size.cx - kIconSide - 8 - 4 - extent.cx, 0) / 2;
    const int textY = (c.size.cy - extent.cy) / 2 - 1;  // centred, one pixel up
    const CRect expected = TextInkAtOrigin(c.text, ink, DSS_NORMAL);
    const CRect seen = InkBox(image, ink, c.withIcon ? iconX + kIconSide : 2);
    const CRect want = Shifted(expected, textX, textY);
    // A long text runs past the frame: only where it starts is seen.
    EXPECT_EQ(seen.left, want.left);
    // Only when the text's extent ends before the right two-pixel frame does all of its ink lie
    // inside InkBox's search area.
    if (extent.cx < c.size.cx - textX - 2) {
      EXPECT_EQ(seen, want);
    }
  }
}

TEST_F(ImageButtonTest, PressedMovesBothOnePixelAndDisabledGreysBoth) {
  organizer::CImageButton button;
  Make(button, "&Play", {90, 24}, true);
  const COLORREF ink = RGB(0, 0, 0);
  const QImage normal = Draw(button, 0);
  const QImage pressed = Draw(button, ODS_SELECTED);
  const QImage disabled = Draw(button, ODS_DISABLED);

  const std::optional<CPoint> iconNormal = FindIcon(normal), iconPressed = FindIcon(pressed);
  ASSERT_TRUE(iconNormal && iconPressed);
  // Pressing offsets the icon by one pixel right and one pixel down.
  EXPECT_EQ(iconPressed->x, iconNormal->x + 1);
  EXPECT_EQ(iconPressed->y, iconNormal->y + 1);
  const CRect textNormal = InkBox(normal, ink, 20), textPressed = InkBox(pressed, ink, 20);
  EXPECT_EQ(textPressed, Shifted(textNormal, 1, 1));
  // Pixel (1, 1) is in the frame, so a change there shows that the face was drawn differently and
  // not only moved.
  EXPECT_NE(pressed.pixel(1, 1), normal.pixel(1, 1)) << "the face is drawn pushed";

  EXPECT_FALSE(FindIcon(disabled)) << "the icon is drawn embossed, not in its colours";
  EXPECT_EQ(InkBox(disabled, ink, 20).left, INT_MAX) << "no text in the normal ink";
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  // The offset of the normal text from its origin-drawn box gives where the text origin lies; the
  // greyed box, shifted by the same amount, must match.
  const CRect expected = TextInkAtOrigin("&Play", shadow, DSS_DISABLED);
  const CRect textOrigin = TextInkAtOrigin("&Play", ink, DSS_NORMAL);
  // The greyed text sits where the normal text sits.
  EXPECT_EQ(Shifted(expected, textNormal.left - textOrigin.left, textNormal.top - textOrigin.top), InkBox(disabled, shadow, 20));
}

TEST_F(ImageButtonTest, FixedPositionsPlaceIconAndText) {
  organizer::CImageButton button;
  Make(button, "&Delete", {80, 22}, true);
  // Each setter returns the position set before; (-1, -1) is what an unset button returns.
  EXPECT_EQ(button.SetImagePos(1, -1), (CPoint{-1, -1}));
  EXPECT_EQ(button.SetTextPos(19, 3), (CPoint{-1, -1}));
  EXPECT_EQ(button.SetTextPos(19, 3), (CPoint{19, 3}));
  const QImage image = Draw(button, 0);
  const std::optional<CPoint> at = FindIcon(image);
  ASSERT_TRUE(at);
  // A y of -1 leaves the icon centred vertically: (22 - 16) / 2 = 3.
  EXPECT_EQ(*at, (CPoint{1, (22 - kIconSide) / 2}));
  const COLORREF ink = RGB(0, 0, 0);
  // The search starts at 1 + 16 = 17, to the right of the icon placed at x = 1.
  EXPECT_EQ(InkBox(image, ink, 17), Shifted(TextInkAtOrigin("&Delete", ink, DSS_NORMAL), 19, 3)) << "a fixed y is not moved up";
}

TEST_F(ImageButtonTest, TheFocusRectangleComesAndGoesWithoutRedrawingTheFace) {
  struct Case {
    const char* name;
    CSize size;
    int inset;
  };
  // The flat case uses 10 / 4 = 2 in integer division.
  const Case cases[] = {{"a normal button: 3 pixels in", {90, 24}, 3}, {"a flat button: a quarter of its height", {60, 10}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    organizer::CImageButton button;
    Make(button, "&Play", c.size, false);
    const QImage plain = Draw(button, 0);
    const QImage focused = Draw(button, ODS_FOCUS);
    const CRect ring{c.inset, c.inset, c.size.cx - c.inset, c.size.cy - c.inset};
    int changed = 0;
    for (int y = 0; y < c.size.cy; ++y)
      for (int x = 0; x < c.size.cx; ++x) {
        if (plain.pixel(x, y) == focused.pixel(x, y)) continue;
        ++changed;
        // Each changed pixel must lie on the ring's outer row or column, inside the ring.
        const bool onEdge = (x == ring.left || x == ring.right - 1 || y == ring.top || y == ring.bottom - 1) && ring.PtInRect({x, y});
        EXPECT_TRUE(onEdge) << x << "," << y;
      }
    EXPECT_GT(changed, 0);

    // A mark on the face stays: losing the focus only draws the rectangle again.
    CClientDC(&button).SetPixel(c.size.cx / 2, c.size.cy - c.inset - 2, RGB(255, 0, 255));
    QImage lost = Draw(button, 0, ODA_FOCUS);
    EXPECT_EQ(lost.pixel(c.size.cx / 2, c.size.cy - c.inset - 2) & 0xFFFFFF, 0xFF00FFu);
    // With the mark put back to the plain colour, any other difference would be a rectangle left
    // behind.
    lost.setPixel(c.size.cx / 2, c.size.cy - c.inset - 2, plain.pixel(c.size.cx / 2, c.size.cy - c.inset - 2));
    EXPECT_EQ(lost, plain) << "the rectangle is gone";

    // A disabled button draws none.
    const QImage disabled = Draw(button, ODS_DISABLED | ODS_FOCUS);
    const QImage disabledPlain = Draw(button, ODS_DISABLED);
    // ODS_FOCUS adds nothing to a disabled draw.
    EXPECT_EQ(disabled, disabledPlain);
  }
}

TEST_F(ImageButtonTest, AnIconThatCannotBeLoadedIsRefused) {
  organizer::CImageButton button;
  Make(button, "Scan", {70, 24}, false);
  // An id that loads no icon is refused with 0, and the button draws no icon.
  EXPECT_EQ(button.SetIcon(4242, kIconSide, kIconSide), 0);
  EXPECT_FALSE(FindIcon(Draw(button, 0)));
}

}  // namespace
