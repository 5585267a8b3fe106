#pragma once
// The operations of a progress bar control (a dialog's "msctls_progress32"), each one of its
// PBM_ messages, so a worker thread may move the bar: the call waits for the bar's thread to
// carry it out (control.h).
#include "framework/control_messages.h"

namespace framework {

class CWnd;

class CProgressCtrl {
 public:
  // control: a progress bar of a created dialog; null makes every operation do nothing.
  explicit CProgressCtrl(CWnd* control) : m_control(control) {}

  void SetRange(int lower, int upper);
  // The position, held within the range. The previous position.
  int SetPos(int position);
  int GetPos() const;
  void GetRange(int& lower, int& upper) const;

 private:
  CWnd* m_control;
};

}  // namespace framework
