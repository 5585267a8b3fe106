/*
 * Ties a dialog's radio buttons into exclusive Qt button groups once its controls are made.
 * TieRadioGroups walks the parent's children and RadioGroupFrom cuts each run. A RadioGroup takes
 * each run's buttons and filters their events. The group moves Tab's single stop to the checked
 * button whenever a button toggles or loses the focus, and it handles the arrow keys itself.
 */
#include "framework/radio_group.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>

#include "framework/control.h"
#include "framework/input_prefilter.h"
#include "platform/ascii_case.h"

namespace framework {

namespace {

bool HasTabStop(const QAbstractButton* button) {
  const CWnd* window = WindowOfWidget(button);
  // Counts only when the button is that window's own widget, so a button inside some other
  // window's widget counts as unmarked.
  return window && window->Widget() == button && (window->GetStyle() & WS_TABSTOP);
}

void SetTabFocus(QAbstractButton* button, bool tab) {
  const int policy = button->focusPolicy();
  // Only the Tab bit changes; click focus and the rest of the policy stay as they were.
  button->setFocusPolicy(static_cast<Qt::FocusPolicy>(tab ? (policy | Qt::TabFocus) : (policy & ~Qt::TabFocus)));
}

// +1 for a key that moves to the next button of a group, -1 for the previous, 0 for other keys.
int ArrowStep(const QKeyEvent& key) {
  // Keypad arrows still count; with Shift, Control or Alt held, the key passes on.
  if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return 0;
  switch (key.key()) {
    case Qt::Key_Down:
    case Qt::Key_Right: return 1;
    case Qt::Key_Up:
    case Qt::Key_Left: return -1;
    default: return 0;
  }
}

// One group's buttons: the toolkit keeps them exclusive; the group keeps Tab's one stop on the
// checked button and moves with the arrow keys.
class RadioGroup : public QButtonGroup {
 public:
  explicit RadioGroup(QObject* parent) : QButtonGroup(parent) {
    connect(this, &QButtonGroup::buttonToggled, this, [this] { PlaceTabStop(); });
  }

  void Take(QAbstractButton* button) {
    // A button tied again leaves its earlier group, whose filter is removed; that group is deleted
    // once it is empty.
    if (QButtonGroup* earlier = button->group()) {
      button->removeEventFilter(earlier);
      earlier->removeButton(button);
      if (earlier->buttons().isEmpty()) earlier->deleteLater();
    }
    addButton(button);
    button->installEventFilter(this);
  }

  void PlaceTabStop() {
    const QList<QAbstractButton*> members = buttons();
    const auto marked = std::find_if(members.begin(), members.end(), HasTabStop);
    QAbstractButton* stop = nullptr;
    // Example: A has WS_TABSTOP and C is checked, so the stop is C. With none checked, the stop is
    // A. With no button marked, no member takes Tab.
    if (marked != members.end()) stop = checkedButton() ? checkedButton() : *marked;
    for (QAbstractButton* member : members) SetTabFocus(member, member == stop);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The toolkit gives Tab's stop to a button that takes the focus; once the focus has gone
    // the stop is the checked button's again.
    if (event->type() == QEvent::FocusOut) PlaceTabStop();
    if (event->type() != QEvent::KeyPress) return false;
    const int step = ArrowStep(*static_cast<QKeyEvent*>(event));
    if (step == 0) return false;
    MoveFrom(static_cast<QAbstractButton*>(watched), step);
    // Returning true keeps the arrow key from reaching the button itself.
    return true;
  }

 private:
  void MoveFrom(QAbstractButton* from, int step) {
    const QList<QAbstractButton*> members = buttons();
    const qsizetype count = members.size(), at = members.indexOf(from);
    for (qsizetype i = 1; at >= 0 && i < count; ++i) {
      // The index wraps both ways: with three buttons, at 0 and step -1, (-1 % 3 + 3) % 3 is 2,
      // the last button. Because i stops before count, the starting button is never revisited;
      // with no usable button, nothing moves.
      QAbstractButton* next = members[((at + step * i) % count + count) % count];
      if (!next->isEnabled() || !next->isVisible()) continue;
      next->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      // click() checks the button and sends its signals as a mouse click does.
      next->click();
      return;
    }
  }
};

}  // namespace

bool IsRadioButton(const CWnd* window) {
  const auto* control = dynamic_cast<const CControl*>(window);
  if (!control || !platform::EqualsIgnoringAsciiCase(control->WindowClass(), "BUTTON")) return false;
  const uint32_t kind = control->GetStyle() & BS_TYPEMASK;
  return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

std::vector<CControl*> RadioGroupFrom(const CWnd& first) {
  std::vector<CControl*> group;
  if (!IsRadioButton(&first) || !first.GetParent()) return group;
  const std::vector<CWnd*>& siblings = first.GetParent()->Children();
  for (auto it = std::find(siblings.begin(), siblings.end(), &first); it != siblings.end() && IsRadioButton(*it); ++it) {
    // The first button's own WS_GROUP starts the run; any later one ends it.
    if (*it != &first && ((*it)->GetStyle() & WS_GROUP)) break;
    group.push_back(static_cast<CControl*>(*it));
  }
  return group;
}

void TieRadioGroups(CWnd& parent) {
  if (!parent.Widget()) return;
  const std::vector<CWnd*>& children = parent.Children();
  for (size_t i = 0; i < children.size();) {
    const std::vector<CControl*> members = RadioGroupFrom(*children[i]);
    if (members.empty()) {
      ++i;
      continue;
    }
    auto* group = new RadioGroup(parent.Widget());
    for (CControl* member : members)
      if (auto* button = qobject_cast<QAbstractButton*>(member->Widget())) group->Take(button);
    group->PlaceTabStop();
    // Skipping the whole run keeps each button in exactly one group.
    i += members.size();
  }
}

}  // namespace framework
