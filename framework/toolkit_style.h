#pragma once
// The program's widget style: the platform's own, except that the icon of a menu bar's
// extension button is drawn here. Qt reads that icon from image files, and reading the first
// image file loads every image-format plugin, a cost each start would pay for a button that
// shows only when the menu does not fit.
#include <QProxyStyle>

namespace framework {

class ToolkitStyle : public QProxyStyle {
 public:
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
};

}  // namespace framework
