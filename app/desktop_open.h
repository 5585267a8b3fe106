#pragma once
// Opening an address or a document with the desktop's program for it, as the player's links,
// pages and menu commands do. The desktop's own error box of the platform the player was made
// for is the player's here: when no program opens the target, the user is told so, naming it.
#include <string>

namespace app {

// platform::ShellOpen on target; when that fails, message IDS_SHELL_OPEN_FAILED names the
// target. False when it failed.
// An opener that fails only after the wait (it took longer to find no program) is told later:
// the main window gets WM_DESKTOP_OPEN_FAILED and calls TellLateDesktopOpenFailures.
bool OpenWithDesktop(const std::string& target);
// On the user-interface thread: tells each target whose opener failed after the wait.
void TellLateDesktopOpenFailures();

}  // namespace app
