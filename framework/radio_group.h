#pragma once
// The radio buttons of a dialog in groups, as the design's dialog manager keeps them: a group is
// a run of radio buttons made one after the other, each run cut where a button has WS_GROUP. The
// buttons of a group exclude each other (and those of another group on the same page do not).
// Tab stops once in a group that has WS_TABSTOP on any of its buttons, wherever the style sits:
// on the group's checked button, else on the first button with the style. The arrow keys move to
// the next (Down, Right) or previous (Up, Left) button of the group that can be used, round from
// the last to the first, and check it as a click does.
#include <vector>

namespace framework {

class CControl;
class CWnd;

bool IsRadioButton(const CWnd* window);

// The radio buttons of the group that starts at first, in the order made: first and the radio
// buttons after it up to the next control that has WS_GROUP or is no radio button. Empty when
// first is no radio button or has no parent.
std::vector<CControl*> RadioGroupFrom(const CWnd& first);

// Gathers the radio buttons among parent's children into their groups, once a dialog's controls
// are made from its template.
void TieRadioGroups(CWnd& parent);

}  // namespace framework
