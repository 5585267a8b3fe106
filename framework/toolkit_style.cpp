#include "framework/toolkit_style.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyleOption>
#include <QWidget>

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

}  // namespace

QIcon ToolkitStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
  if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton) {
    const QPalette palette = option ? option->palette : widget ? widget->palette() : QPalette();
    return QIcon(new ChevronIconEngine(icon == SP_ToolBarVerticalExtensionButton, palette.color(QPalette::ButtonText)));
  }
  return QProxyStyle::standardIcon(icon, option, widget);
}

}  // namespace framework
