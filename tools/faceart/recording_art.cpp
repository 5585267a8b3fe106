#include "tools/faceart/recording_art.h"

#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "resources/cd_recording_bitmap_ids.h"
#include "tools/faceart/face_drawing.h"

namespace faceart {

namespace {

using namespace colors;

constexpr int kDiscSide = 32;
constexpr int kPictureSide = 40;
const QColor kDiscEdge{0x6f, 0x70, 0x6c};
const QColor kDiscLight{0xf2, 0xf2, 0xf0};
const QColor kDiscDark{0xa9, 0xac, 0xb2};

// A disc of the given radius at centre, with a bright sector starting at angle (degrees,
// counter-clockwise from three o'clock): turning the sector between frames makes it spin.
void Disc(QPainter& p, const QPointF& centre, double radius, int sectorAngle) {
  QRadialGradient face(centre, radius);
  face.setColorAt(0, kDiscLight);
  face.setColorAt(1, kDiscDark);
  p.setPen(QPen(kDiscEdge, 1));
  p.setBrush(face);
  p.drawEllipse(centre, radius, radius);
  // The sheen: two opposite sectors, as light falls on a turning disc.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xff, 0xff, 0xff, 0xc0));
  const QRectF box(centre.x() - radius + 1, centre.y() - radius + 1, 2 * radius - 2, 2 * radius - 2);
  for (int half : {0, 180}) p.drawPie(box, (sectorAngle + half) * 16, 35 * 16);
  p.setBrush(kAccent);
  p.drawEllipse(centre, radius * 0.32, radius * 0.32);
  p.setBrush(kButtonFace);
  p.drawEllipse(centre, radius * 0.12, radius * 0.12);
}

QImage DiscFrame(int sectorAngle) {
  QImage image = Canvas(kDiscSide, kDiscSide);
  QPainter p(&image);
  Smooth(p);
  Disc(p, QPointF(kDiscSide / 2.0, kDiscSide / 2.0), kDiscSide / 2.0 - 1, sectorAngle);
  return image;
}

// The demo download: a disc with an arrow coming down onto it, on the dialogs' surface.
QImage DownloadPicture() {
  QImage image = Canvas(kPictureSide, kPictureSide, kButtonFace);
  QPainter p(&image);
  Smooth(p);
  Disc(p, QPointF(22, 22), 16.5, 60);
  p.setPen(QPen(kAccentDark, 1));
  p.setBrush(kAccentLight);
  QPainterPath arrow;
  arrow.moveTo(6, 2);
  arrow.lineTo(12, 2);
  arrow.lineTo(12, 11);
  arrow.lineTo(16.5, 11);
  arrow.lineTo(9, 19.5);
  arrow.lineTo(1.5, 11);
  arrow.lineTo(6, 11);
  arrow.closeSubpath();
  p.drawPath(arrow);
  return image;
}

}  // namespace

std::vector<FaceImage> DrawRecordingArt() {
  const QImage first = DiscFrame(20), second = DiscFrame(75);
  return {
      {IDB_WRITING_TOC_FRAME_1, "writing_toc_1.bmp", OverBackdrop(first, kButtonFace).convertToFormat(QImage::Format_RGB32), false},
      {IDB_WRITING_TOC_FRAME_2, "writing_toc_2.bmp", OverBackdrop(second, kButtonFace).convertToFormat(QImage::Format_RGB32), false},
      {IDB_WRITING_TOC_MASK, "writing_toc_mask.bmp", MaskOf(first), true},
      {IDB_TOC_PROGRESS, "toc_progress.bmp", DownloadPicture().convertToFormat(QImage::Format_RGB32), false},
  };
}

}  // namespace faceart
