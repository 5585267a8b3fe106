#pragma once
// Where a dialog or message box opens: transient for the window it belongs to, centred over it
// (over the screen without one), kept on the screen, never on the spot of another dialog of the
// program, and above every window of the program.
#include <vector>

#include "framework/gdi_types.h"

class QWidget;

namespace framework {

class CWnd;

// The rectangle of size centred over owner (over screen when owner is null), moved down and to
// the right (up and to the left near the screen's edge) by kDialogCascadeStep until its corner is
// no other dialog's corner, and kept inside screen.
CRect DialogRectOverOwner(CSize size, const CRect* owner, const CRect& screen, const std::vector<CPoint>& otherCorners);

// How far a dialog moves off another's corner: about a caption's height.
inline constexpr int kDialogCascadeStep = 24;

// The top-level window a new dialog belongs to: the modal dialog that runs (input reaches nothing
// else), else parent's top-level window, else the active window, else the window the last closed
// dialog gave the keyboard back to, else the program's main window; null when none is shown.
QWidget* DialogOwnerWidget(CWnd* parent);

// Makes dialog (a top-level widget) transient for owner and above it as owner is above other
// programs; when the dialog closes holding the keyboard, owner gets it back.
void AttachDialogToOwner(QWidget* dialog, QWidget* owner);

// Attaches dialog to owner and moves it to DialogRectOverOwner for its present size.
void PlaceDialogOverOwner(QWidget* dialog, QWidget* owner);

// Raises top, then the dialogs shown for it above it, then the modal dialog that runs above all:
// a window raised by the program never covers its own dialogs.
void RaiseWithItsDialogs(QWidget* top);

}  // namespace framework
