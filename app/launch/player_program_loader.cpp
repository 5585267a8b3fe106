// The launcher's side of the program module: found in the launcher's own folder only.
#include <cstdio>
#include <memory>

#include "app/launch/player_program.h"
#include "platform/file_system.h"
#include "platform/shared_library.h"

namespace app {

namespace {

// The module is never unloaded: its threads and its exit handlers run its code until the process
// ends. Held here rather than leaked, so that a leak checker sees it in use.
platform::SharedLibrary* g_playerProgram = nullptr;

}  // namespace

int RunPlayerProgram(PlayerProgramStart& start) {
  std::string error;
  // Bound at first call, as the one program was: binding all of Qt's entries up front would add
  // to every first start.
  const std::string path = platform::GetProgramFolder() + kPlayerProgramModule;
  std::unique_ptr<platform::SharedLibrary> module = platform::SharedLibrary::Load(path, &error, platform::SharedLibrary::Binding::kAtFirstCall);
  PlayerProgramEntry* entry = module ? module->Function<PlayerProgramEntry>(kPlayerProgramEntry) : nullptr;
  if (!entry) {
    std::fprintf(stderr, "TavoroPlayer: the program module %s cannot be used: %s\n", path.c_str(),
                 module ? "it has no entry" : error.c_str());
    return 1;
  }
  g_playerProgram = module.release();
  return entry(start);
}

}  // namespace app
