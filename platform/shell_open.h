#pragma once
// Opening an address or a document in the program the desktop chooses for it (xdg-open), as the
// player opens web pages. The call does not wait for that program.
#include <string>

namespace platform {

// False when the opener could not be started.
bool ShellOpen(const std::string& target);

}  // namespace platform
