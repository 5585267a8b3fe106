#pragma once
// What a toolkit label shows of its text. Its lines, laid out again as its painter breaks them,
// give which characters each line holds; its ink, drawn by a painter as the label draws it but
// never cut off at the label's edges, shows whether any line runs past its width or below its
// height, wherever the painter puts it.
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QString>
#include <QTextLayout>
#include <QTextOption>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace testsupport {

// The zero-width space, which breaks a line without showing.
inline constexpr char16_t kZeroWidthSpace = u'\u200B';

// The texts of the label's lines, each without zero-width spaces.
inline std::vector<QString> LaidOutLines(const QLabel& label) {
  const QString text = label.text();
  QTextLayout layout(text, label.font());
  QTextOption option(label.alignment());
  option.setWrapMode(label.wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
  layout.setTextOption(option);
  std::vector<QString> lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(label.contentsRect().width());
    lines.push_back(text.mid(line.textStart(), line.textLength()).remove(QChar(kZeroWidthSpace)));
  }
  layout.endLayout();
  return lines;
}

inline QString JoinedLines(const std::vector<QString>& lines) {
  QString joined;
  for (const QString& line : lines) joined += line;
  return joined;
}

// Where the label's ink lies, from the left and top of its text room: a text that fits lies
// within the room's width and height.
struct InkReach {
  int left = 0, right = 0;  // the first inked column and the one after the last
  int bottom = 0;           // the row after the last inked one
};

inline InkReach InkReachOf(const QLabel& label) {
  const QRect room = label.contentsRect();
  const int spare = room.width() + 4 * room.height() + 200;
  QImage image(room.width() + 2 * spare, room.height() + spare, QImage::Format_RGB32);
  // Laid out for the label's screen, as it is drawn there.
  constexpr double kInchesPerMetre = 39.37;
  image.setDotsPerMeterX(static_cast<int>(label.logicalDpiX() * kInchesPerMetre + 0.5));
  image.setDotsPerMeterY(static_cast<int>(label.logicalDpiY() * kInchesPerMetre + 0.5));
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setFont(label.font());
    painter.setPen(Qt::black);
    // From the room's top, however the label places its lines: they fit when they end inside it.
    const int flags = (label.alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop | (label.wordWrap() ? Qt::TextWordWrap : 0);
    painter.drawText(QRect(spare, 0, room.width(), room.height() + spare), flags | Qt::TextDontClip, label.text());
  }
  InkReach reach{image.width(), -spare, 0};
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 160)
        reach = {std::min(reach.left, x - spare), std::max(reach.right, x - spare + 1), std::max(reach.bottom, y + 1)};
  return reach;
}

// Whether every line of the label lies inside its text room.
inline ::testing::AssertionResult InkInsideRoom(const QLabel& label) {
  const QRect room = label.contentsRect();
  const InkReach reach = InkReachOf(label);
  if (reach.left >= 0 && reach.right <= room.width() && reach.bottom <= room.height()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "ink from column " << reach.left << " to " << reach.right << " and down to row " << reach.bottom
                                       << " of a room " << room.width() << " by " << room.height();
}

}  // namespace testsupport
