#include "foundation/home_page.h"

#include "platform/shell_open.h"

namespace foundation {

bool OpenHomePage() { return platform::ShellOpen(kHomePageAddress); }

}  // namespace foundation
