#pragma once
// The keys every dialog and property sheet answers wherever its focus is, as the design's
// platform does for dialogs (IsDialogMessage): Enter presses the focused push button, else the
// default button (OK without one); Escape cancels; Ctrl+Tab and Ctrl+Shift+Tab (Ctrl+Page Down
// and Page Up) turn a sheet's pages. The top window's PreTranslateKey sees these keys first. A
// modeless dialog answers only through buttons the user can see and press; a modeless sheet,
// which shows none, ends with Escape too.
class QWidget;

namespace framework {

// Watches the program's keys for its dialogs; once, on the user-interface thread.
void RouteDialogKeys();

// A widget that takes every key itself (an edit in place of a label, a multi-line edit that wants
// Enter): the dialog leaves Enter and Escape to it.
void KeepDialogKeysFor(QWidget* widget);

}  // namespace framework
