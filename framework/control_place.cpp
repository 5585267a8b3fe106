#include "framework/control_place.h"

namespace framework {

namespace {

// The sibling widgets of a parent, bottom of the stack first (a dialog's creation order).
QWidgetList SiblingsOf(QWidget* parent) {
  QWidgetList siblings;
  for (QObject* child : parent->children())
    if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow()) siblings.push_back(static_cast<QWidget*>(child));
  return siblings;
}

// Widget and the descendants of it that follow it in the focus chain: its part of the chain.
QWidgetList ChainPart(QWidget* widget) {
  QWidgetList part{widget};
  for (QWidget* next = widget->nextInFocusChain(); next && next != widget && widget->isAncestorOf(next); next = next->nextInFocusChain())
    part.push_back(next);
  return part;
}

// Puts second right after first in the focus chain. The toolkit leaves the chain alone when
// either takes no focus at all, so both are let take the click focus for the while.
void ChainAfter(QWidget* first, QWidget* second) {
  const Qt::FocusPolicy firstPolicy = first->focusPolicy(), secondPolicy = second->focusPolicy();
  if (firstPolicy == Qt::NoFocus) first->setFocusPolicy(Qt::ClickFocus);
  if (secondPolicy == Qt::NoFocus) second->setFocusPolicy(Qt::ClickFocus);
  QWidget::setTabOrder(first, second);
  if (firstPolicy == Qt::NoFocus) first->setFocusPolicy(firstPolicy);
  if (secondPolicy == Qt::NoFocus) second->setFocusPolicy(secondPolicy);
}

}  // namespace

ControlPlace NoteControlPlace(QWidget* old) {
  ControlPlace place;
  if (!old || !old->parentWidget()) return place;
  place.old = old;
  place.parent = old->parentWidget();
  const QWidgetList siblings = SiblingsOf(old->parentWidget());
  const qsizetype at = siblings.indexOf(old);
  if (at >= 0 && at + 1 < siblings.size()) place.above = siblings[at + 1];
  return place;
}

void TakeControlPlace(QWidget* fresh, const ControlPlace& place) {
  if (!fresh || !place.parent || fresh->parentWidget() != place.parent) return;
  if (place.above && place.above->parentWidget() == place.parent) fresh->stackUnder(place.above);
  if (fresh->focusPolicy() == Qt::NoFocus) return;
  // Tab visits the siblings in their stacking order, as the design's dialogs do: fresh follows
  // the old control while it is there, else the nearest sibling below it that takes the focus, or
  // the parent when there is none.
  if (place.old && place.old->parentWidget() == place.parent) return PlaceInTabOrderAfter(place.old, fresh);
  const QWidgetList siblings = SiblingsOf(place.parent);
  for (qsizetype i = siblings.indexOf(fresh) - 1; i >= 0; --i)
    if (siblings[i]->focusPolicy() != Qt::NoFocus) return PlaceInTabOrderAfter(siblings[i], fresh);
  PlaceInTabOrderAfter(place.parent, fresh);
}

void PlaceInTabOrderAfter(QWidget* before, QWidget* widget) {
  if (!before || !widget || before->window() != widget->window()) return;
  // A parent is followed by its own children: widget goes right after it, not after them.
  QWidget* after = before->isAncestorOf(widget) ? before : ChainPart(before).back();
  for (QWidget* part : ChainPart(widget)) {
    ChainAfter(after, part);
    after = part;
  }
}

}  // namespace framework
