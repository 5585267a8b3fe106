#include "framework/slider_ctrl.h"

#include <QSignalBlocker>
#include <QSlider>

#include "framework/control.h"
#include "framework/control_kinds.h"

namespace framework {

namespace {

// The control's defaults: range 0 to 100, a tick every unit, a page of a fifth of the range.
constexpr int kDefaultMax = 100;
constexpr int kDefaultPage = 20;

int LowWord(LPARAM value) { return static_cast<int16_t>(value & 0xFFFF); }
int HighWord(LPARAM value) { return static_cast<int16_t>((value >> 16) & 0xFFFF); }

}  // namespace

QWidget* CreateTrackbarWidget(CControl* control, uint32_t style, QWidget* parent) {
  const bool vertical = (style & TBS_VERT) != 0;
  auto* slider = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal, parent);
  // Only the user's moves are told: the messages that set the position or the range change it
  // with the slider's signals blocked.
  QObject::connect(slider, &QSlider::valueChanged, slider, [control, vertical](int position) {
    CWnd* owner = control->GetParent();
    if (!owner) return;
    owner->SendMessage(vertical ? platform::WM_VSCROLL : platform::WM_HSCROLL,
                       MAKEWPARAM(TB_THUMBPOSITION, static_cast<uint16_t>(position)), reinterpret_cast<LPARAM>(control->m_hWnd));
  });
  slider->setRange(0, kDefaultMax);
  slider->setPageStep(kDefaultPage);
  slider->setSingleStep(1);
  slider->setTickInterval(1);
  slider->setTickPosition((style & TBS_NOTICKS) ? QSlider::NoTicks : QSlider::TicksBelow);
  return slider;
}

bool AnswerTrackbarMessage(QSlider* slider, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  const QSignalBlocker programChange(slider);
  switch (message) {
    case TBM_GETPOS: result = slider->value(); return true;
    case TBM_GETRANGEMIN: result = slider->minimum(); return true;
    case TBM_GETRANGEMAX: result = slider->maximum(); return true;
    case TBM_SETPOS: slider->setValue(static_cast<int>(lParam)); return true;  // QSlider holds it within the range
    case TBM_SETRANGE: slider->setRange(LowWord(lParam), HighWord(lParam)); return true;
    case TBM_SETRANGEMIN: slider->setMinimum(static_cast<int>(lParam)); return true;
    case TBM_SETRANGEMAX: slider->setMaximum(static_cast<int>(lParam)); return true;
    case TBM_SETTICFREQ: slider->setTickInterval(static_cast<int>(wParam) > 0 ? static_cast<int>(wParam) : 1); return true;
    case TBM_GETNUMTICS:
      if (slider->tickPosition() == QSlider::NoTicks) return true;
      result = (slider->maximum() - slider->minimum()) / slider->tickInterval() + 1;
      // The last tick sits at the end even when the range is no whole number of intervals.
      if ((slider->maximum() - slider->minimum()) % slider->tickInterval() != 0) ++result;
      return true;
    case TBM_SETPAGESIZE:
      result = slider->pageStep();
      slider->setPageStep(static_cast<int>(lParam));
      return true;
    case TBM_GETPAGESIZE: result = slider->pageStep(); return true;
    case TBM_SETLINESIZE:
      result = slider->singleStep();
      slider->setSingleStep(static_cast<int>(lParam));
      return true;
    case TBM_GETLINESIZE: result = slider->singleStep(); return true;
    default: return false;
  }
}

intptr_t CSliderCtrl::Send(UINT message, uintptr_t wParam, intptr_t lParam) const {
  return m_control ? m_control->SendMessage(message, wParam, lParam) : 0;
}

void CSliderCtrl::SetRange(int minimum, int maximum, bool redraw) {
  // The range's ends travel as two messages: TBM_SETRANGE's 16-bit halves would cut larger ones.
  Send(TBM_SETRANGEMIN, 0, minimum);
  Send(TBM_SETRANGEMAX, redraw ? 1 : 0, maximum);
}
int CSliderCtrl::GetRangeMin() const { return static_cast<int>(Send(TBM_GETRANGEMIN, 0, 0)); }
int CSliderCtrl::GetRangeMax() const { return static_cast<int>(Send(TBM_GETRANGEMAX, 0, 0)); }
void CSliderCtrl::SetPos(int position) { Send(TBM_SETPOS, 1, position); }
int CSliderCtrl::GetPos() const { return static_cast<int>(Send(TBM_GETPOS, 0, 0)); }
void CSliderCtrl::SetTicFreq(int frequency) { Send(TBM_SETTICFREQ, static_cast<uintptr_t>(frequency), 0); }
int CSliderCtrl::GetNumTics() const { return static_cast<int>(Send(TBM_GETNUMTICS, 0, 0)); }
int CSliderCtrl::SetPageSize(int size) { return static_cast<int>(Send(TBM_SETPAGESIZE, 0, size)); }
int CSliderCtrl::GetPageSize() const { return static_cast<int>(Send(TBM_GETPAGESIZE, 0, 0)); }
int CSliderCtrl::SetLineSize(int size) { return static_cast<int>(Send(TBM_SETLINESIZE, 0, size)); }

}  // namespace framework
