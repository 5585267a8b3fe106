#include "framework/popup_menu.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <cstdlib>
#include <optional>
#include <string>

#include "framework/qt_menu.h"
#include "framework/test_answers.h"
#include "framework/wnd.h"
#include "platform/window_messages.h"
#include "platform/window_registry.h"

namespace framework {

namespace {

constexpr char kAnswerKey[] = "menu";

// The command a scripted answer names, when the menu could run it: an enabled command item.
UINT ScriptedChoice(const CMenu& menu, const std::optional<std::string>& answer) {
  if (!answer || answer->empty()) return 0;
  char* end = nullptr;
  const unsigned long id = std::strtoul(answer->c_str(), &end, 10);
  if (*end != '\0' || id == 0 || id > 0xFFFF) return 0;
  const CMenu::Item* item = menu.FindItem(static_cast<UINT>(id), MF_BYCOMMAND);
  return item && !item->grayed ? static_cast<UINT>(id) : 0;
}

// Where the menu's top-left corner goes for a corner at (x, y) named by the alignment flags.
QPoint MenuOrigin(UINT flags, int x, int y, const QSize& size) {
  if (flags & TPM_RIGHTALIGN) {
    x -= size.width();
  } else if (flags & TPM_CENTERALIGN) {
    x -= size.width() / 2;
  }
  if (flags & TPM_BOTTOMALIGN) {
    y -= size.height();
  } else if (flags & TPM_VCENTERALIGN) {
    y -= size.height() / 2;
  }
  return {x, y};
}

UINT ShowAndWait(CMenu& menu, UINT flags, int x, int y, CWnd* owner) {
  const bool notify = (flags & TPM_NONOTIFY) == 0;
  const HWND ownerHandle = owner->GetSafeHwnd();
  // Made on the heap: the owner may be destroyed while the menu is up, and its widget with the menu.
  QPointer<QMenu> qtMenu = new QMenu(owner->Widget());
  QtMenuHooks hooks;
  hooks.openSubmenu = [&hooks, owner, ownerHandle, notify](QMenu* sub, CMenu* popup, int position) {
    if (notify && platform::IsWindow(ownerHandle))
      owner->SendMessage(platform::WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(position, 0));
    FillQtMenu(sub, *popup, hooks);
  };
  FillQtMenu(qtMenu, menu, hooks);
  qtMenu->ensurePolished();
  QAction* chosen = qtMenu->exec(MenuOrigin(flags, x, y, qtMenu->sizeHint()));
  if (!qtMenu) return 0;
  const UINT command = CommandOfAction(chosen);
  delete qtMenu.data();
  return command;
}

}  // namespace

UINT TrackPopupMenu(CMenu& menu, UINT flags, int x, int y, CWnd* owner) {
  if (!owner || !owner->GetSafeHwnd()) return 0;
  const HWND ownerHandle = owner->GetSafeHwnd();
  // The mouse belongs to the menu now: a window holding it would take the menu's clicks.
  if (CWnd::GetCapture()) ReleaseCapture();
  if ((flags & TPM_NONOTIFY) == 0) owner->SendMessage(platform::WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(&menu), 0);
  UINT command = 0;
  if (TestAnswers::Active()) {
    command = ScriptedChoice(menu, TestAnswers::Take(kAnswerKey));
    TestAnswers::Report(kAnswerKey, std::to_string(command));
  } else {
    command = ShowAndWait(menu, flags, x, y, owner);
    if (!platform::IsWindow(ownerHandle)) return 0;
  }
  if (flags & TPM_RETURNCMD) return command;
  if (command != 0) platform::PostMessage(ownerHandle, platform::WM_COMMAND, command, 0);
  return 1;
}

}  // namespace framework
