#pragma once
// The program's widget style: the platform's own, except for three things done here.
// - The icon of a menu bar's extension button. Qt reads that icon from image files, and reading
//   the first image file loads every image-format plugin, a cost each start would pay for a
//   button that shows only when the menu does not fit.
// - A group box, as a dialog's group box looks: its etched frame runs through the middle of its
//   title. The templates place the controls inside a box just below that line; a frame drawn
//   below the whole title would run through them.
// - Disabled text, in the system's grey-text colour as the dialogs' controls draw it on their face
//   colour: the platform style's light grey all but vanishes on the pages' silver.
#include <QProxyStyle>

namespace framework {

class ToolkitStyle : public QProxyStyle {
 public:
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                       const QWidget* widget = nullptr) const override;
  using QProxyStyle::polish;
  void polish(QPalette& palette) override;
};

}  // namespace framework
