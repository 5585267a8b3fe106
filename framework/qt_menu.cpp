/*
 * Fills Qt menus and menu bars from a CMenu, and reads back the command an action stands for.
 * Submenus are filled only when they are about to show, through the openSubmenu hook. Emptying a
 * menu first deletes the submenus it made.
 */
#include "framework/qt_menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "framework/qt_text.h"

namespace framework {

// Only submenus that this menu parents are deleted; a submenu attached from elsewhere is left
// alone.
void DeleteMadeSubmenus(QWidget* menu) {
  for (QAction* action : menu->actions()) {
    QMenu* sub = action->menu();
    // Later: the submenu may be the one whose opening asked for this.
    if (sub && sub->parent() == menu) sub->deleteLater();
  }
}

void ClearQtMenu(QMenu* qtMenu) {
  // The submenus are gathered before clear(), because clear() empties actions() and would hide
  // them.
  DeleteMadeSubmenus(qtMenu);
  qtMenu->clear();
}

void ClearQtMenuBar(QMenuBar* bar) {
  DeleteMadeSubmenus(bar);
  bar->clear();
}

void FillQtMenu(QMenu* qtMenu, const CMenu& menu, const QtMenuHooks& hooks) {
  ClearQtMenu(qtMenu);
  for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
    const CMenu::Item& item = menu.Items()[i];
    if (item.separator) {
      qtMenu->addSeparator();
    } else if (item.popup) {
      QMenu* sub = qtMenu->addMenu(ToQString(item.text));
      CMenu* popup = item.popup.get();
      // The hook is copied into the lambda, so hooks need not outlive the fill; with sub as the
      // context, the connection ends when sub is deleted.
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
