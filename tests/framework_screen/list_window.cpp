// Test program: a window holding a report list view whose second row is selected while another
// window part has the focus. Once the list has painted on the screen it saves its own image to
// the file named by its argument and prints "ready X Y WIDTH HEIGHT TOP BOTTOM RIGHT" (the list's client area
// on the screen, the selected row's top, bottom and right edge); then it runs until it is ended.
#include <QApplication>
#include <cstdio>

#include "framework/list_ctrl.h"
#include "platform/qt_message_pump.h"
#include "virtual_display.h"

using namespace framework;

namespace {

class ReportingList final : public CListCtrl {
 public:
  explicit ReportingList(const char* imagePath) : m_imagePath(imagePath) {}
  LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == platform::WM_APP) return OnPainted();
    const LRESULT result = CListCtrl::WindowProc(hwnd, message, wParam, lParam);
    if (message == platform::WM_PAINT && !m_reported) {
      m_reported = true;
      PostMessage(platform::WM_APP);
    }
    return result;
  }

 private:
  LRESULT OnPainted() {
    if (!screentest::PaintedOnScreen(*this)) {
      m_reported = false;
      Invalidate(false);
      return 0;
    }
    if (!Surface().save(QString::fromUtf8(m_imagePath), "PNG")) return 0;
    CPoint origin;
    ClientToScreen(origin);
    CRect client;
    GetClientRect(client);
    CRect row;
    GetItemRect(1, &row, LVIR_BOUNDS);
    std::printf("ready %d %d %d %d %d %d %d\n", origin.x, origin.y, client.Width(), client.Height(), row.top, row.bottom, row.right);
    std::fflush(stdout);
    return 0;
  }

  const char* m_imagePath;
  bool m_reported = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) return 2;
  CWnd host;
  if (!host.Create("List", 0, CRect{30, 20, 30 + 240, 20 + 140}, nullptr, 0)) return 1;
  ReportingList list(argv[1]);
  if (!list.Create("", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect{0, 0, 240, 110}, &host, 1008)) return 1;
  list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  list.InsertColumn(0, "Title", LVCFMT_LEFT, 120);
  list.InsertColumn(1, "Artist", LVCFMT_LEFT, 100);
  const char* rows[][2] = {{"Blue Train", "Coltrane"}, {"So What", "Davis"}, {"Take Five", "Brubeck"}};
  for (int r = 0; r < 3; ++r) {
    list.InsertItem(r, rows[r][0]);
    list.SetItemText(r, 1, rows[r][1]);
  }
  list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // The focus goes to another part of the window, so the selection shows unfocused.
  CWnd other;
  if (!other.Create("", WS_CHILD | WS_VISIBLE, CRect{0, 110, 240, 140}, &host, 2)) return 1;
  host.ShowWindow(SW_SHOWNORMAL);
  other.Widget()->setFocus();
  return platform::RunMessageLoop();
}
