#include "framework/static_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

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

}  // namespace

StaticLabel::StaticLabel(const std::string& text, uint32_t style, QWidget* parent)
    : QLabel(parent), m_whole(text), m_pathEllipsis(style & SS_PATHELLIPSIS) {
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
  if (m_pathEllipsis && room.width() > 0) {
    // Whole lines only: a line cut through by the label's bottom edge would hide the name.
    kept = CompactPath(m_whole, [&](const std::string& candidate) { return LinesFit(shown(candidate), room, font()); });
  }
  setText(shown(kept));
  if (m_pathEllipsis) setToolTip(kept == m_whole ? QString() : ToQString(m_whole));
}

}  // namespace framework
