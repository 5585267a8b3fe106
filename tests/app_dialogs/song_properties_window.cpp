// Test program: Song Properties over a track file on the display, opened at its Sealtone page
// and gathered at once. Every tree item is expanded, as a user would. With "select" the second
// authority of the first mark is selected and the tree holds the focus; with "bottom" the tree
// is scrolled to its last item. Once the sheet has reached the screen it prints, in screen
// coordinates:
//   "item DATA LEFT TOP RIGHT BOTTOM"   each tree item's label wholly in view, top to bottom
//   "tree LEFT TOP RIGHT BOTTOM"        the tree's view (its client area)
//   "logo ID LEFT TOP RIGHT BOTTOM"     the logo drawn (ID 0 without one)
//   "mark LEFT TOP"                     the corner where the logo or the invalid-mark picture sits
//   "ready"
// and runs until it is ended; after each double press that reached the program it prints
// "pressed", once the press was handled. With "site" it prints "site X Y", the middle of the
// artist site's static, before "ready"; then after each move of the mouse "cursor hand X Y" or
// "cursor other X Y", the cursor the move to X Y left, and after each release of a button "released".
#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/sealtone_page.h"
#include "app/dialogs/song_properties_dlg.h"
#include "app_dialogs/player_program.h"
#include "faceplate/link_hand_cursor.h"
#include "framework/cursor.h"
#include "framework/tree_ctrl.h"
#include "framework_screen/virtual_display.h"
#include "platform/qt_message_pump.h"
#include "platform/window_messages.h"
#include "resources/song_properties_ids.h"

namespace {

void ExpandAll(framework::CTreeCtrl& tree, framework::HTREEITEM first) {
  for (framework::HTREEITEM item = first; item; item = tree.GetNextSiblingItem(item)) {
    tree.Expand(item, framework::TVE_EXPAND);
    ExpandAll(tree, tree.GetChildItem(item));
  }
}

framework::CRect OnScreen(const framework::CWnd& window, const framework::CRect& rect) {
  framework::CPoint origin;
  window.ClientToScreen(origin);
  return {rect.left + origin.x, rect.top + origin.y, rect.right + origin.x, rect.bottom + origin.y};
}

// Every item of the expanded tree in order, with its depth.
void ListRows(framework::CTreeCtrl& tree, framework::HTREEITEM first, int depth, std::vector<framework::HTREEITEM>& rows) {
  for (framework::HTREEITEM item = first; item; item = tree.GetNextSiblingItem(item)) {
    std::printf("row %d %ld %s\n", depth, static_cast<long>(tree.GetItemData(item)), tree.GetItemText(item).c_str());
    rows.push_back(item);
    ListRows(tree, tree.GetChildItem(item), depth + 1, rows);
  }
}

// Says what the mouse did once the program handled it: "pressed" after a double press; with
// site, "cursor hand X Y" or "cursor other X Y" after a move to X Y on the screen and "released"
// after a release, each seen
// once, as it reaches the window. The report is queued behind the event's handling.
class MouseReport : public QObject {
 public:
  explicit MouseReport(bool site) : m_site(site) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonDblClick) ReportWhenHandled([] { return std::string("pressed"); });
    if (!watched->isWindowType()) return false;
    if (m_site && event->type() == QEvent::MouseMove) {
      const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
      ReportWhenHandled([at] {
        return std::string(framework::GetCursor() == app::LinkHandCursor() ? "cursor hand " : "cursor other ") +
               std::to_string(at.x()) + " " + std::to_string(at.y());
      });
    }
    if (m_site && event->type() == QEvent::MouseButtonRelease) ReportWhenHandled([] { return std::string("released"); });
    return false;
  }

 private:
  static void ReportWhenHandled(const std::function<std::string()>& line) {
    QTimer::singleShot(0, [line] {
      std::printf("%s\n", line().c_str());
      std::fflush(stdout);
    });
  }
  bool m_site;
};

void PrintRect(const char* what, const framework::CRect& rect) {
  std::printf("%s %d %d %d %d\n", what, rect.left, rect.top, rect.right, rect.bottom);
}

void PumpUntilPainted(framework::CWnd& window) {
  while (!screentest::PaintedOnScreen(window)) {
    platform::WaitMessage(20);
    platform::PumpWaitingMessages();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  dialogtest::PlayerProgram program(argc, argv);
  if (!program.Ready()) return 1;
  const bool select = argc > 2 && std::strcmp(argv[2], "select") == 0;
  const bool bottom = argc > 2 && std::strcmp(argv[2], "bottom") == 0;
  const bool press = argc > 4 && std::strcmp(argv[2], "press") == 0;
  const bool site = argc > 2 && std::strcmp(argv[2], "site") == 0;

  app::CSongPropertiesDlg sheet("Song Properties", argv[1], nullptr, nullptr, app::CSongPropertiesDlg::kSealtonePage);
  if (!sheet.Create(nullptr, framework::WS_POPUP | framework::WS_CAPTION | framework::WS_SYSMENU | framework::WS_VISIBLE)) return 1;
  // What the sheet's gathering timer does, now rather than in 100 ms.
  sheet.SendMessage(platform::WM_TIMER, app::CSongPropertiesDlg::kGatherTimer, 0);
  auto* page = dynamic_cast<app::CSealtonePage*>(sheet.GetActivePage());
  if (!page || !page->IsFilled()) return 1;
  app::CCertTreeCtrl& tree = page->Certificates();
  ExpandAll(tree, tree.GetRootItem());
  if (bottom) {
    framework::HTREEITEM last = tree.GetRootItem();
    for (framework::HTREEITEM next = last; next; next = tree.GetNextVisibleItem(next)) last = next;
    tree.EnsureVisible(last);
  }
  std::vector<framework::HTREEITEM> rows;
  ListRows(tree, tree.GetRootItem(), 0, rows);
  framework::HTREEITEM pressed = nullptr;
  if (press) {
    const size_t row = static_cast<size_t>(std::atoi(argv[3]));
    if (row >= rows.size()) return 1;
    pressed = rows[row];
    tree.SelectItem(pressed);
    tree.EnsureVisible(pressed);
  }
  if (select) {
    // The root, its "Authorities" heading, then the authorities from the last back.
    framework::HTREEITEM authority = tree.GetChildItem(tree.GetChildItem(tree.GetRootItem()));
    if (authority) authority = tree.GetNextSiblingItem(authority);
    if (!authority) return 1;
    tree.SelectItem(authority);
    sheet.SetForegroundWindow();
    tree.SetFocus();
  }
  PumpUntilPainted(sheet);
  // The focus reaches the tree once the window system made the sheet active.
  for (int wait = 0; select && !tree.HasFocus() && wait < 250; ++wait) {
    tree.SetFocus();
    platform::WaitMessage(20);
    platform::PumpWaitingMessages();
  }
  if (select && !tree.HasFocus()) return 3;
  tree.Invalidate(false);
  tree.UpdateWindow();
  page->Invalidate(true);
  page->UpdateWindow();
  PumpUntilPainted(sheet);

  framework::HTREEITEM item = tree.GetFirstVisibleItem();
  for (unsigned shown = 0; item && shown < tree.GetVisibleCount(); item = tree.GetNextVisibleItem(item), ++shown) {
    framework::CRect label;
    if (!tree.GetItemRect(item, &label, true)) continue;
    const framework::CRect place = OnScreen(tree, label);
    std::printf("item %ld %d %d %d %d\n", static_cast<long>(tree.GetItemData(item)), place.left, place.top, place.right, place.bottom);
  }
  framework::CRect client;
  tree.GetClientRect(client);
  PrintRect("tree", OnScreen(tree, client));
  const framework::CRect logo = OnScreen(*page, page->LogoRect());
  std::printf("logo %u %d %d %d %d\n", page->LogoId(), logo.left, logo.top, logo.right, logo.bottom);
  framework::CRect place;
  page->GetDlgItem(IDC_SEAL_LOGO_PLACE)->GetWindowRect(place);
  std::printf("mark %d %d\n", place.left, place.top);
  MouseReport mouseReport(site);
  if (site) {
    const framework::CRect text = OnScreen(*page, page->SiteRect());
    std::printf("site %d %d\n", (text.left + text.right) / 2, (text.top + text.bottom) / 2);
    program.Qt().installEventFilter(&mouseReport);
  }
  if (pressed) {
    framework::CRect label;
    if (!tree.GetItemRect(pressed, &label, true)) return 1;
    const int x = std::atoi(argv[4]) < 0 ? (label.left + label.right) / 2 : std::atoi(argv[4]);
    const framework::CRect at = OnScreen(tree, {x, label.top, x, label.bottom});
    std::printf("press %d %d\n", at.left, (at.top + at.bottom) / 2);
    program.Qt().installEventFilter(&mouseReport);
  }
  std::printf("ready\n");
  std::fflush(stdout);
  return platform::RunMessageLoop();
}
