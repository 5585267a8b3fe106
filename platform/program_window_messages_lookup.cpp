// Finds the program's window messages; kept apart from the table so that a library that looks
// them up does not link the window code itself.
#include <dlfcn.h>

#include "platform/program_window_messages.h"

namespace platform {

const WindowMessageFunctions* ProgramWindowMessages() {
  using Offer = const WindowMessageFunctions*();
  // Searched in the program and the libraries loaded globally; a library's own copy of the
  // offer is local to it and never found.
  static Offer* const offer = reinterpret_cast<Offer*>(dlsym(RTLD_DEFAULT, "TavoroProgramWindowMessages"));
  return offer ? offer() : nullptr;
}

}  // namespace platform
