/*
 * Makes the Qt widget behind a progress bar control and answers the PBM_ messages sent to it.
 * CProgressCtrl turns each of its calls into one such message, so every read or change of the bar
 * goes through AnswerProgressMessage. Positions are held within the range when set, and a value
 * below the minimum reads as the minimum.
 */
#include "framework/progress_ctrl.h"

#include <QProgressBar>

#include "framework/control.h"
#include "framework/control_kinds.h"

namespace framework {

namespace {

// Clamps into [minimum, max(minimum, maximum)], so an inverted range holds every position at the
// minimum; with range 0..100, a position of 150 becomes 100.
int Held(const QProgressBar* bar, int position) { return std::clamp(position, bar->minimum(), std::max(bar->minimum(), bar->maximum())); }
// A value below the minimum, such as the one a reset QProgressBar reports, reads as the minimum.
int Current(const QProgressBar* bar) { return bar->value() < bar->minimum() ? bar->minimum() : bar->value(); }

}  // namespace

QWidget* CreateProgressWidget(QWidget* parent) {
  auto* bar = new QProgressBar(parent);
  bar->setRange(0, 100);  // the control's default range
  bar->setValue(0);
  // The control draws no percentage: shaping that text again at every step cost more than the
  // rest of a progress dialog's tick.
  bar->setTextVisible(false);
  return bar;
}

// True, with result set, when message is a progress bar message; false for any other, leaving
// result untouched.
bool AnswerProgressMessage(QProgressBar* bar, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case PBM_SETRANGE:  // lParam: the lower end in the low word, the upper in the high word
      result = MAKELPARAM(bar->minimum(), bar->maximum());
      // The two 16-bit halves are read unsigned, so this form reaches 0..65535; lParam 0x00C80000
      // gives the range 0..200.
      bar->setRange(static_cast<uint16_t>(lParam & 0xFFFF), static_cast<uint16_t>((lParam >> 16) & 0xFFFF));
      return true;
    case PBM_SETRANGE32:
      result = MAKELPARAM(bar->minimum(), bar->maximum());
      bar->setRange(static_cast<int>(wParam), static_cast<int>(lParam));
      return true;
    case PBM_SETPOS:
      // The previous position is returned and the new one held within the range.
      result = Current(bar);
      bar->setValue(Held(bar, static_cast<int>(wParam)));
      return true;
    case PBM_DELTAPOS:
      result = Current(bar);
      // Adds wParam to the current position: at 90 of 0..100, a step of 20 lands on 100 and
      // returns 90.
      bar->setValue(Held(bar, Current(bar) + static_cast<int>(wParam)));
      return true;
    case PBM_GETPOS: result = Current(bar); return true;
    // A nonzero wParam asks for the lower end and zero for the upper; GetRange depends on this.
    case PBM_GETRANGE: result = wParam ? bar->minimum() : bar->maximum(); return true;
    default: return false;
  }
}

void CProgressCtrl::SetRange(int lower, int upper) {
  if (m_control) m_control->SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper);
}

int CProgressCtrl::SetPos(int position) {
  return m_control ? static_cast<int>(m_control->SendMessage(PBM_SETPOS, static_cast<WPARAM>(position), 0)) : 0;
}

void CProgressCtrl::GetRange(int& lower, int& upper) const {
  // Two messages, wParam 1 for the lower end and 0 for the upper; without a control both are 0.
  lower = m_control ? static_cast<int>(m_control->SendMessage(PBM_GETRANGE, 1, 0)) : 0;
  upper = m_control ? static_cast<int>(m_control->SendMessage(PBM_GETRANGE, 0, 0)) : 0;
}

int CProgressCtrl::GetPos() const { return m_control ? static_cast<int>(m_control->SendMessage(PBM_GETPOS)) : 0; }

}  // namespace framework
