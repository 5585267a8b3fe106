// Faceplate elements on their own: button behaviours, slider values from positions and back,
// with bitmaps of chosen sizes handed out by a stand-in faceplate.
#include <gtest/gtest.h>

#include <map>

#include "faceplate/faceplate_bitmaps.h"
#include "faceplate/faceplate_element.h"
#include "faceplate/faceplate_slider.h"

namespace {

using app::CFaceplateButton;
using app::CFaceplateSlider;
using framework::CPoint;

// A faceplate whose bitmaps are plain rectangles of the sizes the test names.
class SizedBitmaps : public app::FaceplateBitmaps {
 public:
  explicit SizedBitmaps(std::map<uint32_t, framework::CSize> sizes) : m_sizes(std::move(sizes)) { app::SetFaceplateBitmaps(this); }
  ~SizedBitmaps() override { app::SetFaceplateBitmaps(nullptr); }
  std::unique_ptr<framework::CBitmap> LoadFaceplateBitmap(framework::CDC*, uint32_t id, framework::CPalette*, bool*,
                                                          framework::COLORREF*) override {
    auto found = m_sizes.find(id);
    if (found == m_sizes.end()) return nullptr;
    auto bitmap = std::make_unique<framework::CBitmap>();
    bitmap->CreateBitmap(found->second.cx, found->second.cy);
    return bitmap;
  }
  const std::vector<uint8_t>* FindBitmapResource(uint32_t) override { return nullptr; }

 private:
  std::map<uint32_t, framework::CSize> m_sizes;
};

TEST(FaceplateButton, PressReleaseAndLeaveFollowTheButtonsKind) {
  SizedBitmaps bitmaps({{1, {20, 10}}});
  struct Case {
    int kind, initial;
    int afterPress, pressResult, afterRelease;
  } cases[] = {
      {app::kPushButton, app::kStateNormal, app::kStatePressed, 1, app::kStateNormal},
      {app::kToggleButton, app::kStateNormal, app::kStatePressed, 1, app::kStatePressed},
      {app::kToggleButton, app::kStatePressed, app::kStateNormal, 1, app::kStateNormal},
      {app::kLatchButton, app::kStateNormal, app::kStatePressed, 1, app::kStatePressed},
      {app::kLatchButton, app::kStatePressed, app::kStatePressed, 1, app::kStatePressed},
      {app::kPushButton, app::kStateDisabled, app::kStateDisabled, 0, app::kStateDisabled},
      {app::kLatchButton, app::kStateDisabled, app::kStateDisabled, 0, app::kStateDisabled},
  };
  for (const Case& c : cases) {
    CFaceplateButton button(nullptr, 5, 5, 1, 0, 0, 0, nullptr, c.kind, 0, 0);
    button.SetState(c.initial);
    EXPECT_EQ(button.OnLButtonDown(CPoint{4, 5}), 0) << "outside";
    EXPECT_EQ(button.OnLButtonDown(CPoint{10, 8}), c.pressResult) << c.kind << " from " << c.initial;
    EXPECT_EQ(button.GetState(), c.afterPress) << c.kind << " from " << c.initial;
    button.OnLButtonUp(CPoint{10, 8});
    EXPECT_EQ(button.GetState(), c.afterRelease) << c.kind << " from " << c.initial;
  }
  // A pressed push button pops up when the mouse leaves it.
  CFaceplateButton push(nullptr, 5, 5, 1, 0, 0, 0, nullptr, app::kPushButton, 0, 0);
  push.OnLButtonDown(CPoint{6, 6});
  push.OnMouseMove(CPoint{60, 6});
  EXPECT_EQ(push.GetState(), app::kStateNormal);
  EXPECT_EQ(push.GetRect(), (framework::CRect{5, 5, 25, 15}));
}

TEST(FaceplateSlider, ValuesFollowTheTrackBothWays) {
  // Horizontal track 102 x 4 without a thumb's inset: a 100-pixel track from x + 1.
  SizedBitmaps bitmaps({{10, {102, 4}}, {11, {4, 102}}, {12, {6, 6}}, {13, {30, 4}}, {14, {40, 8}}});
  CFaceplateSlider horizontal(nullptr, 100, 50, nullptr, 10, 0, 12, 0, nullptr, false, 0, 0);
  horizontal.SetRange(0, 100);
  EXPECT_FALSE(horizontal.IsVertical());
  horizontal.OnMouseMove(CPoint{100 + 51, 52});
  EXPECT_EQ(horizontal.GetValue(), 50);
  horizontal.OnMouseMove(CPoint{10, 52});
  EXPECT_EQ(horizontal.GetValue(), 0) << "clamped to the track's start";

  CFaceplateSlider vertical(nullptr, 100, 50, nullptr, 11, 0, 12, 0, nullptr, false, 0, 0);
  vertical.SetRange(0, 100);
  EXPECT_TRUE(vertical.IsVertical());
  vertical.OnMouseMove(CPoint{101, 51});
  EXPECT_EQ(vertical.GetValue(), 100) << "values grow upwards: the top end is the maximum";

  // SetValue: clamped, and the thumb placed where that value lies.
  horizontal.SetValue(500, false);
  EXPECT_EQ(horizontal.GetValue(), 100);
  EXPECT_EQ(horizontal.GetThumbRect().left, horizontal.GetTrackEnd() - 3);
  horizontal.SetValue(-5, false);
  EXPECT_EQ(horizontal.GetThumbRect().left, horizontal.GetTrackStart() - 3);

  // Large ranges: positions times the range do not overflow 32 bits.
  horizontal.SetRange(0, 2000000000);
  horizontal.SetValue(1000000000, false);
  EXPECT_EQ(horizontal.GetThumbRect().left, horizontal.GetTrackStart() + 50 - 3);

  // A thumb longer than its track leaves no length: the value stays at the minimum.
  CFaceplateSlider tiny(nullptr, 0, 0, nullptr, 13, 0, 14, 0, nullptr, true, 0, 0);
  tiny.SetRange(0, 100);
  EXPECT_LE(tiny.GetTrackLength(), 0);
  tiny.OnMouseMove(CPoint{25, 1});
  EXPECT_EQ(tiny.GetValue(), 0);
  tiny.SetValue(60, false);
  EXPECT_EQ(tiny.GetValue(), 60);
}

TEST(FaceplateSlider, AHiddenSliderTakesNoPress) {
  SizedBitmaps bitmaps({{10, {102, 4}}, {12, {6, 6}}});
  CFaceplateSlider slider(nullptr, 0, 0, nullptr, 10, 0, 12, 0, nullptr, true, 0, 0);
  EXPECT_EQ(slider.OnLButtonDown(CPoint{10, 2}), 1);
  slider.Hide();
  EXPECT_EQ(slider.OnLButtonDown(CPoint{10, 2}), 0);
}

}  // namespace
