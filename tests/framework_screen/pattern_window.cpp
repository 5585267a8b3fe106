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
#include "screen_pattern.h"
#include "virtual_display.h"

using namespace framework;
using namespace screenpattern;

namespace {

class PatternView : public screentest::ReportingView {
 public:
  void OnDraw(CDC* dc) override {
    for (int column = 0; column < kWidth / kBlockWidth; ++column)
      for (int row = 0; row < kHeight / kBlockHeight; ++row)
        dc->FillSolidRect(CRect{column * kBlockWidth, row * kBlockHeight, (column + 1) * kBlockWidth, (row + 1) * kBlockHeight},
                          BlockColor(column, row));
    CPen white(PS_SOLID, 1, RGB(255, 255, 255));
    CPen* previous = dc->SelectObject(&white);
    dc->MoveTo(0, kLineY);
    dc->LineTo(kWidth, kLineY);
    dc->SelectObject(previous);
    ReportPainted();
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  return screentest::RunViewInFrame("Pattern", framework::CRect{30, 20, 30 + kWidth, 20 + kHeight}, new PatternView());
}
