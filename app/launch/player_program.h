#pragma once
// The player's program proper (program texts, pages, the GUI toolkit and the application object)
// lives in a module of its own beside the launcher, which loads it only for a first instance: a
// start that hands its file over ends before Qt and the player's libraries are loaded.
#include <string>
#include <vector>

#include "app/launch/instance_start.h"

namespace app {

// The module's file in the program's folder and the name of its entry.
inline constexpr const char* kPlayerProgramModule = "libtavoro_player_program.so";
inline constexpr const char* kPlayerProgramEntry = "TavoroPlayerProgramRun";

// What the launcher hands the program: the process's own command line, its words as the player
// holds its texts, and the single-instance step already taken.
struct PlayerProgramStart {
  int argc = 0;
  char** argv = nullptr;
  std::vector<std::string> arguments;
  InstanceStart instance;
};

// The module's entry: runs the player and gives the process's exit code.
using PlayerProgramEntry = int(PlayerProgramStart& start);

// Loads the module and runs its entry; a module that cannot be loaded is said on standard error
// and ends the start with 1. The module stays loaded until the process ends.
int RunPlayerProgram(PlayerProgramStart& start);

}  // namespace app
