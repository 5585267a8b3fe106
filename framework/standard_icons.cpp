/*
 * Maps the four standard icon ids to the style's message-box pixmaps and sets the chosen one, 32
 * pixels square, on the label behind an icon static.
 */
#include "framework/standard_icons.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>

namespace framework {

namespace {
constexpr int kIconSize = 32;
}  // namespace

bool ShowStandardIcon(CWnd* iconStatic, uintptr_t icon) {
  auto* label = iconStatic ? qobject_cast<QLabel*>(iconStatic->Widget()) : nullptr;
  // A null window, or one whose widget is not a label, shows nothing and reports false.
  if (!label) return false;
  QStyle::StandardPixmap kind;
  switch (icon) {
    case IDI_HAND: kind = QStyle::SP_MessageBoxCritical; break;
    case IDI_QUESTION: kind = QStyle::SP_MessageBoxQuestion; break;
    case IDI_EXCLAMATION: kind = QStyle::SP_MessageBoxWarning; break;
    case IDI_ASTERISK: kind = QStyle::SP_MessageBoxInformation; break;
    default: return false;
  }
  label->setPixmap(label->style()->standardIcon(kind).pixmap(kIconSize, kIconSize));
  return true;
}

}  // namespace framework
