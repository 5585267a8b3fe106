#pragma once
// A window's placement kept as text in the application's profile (section "Settings", value
// named by the caller): "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d" with the placement flags, the show
// command, the minimised position, the maximised position and the normal rectangle.
#include <string>

namespace framework {

class CWnd;

inline constexpr const char* kPlacementSection = "Settings";
inline constexpr unsigned WPF_RESTORETOMAXIMIZED = 2;

// The placement text of a window (exposed for the tests and for callers that keep it elsewhere).
std::string FormatWindowPlacement(const CWnd& window);

// Stores the window's placement; 0 when it cannot be read (no window, no application).
int SaveWindowPlacement(CWnd* window, const std::string& valueName);
// 1 when a stored text with all ten numbers was applied (its normal rectangle moved onto the
// screen when it lies off every screen), else 0 (the window is left as it is).
int RestoreWindowPlacement(CWnd* window, const std::string& valueName);

}  // namespace framework
