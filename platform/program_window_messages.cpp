// The table a program offers to the libraries it loads; linked in by tavoro_offer_window_messages.
#include "platform/program_window_messages.h"

#include "platform/window_messages.h"

extern "C" __attribute__((visibility("default"))) const platform::WindowMessageFunctions*
TavoroProgramWindowMessages() {
  static const platform::WindowMessageFunctions functions{&platform::SendMessage, &platform::PeekMessage,
                                                          &platform::DispatchMessage, &platform::PostQuitMessage};
  return &functions;
}
