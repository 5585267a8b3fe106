#pragma once
// Keeps the mouse capture from outliving what it was taken for: Escape pressed while a window
// holds the capture releases it, and so does a modal window that opens (or the program losing
// the activation), so that nothing stays captured behind or after a modal dialog. The holder
// hears of it by WM_CAPTURECHANGED, which ends a drag as the button's release does.
namespace framework {

// Starts watching (once per program); called when a window takes the capture.
void WatchCapture();

}  // namespace framework
