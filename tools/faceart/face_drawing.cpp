/*
 * Implements the shared drawing helpers: fonts registered from files and then requested by family
 * name, canvases, gradients, one-pixel frames and wells, keys, and the compositing that turns
 * transparent pieces into opaque pictures and masks. LoadFonts has to run first so that Sans finds
 * the registered family. Drawing happens on premultiplied ARGB canvases. OverBackdrop and
 * OverImage flatten a piece onto a colour or an image and return RGB32 without alpha, while MaskOf
 * reads the same piece's alpha, so one piece gives both a picture and a matching mask.
 */
#include "tools/faceart/face_drawing.h"

#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainterPath>

namespace faceart {

namespace {
const char* const kFontFiles[] = {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                                  "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"};
}

// Stops at the first file Qt cannot register (addApplicationFont returns -1), so one unreadable
// file fails the whole load.
bool LoadFonts() {
  for (const char* file : kFontFiles)
    if (QFontDatabase::addApplicationFont(file) < 0) return false;
  return true;
}

// The family is asked for by name, so it resolves to the files LoadFonts registered; glyphs are
// antialiased, unhinted and kerned at an exact pixel size.
QFont Sans(int pixels, bool bold) {
  QFont font("Liberation Sans");
  font.setPixelSize(pixels);
  font.setBold(bold);
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::PreferAntialias);
  font.setKerning(true);
  return font;
}

QImage Canvas(int width, int height, const QColor& fill) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(fill);
  return image;
}

void Smooth(QPainter& painter) { painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing); }

void VerticalGradient(QPainter& painter, const QRectF& rect, const QColor& top, const QColor& bottom) {
  QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
  gradient.setColorAt(0, top);
  gradient.setColorAt(1, bottom);
  painter.fillRect(rect, gradient);
}

// Top row and left column take topLeft over their full length. The bottom row starts one pixel in
// and the right column one pixel down, so the top-right and bottom-left corners stay topLeft. For
// a 4 x 3 rect at 0,0: top is y0 x0..3, left is x0 y0..2, bottom is y2 x1..3, right is x3 y1..2.
void Frame(QPainter& painter, const QRect& rect, const QColor& topLeft, const QColor& bottomRight) {
  painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), topLeft);
  painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), topLeft);
  painter.fillRect(QRect(rect.left() + 1, rect.bottom(), rect.width() - 1, 1), bottomRight);
  painter.fillRect(QRect(rect.right(), rect.top() + 1, 1, rect.height() - 1), bottomRight);
}

void Well(QPainter& painter, const QRect& inner, const QColor& fill) {
  painter.fillRect(inner, fill);
  Frame(painter, inner.adjusted(-1, -1, 1, 1), colors::kShadow, colors::kHighlight);
}

void Key(QPainter& painter, const QRectF& rect, KeyState state, double radius) {
  using namespace colors;
  painter.save();
  Smooth(painter);
  // Inset by half a pixel so the one-pixel pen runs along pixel centres and the outline stays
  // inside rect.
  QRectF outer = rect.adjusted(0.5, 0.5, -0.5, -0.5);
  // Normal, Pressed and Selected all use kEdge; only Disabled and Hover change the outline colour.
  QColor edge = state == KeyState::Disabled ? kSoftEdge : state == KeyState::Hover ? kAccent : kEdge;
  QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
  switch (state) {
    case KeyState::Pressed:
      fill.setColorAt(0, QColor(0xd3, 0xd2, 0xcb)), fill.setColorAt(1, QColor(0xe3, 0xe2, 0xdc));
      break;
    case KeyState::Disabled:
      fill.setColorAt(0, QColor(0xee, 0xed, 0xe9)), fill.setColorAt(1, QColor(0xe8, 0xe7, 0xe2));
      break;
    case KeyState::Selected:
      fill.setColorAt(0, kPaper), fill.setColorAt(1, kPaper);
      break;
    default:
      fill.setColorAt(0, QColor(0xfd, 0xfd, 0xfb)), fill.setColorAt(1, QColor(0xe1, 0xe0, 0xd9));
      break;
  }
  painter.setPen(QPen(edge, 1));
  painter.setBrush(fill);
  painter.drawRoundedRect(outer, radius, radius);
  // Antialiasing is off so the one-pixel light and shade lines land on whole pixels.
  painter.setRenderHint(QPainter::Antialiasing, false);
  QRect inner = rect.toRect().adjusted(1, 1, -1, -1);
  int r = int(radius);
  // One-pixel light and shade inside the edge: raised keys catch light at the top, pressed ones
  // lie in shadow there.
  if (state == KeyState::Pressed) {
    // Each line stops r - 1 pixels short of the ends to stay inside the rounding, and r truncates
    // radius. With rect 0,0,20x16 and radius 2.5: inner is 1,1,18x14, r is 2, and the top line
    // covers x 2..17.
    painter.fillRect(QRect(inner.left() + r - 1, inner.top(), inner.width() - 2 * r + 2, 1), kShadow);
    painter.fillRect(QRect(inner.left(), inner.top() + r - 1, 1, inner.height() - 2 * r + 2), QColor(0xc4, 0xc3, 0xbb));
  } else if (state != KeyState::Disabled) {
    painter.fillRect(QRect(inner.left() + r - 1, inner.top(), inner.width() - 2 * r + 2, 1), kHighlight);
    painter.fillRect(QRect(inner.left() + r - 1, inner.bottom(), inner.width() - 2 * r + 2, 1), kSoftEdge);
  }
  painter.restore();
}

// The result has the piece's size. Converting to RGB32 drops the alpha, so transparency survives
// only in the piece, which MaskOf reads.
QImage OverBackdrop(const QImage& piece, const QColor& backdrop) {
  QImage image = Canvas(piece.width(), piece.height(), backdrop);
  QPainter painter(&image);
  painter.drawImage(0, 0, piece);
  painter.end();
  return image.convertToFormat(QImage::Format_RGB32);
}

// The piece lands at 0,0 and the result keeps the backdrop's size, so any part of the piece beyond
// the backdrop is lost.
QImage OverImage(const QImage& piece, const QImage& backdrop) {
  QImage image = backdrop.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  painter.drawImage(0, 0, piece);
  painter.end();
  return image.convertToFormat(QImage::Format_RGB32);
}

// Alpha 128 and above counts as shown, so a half-covered antialiased edge pixel turns black and
// joins the mask.
QImage MaskOf(const QImage& piece) {
  QImage mask(piece.width(), piece.height(), QImage::Format_RGB32);
  for (int y = 0; y < piece.height(); ++y)
    for (int x = 0; x < piece.width(); ++x) mask.setPixel(x, y, qAlpha(piece.pixel(x, y)) >= 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  return mask;
}

QImage Crop(const QImage& image, const QRect& rect) { return image.copy(rect); }

}  // namespace faceart
