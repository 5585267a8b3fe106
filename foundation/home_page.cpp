/*
 * Hands the home page address, as ProgramWebAddress forms it, to the shell to open, and returns
 * the shell's result.
 */
#include "foundation/home_page.h"

#include "foundation/web_address.h"
#include "platform/shell_open.h"

namespace foundation {

bool OpenHomePage() { return platform::ShellOpen(ProgramWebAddress(kHomePageAddress)); }

}  // namespace foundation
