// Test program: a frame whose view draws the screen pattern. Once the view has painted it prints
// "ready X Y WIDTH HEIGHT" (the view's client area on the screen) and runs until it is ended.
#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <cstdio>

#include "framework/dc.h"
#include "framework/frame_wnd.h"
#include "framework/view.h"
#include "platform/qt_message_pump.h"
#include "on_screen.h"
#include "screen_pattern.h"

using namespace framework;
using namespace screenpattern;

namespace {

// Draws a 4 by 4 grid of blocks and a white line, then checks once per paint whether the drawing
// has reached the display before reporting where the view lies.
class PatternView : public CView {
 public:
  void OnDraw(CDC* dc) override {
    // kWidth / kBlockWidth is 160 / 40 = 4 columns and kHeight / kBlockHeight is 100 / 25 = 4
    // rows; for example, column 1, row 2 fills x 40..80 and y 50..75 with BlockColor(1, 2).
    for (int column = 0; column < kWidth / kBlockWidth; ++column)
      for (int row = 0; row < kHeight / kBlockHeight; ++row)
        dc->FillSolidRect(CRect{column * kBlockWidth, row * kBlockHeight, (column + 1) * kBlockWidth, (row + 1) * kBlockHeight},
                          BlockColor(column, row));
    CPen white(PS_SOLID, 1, RGB(255, 255, 255));
    // The previous pen is kept and put back at the end, so the context is not left holding the
    // local pen once OnDraw returns.
    CPen* previous = dc->SelectObject(&white);
    dc->MoveTo(0, kLineY);
    dc->LineTo(kWidth, kLineY);
    dc->SelectObject(previous);
    // The check is posted rather than made here, so it runs after this paint has been handled;
    // m_reported makes a repeated paint post nothing more.
    if (!m_reported) {
      m_reported = true;
      PostMessage(platform::WM_APP);
    }
  }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CView::StaticMap(), {MapMessage<PatternView>(platform::WM_APP, &PatternView::OnPainted)});
    return &map;
  }
  LRESULT OnPainted(WPARAM, LPARAM) {
    // A paint made before the window is exposed reaches no screen, so the flag is cleared and the
    // view invalidated; the next paint posts the check again.
    if (!screentest::PaintedOnScreen(*this)) {
      m_reported = false;
      Invalidate(false);
      return 0;
    }
    CPoint origin;
    ClientToScreen(origin);
    CRect client;
    GetClientRect(client);
    std::printf("ready %d %d %d %d\n", origin.x, origin.y, client.Width(), client.Height());
    std::fflush(stdout);
    return 0;
  }

 private:
  bool m_reported = false;
};

class PatternFrame : public CFrameWnd {
 public:
  bool PreCreateWindow(CREATESTRUCT& cs) override {
    cs.x = 30, cs.y = 20, cs.cx = kWidth, cs.cy = kHeight;
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  auto* frame = new PatternFrame();
  frame->SetTitle("Pattern");
  if (!frame->LoadFrame(1)) return 1;
  auto* view = new PatternView();
  CRect client;
  frame->GetClientRect(client);
  // The view fills the frame's client area as its first pane.
  if (!view->Create("", WS_CHILD | WS_VISIBLE, client, frame, AFX_IDW_PANE_FIRST)) return 1;
  frame->SetActiveView(view);
  frame->ShowWindow(SW_SHOWNORMAL);
  return platform::RunMessageLoop();
}
