#pragma once
// The window messages of the program a module runs in. A shared library that links platform/
// statically (Dravik does) has its own copy of the window table and the thread queues, to which
// the program's windows are strangers; it reaches the program's windows through the functions
// the program offers here instead. A program offers them when it is linked with
// tavoro_offer_window_messages (cmake/Tavoro.cmake).
#include "platform/window_types.h"

namespace platform {

struct WindowMessageFunctions {
  LRESULT (*sendMessage)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  bool (*peekMessage)(MSG& message, HWND filter, bool remove);
  LRESULT (*dispatchMessage)(const MSG& message);
  void (*postQuitMessage)(int exitCode);
};

// The program's functions; null when the program offers none (it then has no windows).
const WindowMessageFunctions* ProgramWindowMessages();

}  // namespace platform

// Defined in the program (program_window_messages.cpp) and found by name at run time.
extern "C" const platform::WindowMessageFunctions* TavoroProgramWindowMessages();
