#pragma once
// The drawing vocabulary of the face: its colours, fonts, surfaces, one-pixel frames, keys in
// their states and the compositing of masked pieces onto what lies under them.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>

namespace faceart {

namespace colors {
inline const QColor kGraphiteTop{0x3d, 0x40, 0x46};
inline const QColor kGraphiteBottom{0x29, 0x2b, 0x30};
inline const QColor kGraphiteLight{0x5c, 0x60, 0x68};
inline const QColor kGraphiteDark{0x1a, 0x1b, 0x1e};
inline const QColor kSurfaceTop{0xef, 0xef, 0xea};
inline const QColor kSurfaceBottom{0xdb, 0xda, 0xd3};
inline const QColor kSurfaceMid{0xe5, 0xe4, 0xde};
inline const QColor kPaper{0xfa, 0xfa, 0xf6};
inline const QColor kHighlight{0xff, 0xff, 0xff};
inline const QColor kShadow{0xa9, 0xa8, 0xa0};
inline const QColor kEdge{0x8e, 0x8d, 0x85};
inline const QColor kSoftEdge{0xc6, 0xc5, 0xbe};
inline const QColor kInk{0x33, 0x36, 0x3b};
inline const QColor kFadedInk{0xb4, 0xb3, 0xab};
inline const QColor kAccent{0x3a, 0x86, 0xd0};
inline const QColor kAccentLight{0x84, 0xb8, 0xea};
inline const QColor kAccentDark{0x28, 0x66, 0xa4};
inline const QColor kMeterBack{0x2b, 0x2d, 0x32};
inline const QColor kMeterOff{0x4a, 0x4e, 0x56};
inline const QColor kButtonFace{0xc0, 0xc0, 0xc0};  // the dialogs' surface
}  // namespace colors

enum class KeyState { Normal, Pressed, Disabled, Hover, Selected };

// Liberation Sans (loaded from its file by LoadFonts) at a pixel size.
QFont Sans(int pixels, bool bold = false);
// False when the font files cannot be read.
bool LoadFonts();

// A w x h image filled with colour (fully transparent when colour has alpha 0).
QImage Canvas(int width, int height, const QColor& fill = Qt::transparent);
// A painter with antialiasing on.
void Smooth(QPainter& painter);

void VerticalGradient(QPainter& painter, const QRectF& rect, const QColor& top, const QColor& bottom);
// One-pixel lines just inside rect: top and left in topLeft, bottom and right in bottomRight.
void Frame(QPainter& painter, const QRect& rect, const QColor& topLeft, const QColor& bottomRight);
// A sunken well: shadow top and left, highlight bottom and right, one pixel outside inner.
void Well(QPainter& painter, const QRect& inner, const QColor& fill);
// A key of the face (rounded by radius) in its state; what lies under the corners is left.
void Key(QPainter& painter, const QRectF& rect, KeyState state, double radius = 2.5);

// The piece drawn over backdrop, made opaque (the mask says which pixels show).
QImage OverBackdrop(const QImage& piece, const QColor& backdrop);
QImage OverImage(const QImage& piece, const QImage& backdrop);
// Black where the piece is at least half opaque, white elsewhere.
QImage MaskOf(const QImage& piece);
// The part of image at rect, as a copy.
QImage Crop(const QImage& image, const QRect& rect);

}  // namespace faceart
