#include <QPainter>
#include <QPolygon>
#include <QPushButton>

#include "framework/control_kinds.h"
#include "framework/qt_text.h"

namespace framework {

namespace {

// How far inside the button's edge its focus rectangle runs.
constexpr int kFocusInset = 3;

// A push button that shows the keyboard focus as a dotted rectangle inside its face, apart from
// the default button's border: the style draws a focused button as it draws the default one,
// so the only button of a sheet, default and focused at once, showed no sign of the focus.
class FocusMarkedPushButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPushButton::paintEvent(event);
    if (!hasFocus()) return;
    const QRect mark = rect().adjusted(kFocusInset, kFocusInset, -kFocusInset - 1, -kFocusInset - 1);
    if (mark.width() < 1 || mark.height() < 1) return;
    // Every other pixel along the edge, as a dotted focus rectangle is drawn.
    QPolygon dots;
    auto dot = [&](int x, int y) {
      if (((x + y) & 1) == 0) dots << QPoint(x, y);
    };
    for (int x = mark.left(); x <= mark.right(); ++x) {
      dot(x, mark.top());
      dot(x, mark.bottom());
    }
    for (int y = mark.top() + 1; y < mark.bottom(); ++y) {
      dot(mark.left(), y);
      dot(mark.right(), y);
    }
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawPoints(dots);
  }
};

}  // namespace

QWidget* CreatePushButtonWidget(const std::string& text, bool isDefault, QWidget* parent) {
  auto* button = new FocusMarkedPushButton(ToQString(text), parent);
  button->setDefault(isDefault);
  return button;
}

}  // namespace framework
