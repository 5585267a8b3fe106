#include "framework/progress_ctrl.h"

#include <QProgressBar>

#include "framework/control.h"

namespace framework {

namespace {

QProgressBar* BarOf(CControl* control) { return control ? qobject_cast<QProgressBar*>(control->Widget()) : nullptr; }

}  // namespace

void CProgressCtrl::SetRange(int lower, int upper) {
  if (QProgressBar* bar = BarOf(m_control)) bar->setRange(lower, upper);
}

int CProgressCtrl::SetPos(int position) {
  QProgressBar* bar = BarOf(m_control);
  if (!bar) return 0;
  const int previous = bar->value() < bar->minimum() ? bar->minimum() : bar->value();
  bar->setValue(position < bar->minimum() ? bar->minimum() : position > bar->maximum() ? bar->maximum() : position);
  return previous;
}

int CProgressCtrl::GetPos() const {
  QProgressBar* bar = BarOf(m_control);
  if (!bar) return 0;
  return bar->value() < bar->minimum() ? bar->minimum() : bar->value();
}

}  // namespace framework
