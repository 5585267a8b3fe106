#pragma once
// Broadcast messages between the processes of this user: each process with a top-level window
// listens on a datagram socket "windows/<pid>" in the runtime folder (NamedMutex::RuntimeFolder)
// and posts what arrives to its top-level windows. Only registered message numbers cross, as
// other messages' parameters may be pointers that mean nothing in another process.
#include "platform/window_types.h"

namespace platform {

// Starts this process's listener once; later calls do nothing. False when it cannot listen.
bool StartBroadcastListener();
// Sends the message to every other listening process; sockets of processes that ended are
// removed. True when the runtime folder could be read (no other process is no failure).
bool BroadcastToOtherProcesses(UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform
