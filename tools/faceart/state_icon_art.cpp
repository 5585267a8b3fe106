/*
 * Draws the 16 x 16 state icons as opaque pictures paired with masks. Most are a folded-corner
 * page with a small glyph drawn by one of the glyph functions. Their masks all come from one blank
 * page, which works because the glyphs stay inside its outline. The stream and recorder icons have
 * shapes of their own, so their masks come from their own pieces. Colour flattens a piece onto
 * kPaper and Mask thresholds its alpha, so both come from the same transparent piece.
 */
#include "tools/faceart/state_icon_art.h"

#include <QPainterPath>
#include <QPolygonF>
#include <functional>

#include "resources/face_bitmap_ids.h"
#include "tools/faceart/face_drawing.h"

namespace faceart {

namespace {

using namespace colors;
using Glyph = std::function<void(QPainter&)>;

constexpr int kSide = 16;
// Same value as kEdge.
const QColor kPageEdge{0x8e, 0x8d, 0x85};

// A page with a folded corner: the shape every file's icon shares, so that icons of one shape
// can share one mask.
QPainterPath Page() {
  QPainterPath path;
  // Half-pixel coordinates put the one-pixel outline on pixel centres. The diagonal from 9.5,1.5
  // to 12.5,4.5 cuts off the folded top-right corner.
  path.moveTo(3.5, 1.5);
  path.lineTo(9.5, 1.5);
  path.lineTo(12.5, 4.5);
  path.lineTo(12.5, 14.5);
  path.lineTo(3.5, 14.5);
  path.closeSubpath();
  return path;
}

// The page on paper of the given colour with the glyph drawn inside it; the glyph keeps inside
// the page's outline, so the page alone gives the mask.
QImage PageIcon(const QColor& paper, const Glyph& glyph) {
  QImage image = Canvas(kSide, kSide);
  QPainter p(&image);
  Smooth(p);
  p.setPen(QPen(kPageEdge, 1));
  p.setBrush(paper);
  p.drawPath(Page());
  // The pen is cleared before the glyph, so glyphs that only set a brush, such as ArrowDown or
  // Bars, draw filled shapes without an outline. Glyphs that stroke set their own pen.
  p.setPen(Qt::NoPen);
  glyph(p);
  return image;
}

void Note(QPainter& p, const QColor& ink) {
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  // The note head sits low at 7,11.5, the stem rises from it to y 5.5, and a flag runs right along
  // the stem's top.
  p.drawEllipse(QPointF(7, 11.5), 1.8, 1.5);
  p.drawRect(QRectF(8.2, 5.5, 1.2, 6));
  p.drawRect(QRectF(8.2, 5.5, 2.6, 1.2));
}

void Cross(QPainter& p) {
  p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap));
  // Two 5-pixel strokes crossing at 8,9.5, inside the page's interior.
  p.drawLine(QPointF(5.5, 7), QPointF(10.5, 12));
  p.drawLine(QPointF(10.5, 7), QPointF(5.5, 12));
}

void Wave(QPainter& p) {
  p.setPen(QPen(kAccent, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  // Starts and ends level at y 9 and swings between y 6 and y 12 in between.
  p.drawPolyline(QPolygonF({QPointF(4.5, 9), QPointF(5.5, 9), QPointF(6.5, 6), QPointF(7.5, 12), QPointF(8.5, 7),
                            QPointF(9.5, 11), QPointF(10.5, 8.5), QPointF(11.5, 9)}));
}

void Lines(QPainter& p) {
  for (int i = 0; i < 3; ++i) {
    // Rows fall at y 6.5, 9.2 and 11.9, each with an accent square bullet at x 5 and an ink bar
    // from x 7.
    const double y = 6.5 + 2.7 * i;
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawRect(QRectF(5, y - 0.6, 1.2, 1.2));
    p.setBrush(kInk);
    p.drawRect(QRectF(7, y - 0.5, 4.2, 1));
  }
}

void ArrowDown(QPainter& p) {
  p.setBrush(kAccent);
  // The shaft runs from y 5 to 9.5 and the head from y 9 to 12.5, so the overlap leaves no gap
  // between them.
  p.drawRect(QRectF(7.3, 5, 1.4, 4.5));
  p.drawPolygon(QPolygonF({QPointF(5, 9), QPointF(11, 9), QPointF(8, 12.5)}));
}

void Clock(QPainter& p) {
  p.setPen(QPen(kInk, 1));
  p.setBrush(Qt::NoBrush);
  // A face of radius 3.2 at 8,9, with hands pointing up (length 2) and right (length 1.5).
  p.drawEllipse(QPointF(8, 9), 3.2, 3.2);
  p.drawLine(QPointF(8, 9), QPointF(8, 7));
  p.drawLine(QPointF(8, 9), QPointF(9.5, 9));
}

void Bars(QPainter& p) {
  p.setBrush(kInk);
  p.drawRect(QRectF(5.5, 6, 1.8, 6));
  p.drawRect(QRectF(8.7, 6, 1.8, 6));
}

void Plus(QPainter& p) {
  p.setBrush(kAccent);
  p.drawRect(QRectF(7.3, 6, 1.4, 6));
  p.drawRect(QRectF(5, 8.3, 6, 1.4));
}

void Triangle(QPainter& p) {
  p.setBrush(kAccent);
  p.drawPolygon(QPolygonF({QPointF(6, 6), QPointF(6, 12), QPointF(11, 9)}));
}

void Dot(QPainter& p) {
  p.setBrush(kAccentDark);
  p.drawEllipse(QPointF(8, 9), 2.3, 2.3);
}

void Dots(QPainter& p) {
  p.setBrush(kInk);
  for (double x : {5.5, 8.0, 10.5}) p.drawEllipse(QPointF(x, 9.5), 0.9, 0.9);
}

void Exclamation(QPainter& p) {
  p.setBrush(kAccentDark);
  p.drawRect(QRectF(7.3, 5, 1.4, 5));
  p.drawRect(QRectF(7.3, 11, 1.4, 1.4));
}

// A stream address: sound leaving a point, the mark of the face's top image.
QImage Stream() {
  QImage image = Canvas(kSide, kSide);
  QPainter p(&image);
  Smooth(p);
  p.setPen(Qt::NoPen);
  p.setBrush(kAccentDark);
  p.drawEllipse(QPointF(3.5, 8), 2.2, 2.2);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kAccent, 1.8, Qt::SolidLine, Qt::RoundCap));
  // Qt counts arc angles in sixteenths of a degree. Each arc spans 100 degrees, from -50 to 50,
  // centred on three o'clock, so the rings open to the right of the dot at 3.5,8.
  for (double r : {5.5, 10.0}) p.drawArc(QRectF(3.5 - r, 8 - r, 2 * r, 2 * r), -50 * 16, 100 * 16);
  return image;
}

// A CD recorder: a disc with the accent hub of the face's Make CD key.
QImage Recorder() {
  QImage image = Canvas(kSide, kSide);
  QPainter p(&image);
  Smooth(p);
  const QPointF c(8, 8);
  // Uses the same disc colours and edge as the recording dialogs' disc. The disc of radius 7 fits
  // the 16-pixel canvas with room for its pen.
  QRadialGradient disc(c, 7.5);
  disc.setColorAt(0, QColor(0xf2, 0xf2, 0xf0));
  disc.setColorAt(1, QColor(0xa9, 0xac, 0xb2));
  p.setPen(QPen(QColor(0x6f, 0x70, 0x6c), 1));
  p.setBrush(disc);
  p.drawEllipse(c, 7.0, 7.0);
  p.setPen(Qt::NoPen);
  p.setBrush(kAccent);
  p.drawEllipse(c, 2.5, 2.5);
  p.setBrush(kPaper);
  p.drawEllipse(c, 0.9, 0.9);
  return image;
}

// Flattens onto kPaper, so the pixels the mask hides carry the paper colour.
FaceImage Colour(uint32_t id, const char* file, const QImage& piece) {
  return {id, file, OverBackdrop(piece, kPaper).convertToFormat(QImage::Format_RGB32), false};
}
FaceImage Mask(uint32_t id, const char* file, const QImage& piece) { return {id, file, MaskOf(piece), true}; }

}  // namespace

std::vector<FaceImage> DrawStateIcons() {
  // ownPaper tints only the track file icon. The blank page with a no-op glyph is drawn once and
  // serves every page mask.
  const QColor white(0xff, 0xff, 0xff), ownPaper(0xe8, 0xf1, 0xfb);
  const QImage page = PageIcon(white, [](QPainter&) {});
  // Each is drawn once and used for both its picture and its mask, so each mask follows its own
  // outline.
  const QImage stream = Stream(), recorder = Recorder();
  return {
      Colour(IDB_STATE_TRACK_FILE, "state_track_file.bmp", PageIcon(ownPaper, [](QPainter& p) { Note(p, kAccentDark); })),
      Mask(IDB_STATE_TRACK_FILE_MASK, "state_track_file_mask.bmp", page),
      Colour(IDB_STATE_1, "state_1.bmp", PageIcon(white, ArrowDown)),
      Mask(IDB_STATE_1_MASK, "state_1_mask.bmp", page),
      Colour(IDB_STATE_2, "state_2.bmp", PageIcon(white, Clock)),
      Mask(IDB_STATE_2_MASK, "state_2_mask.bmp", page),
      Colour(IDB_MISSING_TRACK, "missing_track.bmp", PageIcon(QColor(0xf2, 0xf2, 0xee), Cross)),
      Mask(IDB_MISSING_TRACK_MASK, "missing_track_mask.bmp", page),
      Mask(IDB_STATE_PAGE_MASK, "state_page_mask.bmp", page),
      Colour(IDB_STATE_4, "state_4.bmp", PageIcon(white, Bars)),
      Mask(IDB_STATE_4_MASK, "state_4_mask.bmp", page),
      Colour(IDB_STATE_STREAM, "state_stream.bmp", stream),
      Mask(IDB_STATE_STREAM_MASK, "state_stream_mask.bmp", stream),
      Colour(IDB_STATE_6, "state_6.bmp", PageIcon(white, Plus)),
      Mask(IDB_STATE_6_MASK, "state_6_mask.bmp", page),
      Colour(IDB_STATE_7, "state_7.bmp", PageIcon(white, Triangle)),
      Mask(IDB_STATE_7_MASK, "state_7_mask.bmp", page),
      Colour(IDB_STATE_8, "state_8.bmp", PageIcon(white, Dot)),
      Mask(IDB_STATE_8_MASK, "state_8_mask.bmp", page),
      Colour(IDB_STATE_9, "state_9.bmp", PageIcon(white, Dots)),
      Mask(IDB_STATE_9_MASK, "state_9_mask.bmp", page),
      Colour(IDB_STATE_10, "state_10.bmp", PageIcon(white, Exclamation)),
      Mask(IDB_STATE_10_MASK, "state_10_mask.bmp", page),
      Colour(IDB_TRACK_ICON, "track_icon.bmp", PageIcon(white, [](QPainter& p) { Note(p, kAccent); })),
      Mask(IDB_TRACK_ICON_MASK, "track_icon_mask.bmp", page),
      Colour(IDB_STATE_TRACK_LIST, "state_track_list.bmp", PageIcon(white, Lines)),
      Mask(IDB_STATE_TRACK_LIST_MASK, "state_track_list_mask.bmp", page),
      Colour(IDB_STATE_RECORDER, "state_recorder.bmp", recorder),
      Mask(IDB_STATE_RECORDER_MASK, "state_recorder_mask.bmp", recorder),
      Colour(IDB_STATE_WAV_FILE, "state_wav_file.bmp", PageIcon(white, Wave)),
  };
}

}  // namespace faceart
