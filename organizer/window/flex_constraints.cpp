/*
 * Defines the shared constraint instances and the base OnRegister hooks, which do nothing; a
 * derived constraint can override OnRegister to learn a control's starting extent.
 */
#include "organizer/window/flex_constraints.h"

void CNSFlexHorizontalConstraint::OnRegister(framework::CWnd*, int) {}
void CNSFlexVerticalConstraint::OnRegister(framework::CWnd*, int) {}

const CNSFlexHorizontalConstraint NSFlexHorizontallyFixed(0.0f, 0.0f);
const CNSFlexHorizontalConstraint NSFlexShiftRight(1.0f, 1.0f);
const CNSFlexHorizontalConstraint NSFlexExpandRight(0.0f, 1.0f);
const CNSFlexVerticalConstraint NSFlexVerticallyFixed(0.0f, 0.0f);
const CNSFlexVerticalConstraint NSFlexShiftDown(1.0f, 1.0f);
const CNSFlexVerticalConstraint NSFlexExpandDown(0.0f, 1.0f);
