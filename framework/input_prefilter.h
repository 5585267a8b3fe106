#pragma once
// Offers every key press and mouse-button press that reaches one of the program's windows to
// the application (CWinApp::PreTranslateMessage) before any window sees it, as the message loop
// of the design does; a press the application takes goes no further.
class QWidget;

namespace framework {

class CWnd;

// Starts routing (once per program); called when a window is created.
void RouteInputThroughApp();
// The window a widget shows, or the nearest such window above it in the same top-level window;
// null for none (a widget of a toolkit dialog, even one parented to a window of ours).
CWnd* WindowOfWidget(const QWidget* widget);

// Presses the application sees that the platform's message numbers do not name yet.
inline constexpr unsigned WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr unsigned WM_NCRBUTTONDOWN = 0x00A4;
inline constexpr unsigned WM_NCMBUTTONDOWN = 0x00A7;
inline constexpr unsigned WM_SYSKEYDOWN = 0x0104;
inline constexpr unsigned WM_MBUTTONDOWN = 0x0207;

}  // namespace framework
