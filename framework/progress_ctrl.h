#pragma once
// The operations of a progress bar control (a dialog's "msctls_progress32").
namespace framework {

class CControl;

class CProgressCtrl {
 public:
  // control: a progress bar of a created dialog; null makes every operation do nothing.
  explicit CProgressCtrl(CControl* control) : m_control(control) {}

  void SetRange(int lower, int upper);
  // The position, held within the range. The previous position.
  int SetPos(int position);
  int GetPos() const;

 private:
  CControl* m_control;
};

}  // namespace framework
