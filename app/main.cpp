// TavoroPlayer: the launcher of the player. A start that finds a player running hands its
// command line over and ends at once; only a first instance loads the player's program module
// (Qt, the faceplates, the settings) and runs it.
#include <string>
#include <vector>

#include "app/launch/instance_start.h"
#include "app/launch/player_program.h"
#include "platform/ansi_text.h"
#include "platform/font_configuration_preload.h"
#include "platform/window_system_paints.h"

int main(int argc, char** argv) {
  platform::SendWindowPixelsThroughConnection();
  app::PlayerProgramStart start{argc, argv, {}, {}};
  const std::vector<std::string> systemWords(argv + 1, argv + argc);
  // The command line's words as the player holds its texts.
  for (const std::string& word : systemWords) start.arguments.push_back(platform::PathFromFileSystem(word));
  start.instance = app::StartInstance(systemWords);
  if (start.instance.EndsQuietly()) return 0;
  // The font configuration is read while the program module and the toolkit load.
  platform::FontConfigurationPreload fonts;
  return app::RunPlayerProgram(start);
}
