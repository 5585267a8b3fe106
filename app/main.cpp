// TavoroPlayer: the player program. The application object brings the program up, runs its
// message loop and shuts it down.
#include <QApplication>

#include <optional>
#include <string>
#include <vector>

#include "app/player_app.h"
#include "platform/ansi_text.h"
#include "tools/common/program_message_boxes.h"
#include "tools/common/program_texts.h"

int main(int argc, char** argv) {
  if (!tools::InstallProgramTexts()) return 1;
  tools::ShowUserMessagesInMessageBoxes();
  // The command line's paths as the player holds its texts.
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(platform::PathFromFileSystem(argv[i]));
  // Made only when a window or a message box is needed; it outlives the application object.
  std::optional<QApplication> qt;
  app::CTavoroMusicPlayerApp player(arguments);
  player.SetGuiStarter([&] { qt.emplace(argc, argv); });
  const int code = player.Run();
  // A later start that handed its file over ends successfully.
  return player.IsFirstInstance() ? code : 0;
}
