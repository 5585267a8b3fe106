// Test program: a frame whose view, when pressed with the mouse, holds the mouse as a face button
// does and, before the button is released, shows a message box of the type given as the first
// argument (a number). Once the view has painted it prints "ready X Y WIDTH HEIGHT" (its client
// area on the screen); when the box is on the screen, "button TEXT X Y" for each of its buttons (the centre,
// on the screen, the text without its '&'); when the box is answered, "answer N".
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

#include "framework/dc.h"
#include "framework/frame_wnd.h"
#include "framework/message_box.h"
#include "framework/view.h"
#include "platform/qt_message_pump.h"
#include "virtual_display.h"

using namespace framework;

namespace {

uint32_t g_type = MB_OK;

void PrintButtons() {
  QWidget* box = QApplication::activeModalWidget();
  if (!box || !box->windowHandle() || !box->windowHandle()->isExposed()) {
    // Not on the screen yet: a click now would reach nothing. Look again shortly.
    QTimer::singleShot(10, PrintButtons);
    return;
  }
  QGuiApplication::sync();
  for (QPushButton* button : box->findChildren<QPushButton*>()) {
    const QPoint centre = button->mapToGlobal(button->rect().center());
    std::printf("button %s %d %d\n", button->text().remove('&').toStdString().c_str(), centre.x(), centre.y());
  }
  std::fflush(stdout);
}

class BoxView : public screentest::ReportingView {
 public:
  void OnDraw(CDC* dc) override {
    dc->FillSolidRect(CRect{0, 0, 200, 100}, RGB(40, 90, 160));
    ReportPainted();
  }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(ReportingView::StaticMap(), {MapMessage<BoxView>(platform::WM_LBUTTONDOWN, &BoxView::OnPressed),
                                                             MapMessage<BoxView>(platform::WM_LBUTTONUP, &BoxView::OnReleased)});
    return &map;
  }
  LRESULT OnPressed(WPARAM, LPARAM) {
    SetCapture();
    QTimer::singleShot(0, PrintButtons);
    const int answer = AfxMessageBox("Which one?", g_type);
    std::printf("answer %d\n", answer);
    std::fflush(stdout);
    return 0;
  }
  LRESULT OnReleased(WPARAM, LPARAM) {
    ReleaseCapture();
    return 0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc > 1) g_type = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
  return screentest::RunViewInFrame("Boxes", framework::CRect{20, 20, 220, 120}, new BoxView());
}
