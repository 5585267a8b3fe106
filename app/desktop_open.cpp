#include "app/desktop_open.h"

#include "framework/message_box.h"
#include "platform/shell_open.h"
#include "resources/resource.h"

namespace app {

bool OpenWithDesktop(const std::string& target) {
  if (platform::ShellOpen(target)) return true;
  framework::MessageBoxFormatted(IDS_SHELL_OPEN_FAILED, framework::MB_OK | framework::MB_ICONEXCLAMATION, target);
  return false;
}

}  // namespace app
