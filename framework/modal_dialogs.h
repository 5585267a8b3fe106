#pragma once
// The modal dialogs and message boxes the user has before them now, as a program that is told
// to end sees them: each is ended as its Cancel would end it. User-interface thread only.

namespace framework {

// Ends every modal dialog, property sheet and message box shown now as Cancel, the innermost
// first; how many were ended. Their modal loops return once control goes back to them, so a
// caller that must wait for those loops (a closing frame) acts again later, not at once.
int CancelModalDialogs();

// Whether a modal dialog, property sheet or message box is shown now.
bool ModalDialogShown();

}  // namespace framework
