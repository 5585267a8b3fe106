/*
 * Paints every bitmap of the player's face with Qt and returns each with its resource id and file
 * name. DrawFace paints the top, transport and panel images once and reuses them: buttons and
 * badges crop the backdrop under them and draw on top, so they match the surface they sit on.
 * Pieces with transparency are laid over the colour beneath them with OverBackdrop before Colour
 * drops alpha, and their masks come from the same unflattened pictures. DrawIcon and
 * DrawHandCursor paint the application icon and a hand cursor with its hotspot, for art_files to
 * encode.
 */
#include "tools/faceart/face_art.h"

#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "resources/face_bitmap_ids.h"
#include "tools/faceart/face_drawing.h"
#include "tools/faceart/state_icon_art.h"

namespace faceart {

namespace {

using namespace colors;

// Face geometry: the width, the heights of the four bitmaps, and where the builder places the
// elements on the transport area and the media panel.
constexpr int kWidth = 317;
// Heights of the top bar, the strip, the transport area and the media panel, each kWidth wide.
constexpr int kTopHeight = 40, kStripHeight = 20, kTransportHeight = 101, kPanelHeight = 207;
// Top-left corners of the volume slider on the transport area and of the scroll bar on the panel.
constexpr QPoint kVolumeAt{3, 2}, kScrollAt{242, 12};
// The seek track is a bitmap of its own that the builder lays over the transport area here.
[[maybe_unused]] constexpr QPoint kSeekAt{64, 48};
// Track sizes, plus the one thumb size shared by all three sliders.
constexpr QSize kVolumeTrack{8, 95}, kSeekTrack{182, 6}, kScrollTrack{8, 183}, kThumb{12, 12};
// The meters stand 9 px apart and are 8 wide each, leaving a 1-px gap between them.
constexpr int kMeterLeftX = 30, kMeterRightX = 39, kMeterY = 10;
constexpr QSize kMeter{8, 80};
// Five buttons 30 wide every 31 px, from x 62 to 216; the 1-px gaps show the dark well behind
// them.
constexpr int kButtonsX = 62, kButtonsY = 72, kButtonStep = 31;
constexpr QSize kButton{30, 22};
// Three link buttons stacked at the right edge, 32 px apart.
constexpr int kLinkX = 259, kLinkY[] = {3, 35, 67};
constexpr QSize kLink{56, 30};
constexpr QRect kDisplay{50, 2, 203, 42};
constexpr QRect kScreen{16, 16, 209, 175};  // the panel's screen for the default size word
constexpr QSize kTab{56, 26}, kMakeCd{72, 20}, kBadge{26, 26}, kStatusIcon{16, 16};
constexpr QPoint kBadgeAt{5, 3};

// Converting to RGB32 drops alpha, so transparent pieces need a backdrop before this.
FaceImage Colour(uint32_t id, const char* file, const QImage& picture) {
  return {id, file, picture.convertToFormat(QImage::Format_RGB32), false};
}
// A last field of true marks a mask entry; MaskOf builds its picture from piece.
FaceImage Mask(uint32_t id, const char* file, const QImage& piece) { return {id, file, MaskOf(piece), true}; }

QImage TopImage() {
  QImage image = Canvas(kWidth, kTopHeight);
  QPainter p(&image);
  VerticalGradient(p, image.rect(), kGraphiteTop, kGraphiteBottom);
  // A 1-px light line on the top row and a dark one on the bottom row give the bar depth.
  p.fillRect(0, 0, kWidth, 1, kGraphiteLight);
  p.fillRect(0, kTopHeight - 1, kWidth, 1, kGraphiteDark);
  Smooth(p);
  p.setFont(Sans(17, true));
  p.setPen(QColor(0xee, 0xef, 0xf1));
  p.drawText(QRect(40, 0, 200, kTopHeight), Qt::AlignVCenter | Qt::AlignLeft, "Tavoro Player");
  // The mark: three arcs opening to the right, like sound leaving the name.
  p.setPen(QPen(kAccent, 2.0, Qt::SolidLine, Qt::RoundCap));
  // Radii 4, 8.5 and 13 around (286, 20). Qt angles are in sixteenths of a degree, so each arc
  // runs from -50 to +50 degrees, opening right.
  for (int i = 0; i < 3; ++i) {
    double r = 4.0 + 4.5 * i;
    p.drawArc(QRectF(286 - r, 20 - r, 2 * r, 2 * r), -50 * 16, 100 * 16);
  }
  p.setBrush(kAccent);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(285, 20), 2.2, 2.2);
  return image;
}

QImage StripImage() {
  QImage image = Canvas(kWidth, kStripHeight);
  QPainter p(&image);
  VerticalGradient(p, image.rect(), QColor(0x4a, 0x4d, 0x53), QColor(0x42, 0x45, 0x4b));
  p.fillRect(0, 0, kWidth, 1, QColor(0x58, 0x5b, 0x62));
  p.fillRect(0, kStripHeight - 1, kWidth, 1, kGraphiteDark);
  Smooth(p);
  QFont font = Sans(10, true);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
  p.setFont(font);
  p.setPen(QColor(0xc8, 0xcb, 0xd0));
  p.drawText(QRect(10, 0, 200, kStripHeight), Qt::AlignVCenter | Qt::AlignLeft, "TAVORO TRACKS");
  p.setFont(Sans(10));
  p.setPen(QColor(0x9c, 0xa0, 0xa7));
  // Right-aligned in a 150-px box that ends 10 px short of the right edge.
  p.drawText(QRect(kWidth - 160, 0, 150, kStripHeight), Qt::AlignVCenter | Qt::AlignRight, "tavoro.example");
  return image;
}

void Surface(QPainter& p, const QRect& rect) {
  VerticalGradient(p, rect, kSurfaceTop, kSurfaceBottom);
  // QRect::bottom is top + height - 1, so the shadow falls on the last row inside rect.
  p.fillRect(rect.left(), rect.top(), rect.width(), 1, kHighlight);
  p.fillRect(rect.left(), rect.bottom(), rect.width(), 1, kShadow);
}

QImage TransportImage() {
  QImage image = Canvas(kWidth, kTransportHeight);
  QPainter p(&image);
  Surface(p, image.rect());
  // The groove under the volume slider, the meter's recess and the display window.
  Well(p, QRect(kVolumeAt.x() + 2, kVolumeAt.y() + 2, kVolumeTrack.width() - 4, kVolumeTrack.height() - 4), kSurfaceBottom);
  // One recess covers both meters with a 1-px margin: x 29, width 39 - 30 + 8 + 2 = 19, height 82.
  Well(p, QRect(kMeterLeftX - 1, kMeterY - 1, kMeterRightX - kMeterLeftX + kMeter.width() + 2, kMeter.height() + 2), kMeterBack);
  Well(p, kDisplay, kPaper);
  // The buttons sit in a dark well so the gaps between them read as seams.
  Well(p, QRect(kButtonsX - 1, kButtonsY - 1, 4 * kButtonStep + kButton.width() + 2, kButton.height() + 2), kEdge);
  Smooth(p);
  p.setFont(Sans(8, true));
  p.setPen(QColor(0x8a, 0x89, 0x81));
  // The labels sit in the 9 px just under each meter, from y 91.
  p.drawText(QRect(kMeterLeftX, kMeterY + kMeter.height() + 1, kMeter.width(), 9), Qt::AlignCenter, "L");
  p.drawText(QRect(kMeterRightX, kMeterY + kMeter.height() + 1, kMeter.width(), 9), Qt::AlignCenter, "R");
  return image;
}

QImage PanelImage() {
  QImage image = Canvas(kWidth, kPanelHeight);
  QPainter p(&image);
  Surface(p, image.rect());
  // Frame lies 2 px outside the screen and is drawn before the screen's well.
  Frame(p, kScreen.adjusted(-2, -2, 2, 2), kSoftEdge, kHighlight);
  Well(p, kScreen, kPaper);
  // The scroll groove is inset 2 px within the scroll track, like the volume groove.
  Well(p, QRect(kScrollAt.x() + 2, kScrollAt.y() + 2, kScrollTrack.width() - 4, kScrollTrack.height() - 4), kSurfaceBottom);
  return image;
}

// A rounded groove: the track of a slider, masked to its pill shape.
QImage Track(QSize size) {
  QImage image = Canvas(size.width(), size.height());
  QPainter p(&image);
  Smooth(p);
  // The corner radius is half the short side, so the ends are full semicircles; the 182 x 6 seek
  // track gets 3.
  double r = std::min(size.width(), size.height()) / 2.0;
  // The half-pixel inset puts the 1-px pen on pixel centres, and the radius shrinks by the same
  // 0.5.
  QRectF rect = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
  bool vertical = size.height() > size.width();
  // Shading runs across the short axis: left to right on a vertical track, top to bottom on a
  // horizontal one.
  QLinearGradient fill(rect.topLeft(), vertical ? rect.topRight() : rect.bottomLeft());
  fill.setColorAt(0, QColor(0xb8, 0xb7, 0xaf));
  fill.setColorAt(1, QColor(0xd6, 0xd5, 0xce));
  p.setPen(QPen(QColor(0x9a, 0x99, 0x91), 1));
  p.setBrush(fill);
  p.drawRoundedRect(rect, r - 0.5, r - 0.5);
  return image;
}

// A round thumb: a light knob with a one-pixel rim; the seek thumb carries an accent dot.
QImage Thumb(bool dot) {
  QImage image = Canvas(kThumb.width(), kThumb.height());
  QPainter p(&image);
  Smooth(p);
  // The half-pixel inset keeps the 1-px rim inside the 12 x 12 canvas.
  QRectF rect(0.5, 0.5, kThumb.width() - 1, kThumb.height() - 1);
  QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
  fill.setColorAt(0, QColor(0xff, 0xff, 0xfe));
  fill.setColorAt(1, QColor(0xcf, 0xce, 0xc7));
  p.setPen(QPen(QColor(0x6f, 0x70, 0x6c), 1));
  p.setBrush(fill);
  p.drawEllipse(rect);
  if (dot) {
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(rect.center(), 2.0, 2.0);
  }
  return image;
}

enum class Glyph { Previous, Stop, Pause, Play, Next };

void DrawGlyph(QPainter& p, Glyph glyph, QPointF c, const QColor& ink) {
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  // The base is a vertical edge 2 * half tall at x = left, and the apex sits at x = right on the
  // centre line.
  auto triangle = [&](double left, double right, double half) {
    // Pointing right when right > left, left otherwise.
    p.drawPolygon(QPolygonF({QPointF(left, c.y() - half), QPointF(left, c.y() + half), QPointF(right, c.y())}));
  };
  switch (glyph) {
    // The play triangle spans c.x - 3.5 to c.x + 5.5, so its box centre is c.x + 1.
    case Glyph::Play:
      // The triangle's weight sits left of its box: nudge it right to look centred.
      triangle(c.x() - 3.5, c.x() + 5.5, 5.5);
      break;
    case Glyph::Stop:
      p.drawRect(QRectF(c.x() - 4.5, c.y() - 4.5, 9, 9));
      break;
    case Glyph::Pause:
      p.drawRect(QRectF(c.x() - 4.5, c.y() - 5, 3.5, 10));
      p.drawRect(QRectF(c.x() + 1, c.y() - 5, 3.5, 10));
      break;
    // A bar from c.x - 7 to c.x - 5, then two left-pointing triangles with apexes at c.x - 5 and
    // c.x + 1.
    case Glyph::Previous:
      p.drawRect(QRectF(c.x() - 7, c.y() - 5, 2, 10));
      triangle(c.x() + 0.5, c.x() - 5, 5);
      triangle(c.x() + 6.5, c.x() + 1, 5);
      break;
    // Previous mirrored across c.x.
    case Glyph::Next:
      triangle(c.x() - 6.5, c.x() - 1, 5);
      triangle(c.x() - 0.5, c.x() + 5, 5);
      p.drawRect(QRectF(c.x() + 5, c.y() - 5, 2, 10));
      break;
  }
}

// A transport button on the piece of the transport area under it.
QImage TransportButton(const QImage& transport, int index, Glyph glyph, bool pressed, bool lit) {
  // Cut from the transport at x 62 + 31 * index, so index 3 (play) takes x 155 to 184.
  QImage image = Crop(transport, QRect(QPoint(kButtonsX + kButtonStep * index, kButtonsY), kButton))
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  Key(p, image.rect(), pressed ? KeyState::Pressed : KeyState::Normal, 2.0);
  Smooth(p);
  // Pressed moves the glyph 1 px right and 1 px down, as if pushed in.
  QPointF centre(kButton.width() / 2.0 + (pressed ? 1 : 0), kButton.height() / 2.0 + (pressed ? 1 : 0));
  DrawGlyph(p, glyph, centre, lit ? kAccent : kInk);
  return image;
}

QImage LinkButton(const QImage& transport, KeyState state) {
  // Every link state is cut at the first link slot, y 3.
  QImage image = Crop(transport, QRect(QPoint(kLinkX, kLinkY[0]), kLink)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  Key(p, image.rect(), state, 3.0);
  return image;
}

QImage MakeCdButton(const QImage& panel, bool pressed) {
  // Bottom-right corner of the screen, 2 px in from its right edge: the screen ends at x 224 and y
  // 190, which gives (151, 171).
  QPoint at(kScreen.right() + 1 - kMakeCd.width() - 2, kScreen.bottom() + 1 - kMakeCd.height());
  QImage image = Crop(panel, QRect(at, kMakeCd)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  Key(p, image.rect(), pressed ? KeyState::Pressed : KeyState::Normal, 3.0);
  Smooth(p);
  // The disc centre is 10 px from the button's left and moves 1 px when pressed, like the
  // transport glyphs.
  QPointF c(10.0 + (pressed ? 1 : 0), kMakeCd.height() / 2.0 + (pressed ? 1 : 0));
  QRadialGradient disc(c, 6.5);
  disc.setColorAt(0, QColor(0xf2, 0xf2, 0xf0));
  disc.setColorAt(1, QColor(0xa9, 0xac, 0xb2));
  p.setPen(QPen(QColor(0x6f, 0x70, 0x6c), 1));
  p.setBrush(disc);
  p.drawEllipse(c, 6.0, 6.0);
  p.setBrush(kAccent);
  p.setPen(Qt::NoPen);
  p.drawEllipse(c, 2.2, 2.2);
  return image;
}

QImage Tab(KeyState state) {
  QImage image = Canvas(kTab.width(), kTab.height());
  QPainter p(&image);
  Key(p, image.rect(), state, 4.0);
  // Only Selected and Pressed carry the accent bar at the tab's left.
  if (state == KeyState::Selected || state == KeyState::Pressed) {
    Smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawRoundedRect(QRectF(3, 5, 3, kTab.height() - 10), 1.5, 1.5);
  }
  return image;
}

QImage Meter(bool lit) {
  QImage image = Canvas(kMeter.width(), kMeter.height(), kMeterBack);
  QPainter p(&image);
  constexpr int kSegment = 4, kPitch = 5;
  // 80 / 5 = 16 segments, each 4 px tall with a 1-px gap, counted from the bottom.
  int count = kMeter.height() / kPitch;
  for (int i = 0; i < count; ++i) {
    // Segment 0 starts at y 76 and fills rows 76 to 79; segment 15 starts at y 1.
    int top = kMeter.height() - (i + 1) * kPitch + 1;
    // When lit, the top three segments, 13 to 15, take the lighter accent.
    QColor colour = !lit ? kMeterOff : i >= count - 3 ? kAccentLight : kAccent;
    p.fillRect(QRect(0, top, kMeter.width(), kSegment), colour);
    // Each segment's first row is a highlight: the segment colour 15% lighter when lit, a fixed
    // grey when off.
    p.fillRect(QRect(0, top, kMeter.width(), 1), lit ? colour.lighter(115) : QColor(0x55, 0x59, 0x61));
  }
  return image;
}

QImage Badge(const QImage& top, bool verified) {
  // Drawn over the top bar's own pixels at kBadgeAt.
  QImage image = Crop(top, QRect(kBadgeAt, kBadge)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter p(&image);
  Smooth(p);
  QPointF c(kBadge.width() / 2.0, kBadge.height() / 2.0);
  p.setPen(QPen(verified ? kAccentLight : QColor(0xa4, 0xa7, 0xad), 1.5));
  p.setBrush(verified ? kAccent : QColor(0x6d, 0x71, 0x78));
  p.drawEllipse(c, 11.5, 11.5);
  p.setPen(QPen(QColor(0xff, 0xff, 0xff), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  // A tick when verified, a dash otherwise.
  if (verified)
    p.drawPolyline(QPolygonF({QPointF(c.x() - 5, c.y() + 0.5), QPointF(c.x() - 1.5, c.y() + 4), QPointF(c.x() + 5.5, c.y() - 4)}));
  else
    p.drawLine(QPointF(c.x() - 5, c.y()), QPointF(c.x() + 5, c.y()));
  return image;
}

QImage StatusIcon(bool lit) {
  QImage image = Canvas(kStatusIcon.width(), kStatusIcon.height());
  QPainter p(&image);
  Smooth(p);
  QPointF c(8, 8);
  // The gradient centre sits up and left of the ball's centre, so the ball looks lit from the top
  // left.
  QRadialGradient fill(QPointF(6.5, 6), 7);
  fill.setColorAt(0, lit ? kAccentLight : QColor(0xe0, 0xe0, 0xdc));
  fill.setColorAt(1, lit ? kAccentDark : QColor(0x84, 0x86, 0x8a));
  p.setPen(QPen(QColor(0x4c, 0x4f, 0x55), 1));
  p.setBrush(fill);
  p.drawEllipse(c, 6.5, 6.5);
  return image;
}

QImage NoArt() {
  QImage image = Canvas(120, 120, kPaper);
  QPainter p(&image);
  Smooth(p);
  QPointF c(60, 60);
  p.setPen(QPen(QColor(0xb9, 0xb9, 0xb3), 1));
  p.setBrush(QColor(0xe6, 0xe6, 0xe1));
  p.drawEllipse(c, 54, 54);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0xd3, 0xd3, 0xcd), 1));
  // Five grooves, radii 24 to 48 in steps of 6.
  for (int r = 24; r <= 48; r += 6) p.drawEllipse(c, r, r);
  p.setPen(QPen(QColor(0xff, 0xff, 0xff), 2));
  // Highlight arc from 100 to 150 degrees, on the upper left.
  p.drawArc(QRectF(c.x() - 44, c.y() - 44, 88, 88), 100 * 16, 50 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(kAccent);
  // The accent label at radius 18, then a paper-coloured hole at radius 3.
  p.drawEllipse(c, 18, 18);
  p.setBrush(kPaper);
  p.drawEllipse(c, 3, 3);
  return image;
}

QImage NoPromo() {
  QImage image = Canvas(180, 72, kPaper);
  QPainter p(&image);
  Smooth(p);
  p.setFont(Sans(20, true));
  p.setPen(kInk);
  p.drawText(QRect(0, 6, 180, 30), Qt::AlignCenter, "Tavoro Tracks");
  // An accent rule centred under the first line, x 60 to 120 of 180.
  p.fillRect(QRect(60, 40, 60, 2), kAccent);
  p.setFont(Sans(11));
  p.setPen(QColor(0x6b, 0x6e, 0x73));
  p.drawText(QRect(0, 46, 180, 18), Qt::AlignCenter, "Music from tavoro.example");
  return image;
}

QImage Splash() {
  QImage image = Canvas(kWidth, 160);
  QPainter p(&image);
  VerticalGradient(p, image.rect(), kGraphiteTop, kGraphiteBottom);
  p.fillRect(0, 0, kWidth, 1, kGraphiteLight);
  p.fillRect(0, 159, kWidth, 1, kGraphiteDark);
  Smooth(p);
  p.setPen(QPen(kAccent, 3.0, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 4; ++i) {
    // Four arcs, radii 12, 26, 40 and 54, around (252, 80), each spanning -55 to +55 degrees.
    double r = 12.0 + 14 * i;
    p.drawArc(QRectF(252 - r, 80 - r, 2 * r, 2 * r), -55 * 16, 110 * 16);
  }
  p.setBrush(kAccent);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(250, 80), 5, 5);
  p.setFont(Sans(30, true));
  p.setPen(QColor(0xf1, 0xf2, 0xf4));
  p.drawText(QRect(24, 44, 240, 40), Qt::AlignLeft | Qt::AlignVCenter, "Tavoro");
  p.setFont(Sans(15));
  p.setPen(QColor(0xb6, 0xba, 0xc1));
  p.drawText(QRect(26, 84, 240, 24), Qt::AlignLeft | Qt::AlignVCenter, "Music Player");
  p.fillRect(QRect(26, 114, 40, 2), kAccent);
  return image;
}

// A mark logo: a graphite plate naming the mark and the kind of audio.
QImage Logo(const char* kind) {
  // A 60 x 36 rounded plate, with a small label line above kind in a larger, light accent font.
  QImage image = Canvas(60, 36);
  QPainter p(&image);
  Smooth(p);
  p.setPen(QPen(kGraphiteDark, 1));
  QLinearGradient fill(0, 0, 0, 36);
  fill.setColorAt(0, kGraphiteTop), fill.setColorAt(1, kGraphiteBottom);
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(0.5, 0.5, 59, 35), 5, 5);
  p.setFont(Sans(9, true));
  p.setPen(QColor(0xc8, 0xcb, 0xd0));
  p.drawText(QRect(0, 3, 60, 13), Qt::AlignCenter, "SEALTONE");
  p.setFont(Sans(13, true));
  p.setPen(kAccentLight);
  p.drawText(QRect(0, 15, 60, 18), Qt::AlignCenter, kind);
  return image;
}

QImage InvalidMark() {
  QImage image = Canvas(36, 36);
  QPainter p(&image);
  Smooth(p);
  p.setPen(QPen(kGraphiteDark, 1));
  p.setBrush(QColor(0x6d, 0x71, 0x78));
  p.drawEllipse(QPointF(18, 18), 16.5, 16.5);
  p.setPen(QPen(QColor(0xff, 0xff, 0xff), 3, Qt::SolidLine, Qt::RoundCap));
  // A slash from lower left to upper right across the 36-px disc.
  p.drawLine(QPointF(11, 25), QPointF(25, 11));
  return image;
}

}  // namespace

// Each picture is painted once and reused: crops, flattened colour images and masks all come from
// the same images.
std::vector<FaceImage> DrawFace() {
  QImage top = TopImage(), transport = TransportImage(), panel = PanelImage();
  const QColor transportUnder = kSurfaceMid;  // what lies under the transport's sliders
  QImage seekTrack = Track(kSeekTrack), volumeTrack = Track(kVolumeTrack), scrollTrack = Track(kScrollTrack);
  QImage seekThumb = Thumb(true), plainThumb = Thumb(false);
  QImage tab = Tab(KeyState::Normal), hover = Tab(KeyState::Hover);
  QImage idle = StatusIcon(false), blink = StatusIcon(true);
  // The three logos share one plate shape, so the AAC logo alone supplies IDB_LOGO_MASK.
  QImage logoMp3 = Logo("MP3"), logoAac = Logo("AAC"), logoOther = Logo("AUDIO"), invalid = InvalidMark();

  // Masks are taken from the pictures as painted, before OverBackdrop, while their transparency is
  // still there.
  std::vector<FaceImage> face = {
      Colour(IDB_FACE_TOP, "face_top.bmp", top),
      Colour(IDB_FACE_STRIP, "face_strip.bmp", StripImage()),
      Colour(IDB_FACE_TRANSPORT, "face_transport.bmp", transport),
      Colour(IDB_FACE_PANEL, "face_panel.bmp", panel),
      Colour(IDB_SEEK_TRACK, "seek_track.bmp", OverBackdrop(seekTrack, transportUnder)),
      Mask(IDB_SEEK_TRACK_MASK, "seek_track_mask.bmp", seekTrack),
      Colour(IDB_SEEK_THUMB, "seek_thumb.bmp", OverBackdrop(seekThumb, transportUnder)),
      Mask(IDB_SEEK_THUMB_MASK, "seek_thumb_mask.bmp", seekThumb),
      Colour(IDB_VOLUME_TRACK, "volume_track.bmp", OverBackdrop(volumeTrack, transportUnder)),
      Mask(IDB_VOLUME_TRACK_MASK, "volume_track_mask.bmp", volumeTrack),
      Colour(IDB_VOLUME_THUMB, "volume_thumb.bmp", OverBackdrop(plainThumb, transportUnder)),
      Mask(IDB_VOLUME_THUMB_MASK, "volume_thumb_mask.bmp", plainThumb),
      Colour(IDB_SCROLL_TRACK, "scroll_track.bmp", OverBackdrop(scrollTrack, transportUnder)),
      Mask(IDB_SCROLL_TRACK_MASK, "scroll_track_mask.bmp", scrollTrack),
      Colour(IDB_SCROLL_THUMB, "scroll_thumb.bmp", OverBackdrop(plainThumb, transportUnder)),
      Mask(IDB_SCROLL_THUMB_MASK, "scroll_thumb_mask.bmp", plainThumb),
      Colour(IDB_PREVIOUS, "previous.bmp", TransportButton(transport, 0, Glyph::Previous, false, false)),
      Colour(IDB_PREVIOUS_PRESSED, "previous_pressed.bmp", TransportButton(transport, 0, Glyph::Previous, true, false)),
      Colour(IDB_STOP, "stop.bmp", TransportButton(transport, 1, Glyph::Stop, false, false)),
      Colour(IDB_STOP_PRESSED, "stop_pressed.bmp", TransportButton(transport, 1, Glyph::Stop, true, false)),
      Colour(IDB_PAUSE, "pause.bmp", TransportButton(transport, 2, Glyph::Pause, false, false)),
      Colour(IDB_PAUSE_PRESSED, "pause_pressed.bmp", TransportButton(transport, 2, Glyph::Pause, true, false)),
      Colour(IDB_PLAY, "play.bmp", TransportButton(transport, 3, Glyph::Play, false, false)),
      Colour(IDB_PLAY_PRESSED, "play_pressed.bmp", TransportButton(transport, 3, Glyph::Play, true, true)),
      Colour(IDB_NEXT, "next.bmp", TransportButton(transport, 4, Glyph::Next, false, false)),
      Colour(IDB_NEXT_PRESSED, "next_pressed.bmp", TransportButton(transport, 4, Glyph::Next, true, false)),
      Colour(IDB_LINK, "link.bmp", LinkButton(transport, KeyState::Normal)),
      Colour(IDB_LINK_PRESSED, "link_pressed.bmp", LinkButton(transport, KeyState::Pressed)),
      Colour(IDB_LINK_DISABLED, "link_disabled.bmp", LinkButton(transport, KeyState::Disabled)),
      Colour(IDB_MAKE_CD, "make_cd.bmp", MakeCdButton(panel, false)),
      Colour(IDB_MAKE_CD_PRESSED, "make_cd_pressed.bmp", MakeCdButton(panel, true)),
      Colour(IDB_TAB, "tab.bmp", OverBackdrop(tab, kSurfaceMid)),
      Colour(IDB_TAB_PRESSED, "tab_pressed.bmp", OverBackdrop(Tab(KeyState::Selected), kSurfaceMid)),
      Colour(IDB_TAB_DISABLED, "tab_disabled.bmp", OverBackdrop(Tab(KeyState::Disabled), kSurfaceMid)),
      Colour(IDB_TAB_HIGHLIGHT, "tab_highlight.bmp", OverBackdrop(hover, kSurfaceMid)),
      Mask(IDB_TAB_MASK, "tab_mask.bmp", tab),
      Mask(IDB_TAB_HIGHLIGHT_MASK, "tab_highlight_mask.bmp", hover),
      Colour(IDB_BADGE_VERIFIED, "badge_verified.bmp", Badge(top, true)),
      Colour(IDB_BADGE_UNVERIFIED, "badge_unverified.bmp", Badge(top, false)),
      Colour(IDB_METER, "meter.bmp", Meter(false)),
      Colour(IDB_METER_LIT, "meter_lit.bmp", Meter(true)),
      Colour(IDB_STATUS_IDLE, "status_idle.bmp", OverBackdrop(idle, kButtonFace)),
      Colour(IDB_STATUS_BLINK, "status_blink.bmp", OverBackdrop(blink, kButtonFace)),
      Mask(IDB_STATUS_IDLE_MASK, "status_idle_mask.bmp", idle),
      Mask(IDB_STATUS_BLINK_MASK, "status_blink_mask.bmp", blink),
      Colour(IDB_NO_ART, "no_art.bmp", NoArt()),
      Colour(IDB_NO_PROMO, "no_promo.bmp", NoPromo()),
      Colour(IDB_SPLASH, "splash.bmp", Splash()),
      Colour(IDB_LOGO_AAC, "logo_aac.bmp", OverBackdrop(logoAac, kButtonFace)),
      Colour(IDB_LOGO_MP3, "logo_mp3.bmp", OverBackdrop(logoMp3, kButtonFace)),
      Colour(IDB_LOGO_OTHER, "logo_other.bmp", OverBackdrop(logoOther, kButtonFace)),
      Mask(IDB_LOGO_MASK, "logo_mask.bmp", logoAac),
      Colour(IDB_MARK_INVALID, "mark_invalid.bmp", OverBackdrop(invalid, kButtonFace)),
      Mask(IDB_MARK_INVALID_MASK, "mark_invalid_mask.bmp", invalid),
  };
  // The state icons come after the face's own entries.
  for (FaceImage& icon : DrawStateIcons()) face.push_back(std::move(icon));
  return face;
}

QImage DrawIcon(int side) {
  QImage image = Canvas(side, side);
  QPainter p(&image);
  Smooth(p);
  // Scale from a 32-px design: side 16 gives s = 0.5.
  const double s = side / 32.0;
  QLinearGradient fill(0, 0, 0, side);
  fill.setColorAt(0, kGraphiteLight), fill.setColorAt(1, kGraphiteBottom);
  p.setPen(QPen(kGraphiteDark, 1));
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(0.5, 0.5, side - 1, side - 1), 6 * s, 6 * s);
  // The mark of the top image: a dot and two arcs.
  const QPointF c(11 * s, 16 * s);
  p.setPen(Qt::NoPen);
  p.setBrush(kAccentLight);
  p.drawEllipse(c, 3.2 * s, 3.2 * s);
  p.setBrush(Qt::NoBrush);
  // The pen is never thinner than 1.5: at side 16, 2.6 * 0.5 = 1.3 is raised to 1.5.
  p.setPen(QPen(kAccentLight, std::max(1.5, 2.6 * s), Qt::SolidLine, Qt::RoundCap));
  for (double r : {8.5 * s, 14.5 * s}) p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), -50 * 16, 100 * 16);
  return image;
}

QImage DrawHandCursor(int& hotX, int& hotY) {
  QPainterPath hand;
  // A winding fill makes the overlapping finger, palm and thumb shapes fill as one, and
  // simplified() merges them into one outline, so the pen draws no inner seams.
  hand.setFillRule(Qt::WindingFill);
  hand.addRoundedRect(QRectF(8, 1, 5, 16), 2.5, 2.5);    // the pointing finger
  hand.addRoundedRect(QRectF(12, 9, 4.5, 10), 2.2, 2.2);  // three folded fingers
  hand.addRoundedRect(QRectF(16, 10, 4.5, 9), 2.2, 2.2);
  hand.addRoundedRect(QRectF(20, 11, 4.5, 9), 2.2, 2.2);
  hand.addRoundedRect(QRectF(8, 15, 16.5, 11), 3, 3);     // the palm
  QTransform thumb;
  thumb.translate(5, 14);
  // The thumb is rotated 35 degrees about (5, 14), where it joins the palm.
  thumb.rotate(-35);
  hand.addPath(thumb.map([] {
    QPainterPath t;
    t.addRoundedRect(QRectF(-2.2, 0, 4.4, 10), 2.2, 2.2);
    return t;
  }()));
  hand = hand.simplified();
  QImage image = Canvas(32, 32);
  QPainter p(&image);
  // No antialiasing, so every pixel is pure black, pure white or fully transparent, matching
  // MonochromeCursor's thresholds at 128.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawPath(hand);
  // The hotspot is at the fingertip: the finger spans x 8 to 13 and starts at y 1.
  hotX = 10, hotY = 1;
  return image;
}

}  // namespace faceart
