// Test program: a frame whose view, when the right button is pressed on it, tracks a popup menu
// at the cursor with the TrackPopupMenu flags given as the first argument (a number). The menu:
// "First" (101), "Greyed" (102, greyed), a separator, a submenu "More" holding "Inner" (201).
// Lines printed: "ready X Y WIDTH HEIGHT" once the view is on the screen; "popup X Y WIDTH HEIGHT"
// for each menu window when it is on the screen, then "item TEXT X Y" for each of its items (the
// centre, on the screen); "init N" when the view is told a menu of N items opens; "command N"
// for each WM_COMMAND the view receives; "returned N" when TrackPopupMenu returns, and "done"
// once the messages posted before have been handled.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

#include "framework/cursor.h"
#include "framework/dc.h"
#include "framework/popup_menu.h"
#include "framework/qt_text.h"
#include "framework/view.h"
#include "virtual_display.h"

using namespace framework;

namespace {

UINT g_flags = 0;
constexpr UINT kDoneMessage = platform::WM_APP + 1;

void Print(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Prints each menu window once it is on the screen, with its items; looks again while the menu
// runs, so that a submenu opened later is printed too.
void WatchMenus() {
  static QWidget* printed = nullptr;
  QWidget* shown = QApplication::activePopupWidget();
  auto* menu = qobject_cast<QMenu*>(shown);
  if (menu && menu != printed && menu->windowHandle() && menu->windowHandle()->isExposed()) {
    QGuiApplication::sync();
    printed = menu;
    const QRect frame = menu->geometry();
    Print("popup " + std::to_string(frame.x()) + " " + std::to_string(frame.y()) + " " + std::to_string(frame.width()) + " " +
          std::to_string(frame.height()));
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      const QPoint centre = menu->mapToGlobal(menu->actionGeometry(action).center());
      Print("item " + FromQString(action->text()) + " " + std::to_string(centre.x()) + " " + std::to_string(centre.y()));
    }
  }
  if (!shown) printed = nullptr;
  QTimer::singleShot(10, WatchMenus);
}

class MenuView : public screentest::ReportingView {
 public:
  void OnDraw(CDC* dc) override {
    dc->FillSolidRect(CRect{0, 0, 400, 300}, RGB(40, 90, 160));
    ReportPainted();
  }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(ReportingView::StaticMap(), {MapMessage<MenuView>(platform::WM_RBUTTONDOWN, &MenuView::OnRightPressed),
                                                             MapMessage<MenuView>(platform::WM_INITMENUPOPUP, &MenuView::OnInitMenuPopup),
                                                             MapMessage<MenuView>(kDoneMessage, &MenuView::OnDone)});
    return &map;
  }
  bool OnCommand(WPARAM wParam, LPARAM) override {
    Print("command " + std::to_string(LOWORD(wParam)));
    return true;
  }
  LRESULT OnRightPressed(WPARAM, LPARAM) {
    CMenu menu;
    MenuItemResource inner{"Inner", 201, 0, {}};
    menu.LoadFrom({{"First", 101, 0, {}},
                   {"Greyed", 102, kMenuGrayed, {}},
                   {"", 0, kMenuSeparator, {}},
                   {"More", 0, kMenuPopup, {inner}}});
    CPoint at;
    GetCursorPos(&at);
    const UINT result = TrackPopupMenu(menu, g_flags, at.x, at.y, this);
    Print("returned " + std::to_string(result));
    PostMessage(kDoneMessage);
    return 0;
  }
  LRESULT OnInitMenuPopup(WPARAM menu, LPARAM) {
    Print("init " + std::to_string(reinterpret_cast<CMenu*>(menu)->GetMenuItemCount()));
    return 0;
  }
  LRESULT OnDone(WPARAM, LPARAM) {
    Print("done");
    return 0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc > 1) g_flags = static_cast<UINT>(std::strtoul(argv[1], nullptr, 10));
  QTimer::singleShot(0, WatchMenus);
  return screentest::RunViewInFrame("Menus", framework::CRect{120, 80, 520, 380}, new MenuView());
}
