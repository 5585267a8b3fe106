#pragma once
// The single-instance step of a start, taken before the player loads its windows, settings or
// faceplates: a start that finds a player running hands its command line over and ends, and so
// does "exitPlayer" with no player to close; only a first instance goes on to bring the player
// up, holding the run-once mutex. The launcher takes this step before it loads the player's
// program module, so a later start never pays for Qt or the player's libraries.
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/window_types.h"

namespace platform {
class NamedMutex;
}

namespace app {

// What went wrong in a start, for the user: a string's id, and the name its "%1" stands for.
struct StartFailure {
  unsigned stringId = 0;
  std::string name;
};

struct InstanceStart {
  InstanceStart();
  ~InstanceStart();
  InstanceStart(InstanceStart&&) noexcept;
  InstanceStart& operator=(InstanceStart&&) noexcept;

  // Nothing is left to do: no window to make and no failure to tell the user.
  bool EndsQuietly() const { return !first && failures.empty(); }

  CPlayerCommandLineInfo commandLine;
  // The hand-over message's registered number; 0 when it could not be registered.
  platform::UINT message = 0;
  // This start is the player: it brings up the window and opens its own file.
  bool first = false;
  // The run-once mutex of a first instance, held until the player ends; null when no lock could
  // be made (the player then runs without it).
  std::unique_ptr<platform::NamedMutex> mutex;
  // What went wrong, in order, for the user to be told before the start ends.
  std::vector<StartFailure> failures;
};

// Parses the command line, whose words are as the system gave them, has the browser show a
// "-LaunchURL" address, and settles whether this start is the player or hands its file to the
// running one. A file whose name the code page cannot hold is neither opened nor handed over:
// the start tells the user so.
InstanceStart StartInstance(const std::vector<std::string>& systemWords);

}  // namespace app
