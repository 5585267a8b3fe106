#pragma once
// Top-level windows of the other processes of this user, found by their titles and sent
// messages, as a program that enumerates the desktop's windows does. Each process that has a
// top-level window listens on "windows/<pid>" in the runtime folder (instance_broadcast.h); a
// request goes there as a datagram and the listener answers from its own window table.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_types.h"

namespace platform {

// A window of another process: the process, its handle there and its title (at most
// kRemoteTitleLength characters of it).
struct OtherProcessWindow {
  pid_t process = 0;
  uint64_t handle = 0;
  std::string title;
};

inline constexpr size_t kRemoteTitleLength = 253;

// The top-level windows of every other listening process; each process gets boundMs to answer
// in all, and one that does not answer in time is left out.
std::vector<OtherProcessWindow> EnumOtherProcessWindows(int64_t boundMs = 1000);

// Posts the message to the window in its process without waiting for it to be handled. Only
// messages whose parameters are plain numbers cross: WM_CLOSE and the registered messages.
// False when the message cannot cross or the process does not listen.
bool PostMessageToOtherProcess(const OtherProcessWindow& window, UINT message, WPARAM wParam, LPARAM lParam);

// Sends the message to a window of another process (window names the process; handle is a
// window of that process, top-level or not, as that process reported it) and waits up to
// boundMs for its answer. The receiving process decides which messages it takes
// (SetRemoteMessageHandler); a message that returns text gives it in text. Nothing when the
// process did not answer in time, refused the message or has no such window.
struct RemoteMessageAnswer {
  LRESULT result = 0;
  std::string text;
};
inline constexpr size_t kRemoteTextLength = 1024;
std::optional<RemoteMessageAnswer> SendMessageToOtherProcess(const OtherProcessWindow& window, uint64_t handle, UINT message,
                                                              WPARAM wParam, LPARAM lParam, int64_t boundMs);

// How this process answers messages that other processes send to its windows: the handler
// sends a message it takes to the window (on the window's own thread) and sets result, and
// text for a message that returns text (at most kRemoteTextLength bytes cross). It returns false
// for a message it refuses. Without a handler every such message is refused.
using RemoteMessageHandler = bool (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result, std::string& text);
void SetRemoteMessageHandler(RemoteMessageHandler handler);

// For the listener: answers a window request that arrived on its socket from the sender's
// address. False when the datagram is no window request.
bool AnswerWindowRequest(int listenerSocket, const void* datagram, size_t size, const void* from, uint32_t fromSize);

}  // namespace platform
