#pragma once
// The desktop asks a program to end with a signal: SIGTERM at a logout or a shutdown, SIGHUP when
// the terminal it was started from closes. Here such a request becomes a message posted to a
// window, as the end of a session reaches a Windows program as a message, so that the program
// ends as by its own Exit and keeps what the user set. A second request ends the process at
// once, as the signal would have.
#include "platform/window_types.h"

namespace platform {

// From now on each request posts message to window (a later call names another window). False
// when the requests cannot be heard; the signals then keep their own action.
bool PostEndRequestsTo(HWND window, UINT message);

}  // namespace platform
