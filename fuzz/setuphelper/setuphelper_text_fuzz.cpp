// Any bytes as a mimeapps.list, a command line and a program path. Giving types to the player
// must make it their default, keep working on its own result without a change, and never lose a
// line of another group; the program of a command is always part of it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "setuphelper/desktop_registration.h"
#include "setuphelper/mimeapps_list.h"
#include "setuphelper/player_command.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> types{"audio/x-tavoro", "audio/mpeg"};
  const std::string ours = setuphelper::kDesktopId;

  const std::string merged = setuphelper::GiveTypesTo(text, types, ours);
  for (const std::string& type : types) {
    if (setuphelper::DefaultApplication(merged, type) != ours) std::abort();
  }
  if (setuphelper::GiveTypesTo(merged, types, ours) != merged) std::abort();
  // Everything before the first group of defaults stays as it was.
  if (merged.rfind(text.substr(0, text.find("[Default Applications]")), 0) != 0) std::abort();

  const std::string program = setuphelper::CommandProgram(text);
  if (program.size() > text.size() || text.find(program) == std::string::npos) std::abort();
  (void)setuphelper::IsPlayerCommand(text);

  std::string exec;
  if (setuphelper::DesktopExecValue(text, exec) && exec.size() < text.size() + 5) std::abort();
  return 0;
}
