#include "framework/toolkit_style.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>

#include "framework/qt_color.h"
#include "framework/sys_colors.h"

namespace framework {
namespace {

constexpr int kExtensionIconSide = 16;

// Two chevrons pointing right (or down), as the platform's own extension icons show. They are
// drawn when the icon is first shown, not when the menu bar asks for it: the bar asks as it is
// made, and the button shows only when the menu does not fit.
class ChevronIconEngine : public QIconEngine {
 public:
  ChevronIconEngine(bool vertical, const QColor& ink) : m_vertical(vertical), m_ink(ink) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(m_ink, 1.5));
    painter->translate(rect.topLeft());
    painter->scale(rect.width() / qreal(kExtensionIconSide), rect.height() / qreal(kExtensionIconSide));
    if (m_vertical) {
      painter->translate(kExtensionIconSide, 0);
      painter->rotate(90);
    }
    for (const qreal x : {4.5, 8.5}) {
      QPainterPath chevron;
      chevron.moveTo(x, 4.5);
      chevron.lineTo(x + 3.5, 8);
      chevron.lineTo(x, 11.5);
      painter->drawPath(chevron);
    }
    painter->restore();
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap image(size);
    image.fill(Qt::transparent);  // what the chevrons leave is seen through
    QPainter painter(&image);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    painter.end();
    // A disabled or selected button greys or tints its icon as the style does any other.
    if (mode == QIcon::Normal || !QApplication::style()) return image;
    QStyleOption option;
    option.palette = QApplication::palette();
    return QApplication::style()->generatedIconPixmap(mode, image, &option);
  }
  QIconEngine* clone() const override { return new ChevronIconEngine(m_vertical, m_ink); }

 private:
  const bool m_vertical;
  const QColor m_ink;
};

// A group box's frame and title: the title stands a character in from the left edge, with a
// little of the background on either side, and the frame's top runs through its middle.
struct GroupBoxParts {
  QRect frame;
  QRect title;  // empty without a title
};

GroupBoxParts GroupBoxLayout(const QStyleOptionGroupBox& box) {
  GroupBoxParts parts{box.rect, QRect()};
  if (box.text.isEmpty()) return parts;
  const QFontMetrics& metrics = box.fontMetrics;
  constexpr int kTitlePadding = 2;
  const int width = metrics.size(Qt::TextShowMnemonic, box.text).width() + 2 * kTitlePadding;
  parts.title = QRect(box.rect.left() + metrics.averageCharWidth(), box.rect.top(), width, metrics.height());
  parts.title.setRight(std::min(parts.title.right(), box.rect.right()));
  parts.frame.setTop(box.rect.top() + metrics.height() / 2);
  return parts;
}

bool IsPlainGroupBox(ToolkitStyle::ComplexControl control, const QStyleOptionComplex* option) {
  const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
  return control == QStyle::CC_GroupBox && box && !(box->subControls & QStyle::SC_GroupBoxCheckBox);
}

}  // namespace

void ToolkitStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const {
  if (!IsPlainGroupBox(control, option)) return QProxyStyle::drawComplexControl(control, option, painter, widget);
  const auto& box = *qstyleoption_cast<const QStyleOptionGroupBox*>(option);
  const GroupBoxParts parts = GroupBoxLayout(box);
  painter->save();
  // Etched: a shadow line with a light one beside it, broken where the title stands, so that
  // whatever lies behind the box shows around the title.
  if (!parts.title.isEmpty()) painter->setClipRegion(QRegion(box.rect) - QRegion(parts.title));
  const QRect frame = parts.frame.adjusted(0, 0, -2, -2);
  painter->setPen(box.palette.color(QPalette::Dark));
  painter->drawRect(frame);
  painter->setPen(box.palette.color(QPalette::Light));
  painter->drawRect(frame.translated(1, 1));
  painter->setClipping(false);
  if (!parts.title.isEmpty())
    proxy()->drawItemText(painter, parts.title, Qt::AlignCenter | Qt::TextShowMnemonic, box.palette,
                          box.state & State_Enabled, box.text, QPalette::WindowText);
  painter->restore();
}

QRect ToolkitStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                                   const QWidget* widget) const {
  if (!IsPlainGroupBox(control, option)) return QProxyStyle::subControlRect(control, option, part, widget);
  const GroupBoxParts parts = GroupBoxLayout(*qstyleoption_cast<const QStyleOptionGroupBox*>(option));
  switch (part) {
    case SC_GroupBoxLabel: return parts.title;
    case SC_GroupBoxFrame: return parts.frame;
    case SC_GroupBoxContents: return parts.frame.adjusted(2, 2, -2, -2);
    default: return QProxyStyle::subControlRect(control, option, part, widget);
  }
}

void ToolkitStyle::polish(QPalette& palette) {
  QProxyStyle::polish(palette);
  const QColor grey = ToQColor(GetSysColor(COLOR_GRAYTEXT));
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) palette.setColor(QPalette::Disabled, role, grey);
}

QIcon ToolkitStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
  if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton) {
    const QPalette palette = option ? option->palette : widget ? widget->palette() : QPalette();
    return QIcon(new ChevronIconEngine(icon == SP_ToolBarVerticalExtensionButton, palette.color(QPalette::ButtonText)));
  }
  return QProxyStyle::standardIcon(icon, option, widget);
}

}  // namespace framework
