/*
 * Reads the program's web addresses from the string table, rewritten by
 * foundation::ProgramWebAddress, and opens the home page with the desktop.
 */
#include "app/program_web_address.h"

#include "app/desktop_open.h"
#include "foundation/web_address.h"
#include "framework/resource/resource_module.h"
#include "resources/resource.h"

namespace app {

std::string ProgramWebText(uint32_t stringId) {
  std::string address;
  // An absent string is returned as LoadString left it, without the rewrite.
  if (!framework::LoadString(stringId, address)) return address;
  return foundation::ProgramWebAddress(address);
}

bool OpenHomePage() { return OpenWithDesktop(ProgramWebText(IDS_HOME_PAGE_ADDRESS)); }

}  // namespace app
