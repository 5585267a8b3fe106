// Any bytes as a mimeapps.list, a command line, a program path, a desktop entry, a window title
// and a program file. Giving types to the player must make it their default, keep working on its
// own result without a change, and never lose a line of another group; the program of a command
// and the browser's name are always part of it; an older player's edition is one of the three.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/program_version.h"
#include "setuphelper/browser_probe.h"
#include "setuphelper/desktop_entry.h"
#include "setuphelper/desktop_registration.h"
#include "setuphelper/mimeapps_list.h"
#include "setuphelper/player_command.h"
#include "setuphelper/player_probe.h"
#include "setuphelper/previous_install.h"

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
  // The program stands whole in its Exec value (quoted only when it must be), then " %f".
  if (setuphelper::DesktopExecValue(text, exec) && exec.size() < text.size() + 3) std::abort();

  if (const auto name = setuphelper::BrowserNameFromCommand(text)) {
    if (text.find(*name) == std::string::npos) std::abort();
    (void)setuphelper::DdeServiceName(*name);
  }
  if (const auto program = setuphelper::ExecProgram(text)) {
    if (program->size() > text.size()) std::abort();
  }
  if (const auto exec = setuphelper::EntryExec(text)) {
    if (text.find(*exec) == std::string::npos) std::abort();
  }
  if (const auto edition = setuphelper::EditionOf(text)) {
    bool known = false;
    for (const char* name : setuphelper::kEditionNames) known = known || *edition == name;
    if (!known) std::abort();
  }
  (void)setuphelper::IsPlayerWindowTitle(text);
  (void)platform::FindProductVersion(data, size);
  return 0;
}
