#pragma once
// The operations of a trackbar control (a dialog's "msctls_trackbar32"), each one of its TBM_
// messages: the range, the position held within it, tick marks every so many units, and the
// page size that Page Up and Page Down (and clicks beside the thumb) move by. Callable from any
// thread (control.h).
#include "framework/control_messages.h"

namespace framework {

class CWnd;

class CSliderCtrl {
 public:
  CSliderCtrl() = default;
  explicit CSliderCtrl(CWnd* control) : m_control(control) {}
  void Attach(CWnd* control) { m_control = control; }

  void SetRange(int minimum, int maximum, bool redraw = false);
  int GetRangeMin() const;
  int GetRangeMax() const;
  void SetPos(int position);
  int GetPos() const;
  void SetTicFreq(int frequency);
  // Tick marks drawn, both ends included.
  int GetNumTics() const;
  int SetPageSize(int size);
  int GetPageSize() const;
  int SetLineSize(int size);

 private:
  intptr_t Send(UINT message, uintptr_t wParam, intptr_t lParam) const;
  CWnd* m_control = nullptr;
};

}  // namespace framework
