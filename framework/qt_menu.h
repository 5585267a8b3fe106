#pragma once
// Builds the Qt menu that shows a CMenu: the menu bar's popups and the popup menus tracked at a
// point share it, so that both show items, separators, greyed and checked states alike.
#include <functional>

#include "framework/menu.h"
#include "platform/window_types.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace framework {

using platform::UINT;

struct QtMenuHooks {
  // Called when a submenu is about to show, to fill sub from popup (its position in its menu).
  std::function<void(QMenu* sub, CMenu* popup, int position)> openSubmenu;
  // Called for each command item made (its action carries the command id as data too).
  std::function<void(QAction* action, UINT id)> addedCommand;
};

// Empty a menu or a menu bar. The submenus it made (addMenu) are its children and own their
// menu actions, so a bare clear() would leave each one behind, with its drawing buffers, at
// every fill; these delete them too.
void ClearQtMenu(QMenu* qtMenu);
void ClearQtMenuBar(QMenuBar* bar);
// Empties qtMenu and fills it with menu's items.
void FillQtMenu(QMenu* qtMenu, const CMenu& menu, const QtMenuHooks& hooks);
// The command id an action of FillQtMenu stands for; 0 for none.
UINT CommandOfAction(const QAction* action);

}  // namespace framework
