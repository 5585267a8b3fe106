#include "framework/toolkit_style.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyleOption>
#include <QWidget>

namespace framework {
namespace {

constexpr int kExtensionIconSide = 16;

// Two chevrons pointing right (or down), as the platform's own extension icons show.
QIcon ExtensionIcon(bool vertical, const QColor& ink) {
  QPixmap pixmap(kExtensionIconSide, kExtensionIconSide);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(ink, 1.5));
  if (vertical) {
    painter.translate(kExtensionIconSide, 0);
    painter.rotate(90);
  }
  for (const qreal x : {4.5, 8.5}) {
    QPainterPath chevron;
    chevron.moveTo(x, 4.5);
    chevron.lineTo(x + 3.5, 8);
    chevron.lineTo(x, 11.5);
    painter.drawPath(chevron);
  }
  painter.end();
  return QIcon(pixmap);
}

}  // namespace

QIcon ToolkitStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
  if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton) {
    const QPalette palette = option ? option->palette : widget ? widget->palette() : QPalette();
    return ExtensionIcon(icon == SP_ToolBarVerticalExtensionButton, palette.color(QPalette::ButtonText));
  }
  return QProxyStyle::standardIcon(icon, option, widget);
}

}  // namespace framework
