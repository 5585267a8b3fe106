#include "framework/static_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>
#include <functional>
#include <vector>

#include "framework/compact_path.h"
#include "framework/qt_text.h"
#include "framework/static_ctrl.h"
#include "framework/text_breaks.h"

namespace framework {

namespace {

// Whether every line of shown, wrapped at the room's width, lies inside the room as the
// label's painter stacks them: each line on a whole pixel, the font's leading below the one
// before.
bool LinesFit(const QString& shown, const QRect& room, const QFont& font) {
  QTextLayout layout(shown, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  const qreal leading = QFontMetricsF(font).leading();
  qreal top = 0, next = -leading;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(room.width());
    top = std::ceil(next + leading);
    next = top + line.height();
  }
  layout.endLayout();
  return top + QFontMetrics(font).height() <= room.height();
}

// The longest start of text, cut where a character ends, that fits with "..." after it; text
// itself when it fits. fits is asked a few times only: the cut is searched by halves.
QString EndShortened(const QString& text, const std::function<bool(const QString&)>& fits) {
  if (fits(text)) return text;
  std::vector<qsizetype> cuts{0};
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary()) cuts.push_back(at);
  const QString ellipsis = QStringLiteral("...");
  size_t low = 0, high = cuts.size() - 1;  // cuts[low] fits, or nothing does
  while (low < high) {
    const size_t middle = (low + high + 1) / 2;
    if (fits(text.left(cuts[middle]) + ellipsis)) low = middle;
    else high = middle - 1;
  }
  return text.left(cuts[low]) + ellipsis;
}

}  // namespace

StaticLabel::StaticLabel(const std::string& text, uint32_t style, QWidget* parent)
    : QLabel(parent), m_whole(text), m_pathEllipsis(style & SS_PATHELLIPSIS), m_endEllipsis(style & SS_ENDELLIPSIS) {
  const uint32_t kind = style & SS_TYPEMASK;
  // A static's text is shown as it stands, never as markup: names from outside reach it.
  setTextFormat(Qt::PlainText);
  // Left, centred and right text wrap and start at the top, as those static styles draw.
  setWordWrap(true);
  setAlignment(Qt::AlignTop | (kind == SS_CENTER ? Qt::AlignHCenter : kind == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft));
  ShowInRoom();
}

void StaticLabel::SetWholeText(const std::string& text) {
  m_whole = text;
  ShowInRoom();
}

void StaticLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  ShowInRoom();
}

void StaticLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) ShowInRoom();
}

void StaticLabel::ShowInRoom() {
  const QRect room = contentsRect();
  const QFontMetrics metrics = fontMetrics();
  const auto shown = [&](const std::string& text) { return WithBreaksInWideWords(ToQString(text), room.width(), metrics); };
  std::string kept = m_whole;
  // Whole lines only: a line cut through by the label's bottom edge would hide the name.
  if (m_pathEllipsis && room.width() > 0) {
    kept = CompactPath(m_whole, [&](const std::string& candidate) { return LinesFit(shown(candidate), room, font()); });
  } else if (m_endEllipsis && room.width() > 0) {
    kept = FromQString(EndShortened(ToQString(m_whole), [&](const QString& candidate) {
      return LinesFit(WithBreaksInWideWords(candidate, room.width(), metrics), room, font());
    }));
  }
  setText(shown(kept));
  if (m_pathEllipsis || m_endEllipsis) setToolTip(kept == m_whole ? QString() : ToQString(m_whole));
}

}  // namespace framework
