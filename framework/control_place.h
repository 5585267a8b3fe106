#pragma once
// A control put in the place of another (SubclassDlgItem) keeps the place the old one had among
// its siblings: in the stacking order and in the order Tab visits them, which in a dialog made
// from a template is the template's order. A window made anew would otherwise come last in both.
#include <QPointer>
#include <QWidget>

namespace framework {

struct ControlPlace {
  // The old control, which the toolkit deletes a little later: till then it holds its place.
  QPointer<QWidget> old;
  QPointer<QWidget> parent;
  // The sibling stacked just above the old control; null when it was the topmost.
  QPointer<QWidget> above;
};

// Where old stands, noted before it is destroyed.
ControlPlace NoteControlPlace(QWidget* old);

// Puts fresh, a new child of the same parent, where the old control stood.
void TakeControlPlace(QWidget* fresh, const ControlPlace& place);

// Tab comes to widget (with its controls) right after before and what belongs to it.
void PlaceInTabOrderAfter(QWidget* before, QWidget* widget);

}  // namespace framework
