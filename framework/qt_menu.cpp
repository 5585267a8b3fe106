#include "framework/qt_menu.h"

#include <QAction>
#include <QMenu>

#include "framework/qt_text.h"

namespace framework {

void FillQtMenu(QMenu* qtMenu, const CMenu& menu, const QtMenuHooks& hooks) {
  qtMenu->clear();
  for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
    const CMenu::Item& item = menu.Items()[i];
    if (item.separator) {
      qtMenu->addSeparator();
    } else if (item.popup) {
      QMenu* sub = qtMenu->addMenu(ToQString(item.text));
      CMenu* popup = item.popup.get();
      auto open = hooks.openSubmenu;
      QObject::connect(sub, &QMenu::aboutToShow, sub, [open, sub, popup, i] {
        if (open) open(sub, popup, i);
      });
    } else {
      QAction* action = qtMenu->addAction(ToQString(item.text));
      action->setEnabled(!item.grayed);
      action->setCheckable(item.checked);
      action->setChecked(item.checked);
      action->setData(QVariant::fromValue<uint>(item.id));
      if (hooks.addedCommand) hooks.addedCommand(action, item.id);
    }
  }
}

UINT CommandOfAction(const QAction* action) {
  if (!action || action->isSeparator() || action->menu()) return 0;
  bool ok = false;
  const uint id = action->data().toUInt(&ok);
  return ok ? id : 0;
}

}  // namespace framework
