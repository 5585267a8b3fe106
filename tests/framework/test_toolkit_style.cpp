// The program's style draws the menu bar's extension icons itself, pointing the way the bar
// runs on, and leaves every other icon to the platform's style.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QTransform>

#include "framework/toolkit_style.h"

namespace {

QImage IconImage(const QIcon& icon) { return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32); }

int InkPixels(const QImage& image) {
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ink += qAlpha(image.pixel(x, y)) > 128;
  return ink;
}

TEST(ToolkitStyle, ExtensionIconsAreDrawnChevronsAndOtherIconsComeFromThePlatformStyle) {
  framework::ToolkitStyle style;
  const QImage across = IconImage(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton));
  const QImage down = IconImage(style.standardIcon(QStyle::SP_ToolBarVerticalExtensionButton));
  ASSERT_EQ(across.size(), QSize(16, 16));
  const int ink = InkPixels(across);
  EXPECT_GT(ink, 8);
  EXPECT_LT(ink, 16 * 16 / 2);
  // The chevrons point right: the rightmost ink lies in the middle rows, not at the corners.
  EXPECT_EQ(qAlpha(across.pixel(0, 0)), 0);
  EXPECT_GT(qAlpha(across.pixel(12, 8)) + qAlpha(across.pixel(11, 8)), 128);
  // Down is across turned a quarter clockwise.
  EXPECT_EQ(down, across.transformed(QTransform().rotate(90)));
  // A disabled button's chevrons stand where the enabled ones do, greyed as the style greys.
  const QImage disabled = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)
                              .pixmap(16, 16, QIcon::Disabled)
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32);
  EXPECT_NE(disabled, across);
  EXPECT_EQ(qAlpha(disabled.pixel(0, 0)), 0);
  EXPECT_GT(qAlpha(disabled.pixel(12, 8)) + qAlpha(disabled.pixel(11, 8)), 0);
  EXPECT_FALSE(style.standardIcon(QStyle::SP_MessageBoxWarning).isNull());
}

}  // namespace
