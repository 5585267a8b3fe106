#pragma once
// The messages that other processes may send to this process's windows (winsend, tests): only
// those whose parameters are plain numbers, those that return text, for which the window is
// handed a buffer of this process, and the mouse's buttons and moves, which arrive as mouse input
// at the window's point (WM_MOUSEINPUT). Installed when the first window is made.
#include <string>

#include "platform/window_types.h"

namespace framework {

// The bound of one such message's wait for its window's thread.
inline constexpr int64_t kRemoteMessageBoundMs = 5000;

void InstallRemoteMessages();
// Sends a message that may cross to window; false for one that may not, or no answer in time.
bool AnswerRemoteMessage(platform::HWND window, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam,
                         platform::LRESULT& result, std::string& text);

}  // namespace framework
