// TavoroPlayer: the player program. The application object brings the program up, runs its
// message loop and shuts it down.
#include <string>
#include <vector>

#include "app/player_app.h"
#include "framework/gui_toolkit.h"
#include "cdrecord/page/install_record_tracks_page.h"
#include "organizer/pages/organizer_pages.h"
#include "platform/ansi_text.h"
#include "app/program_texts/program_message_boxes.h"
#include "app/program_texts/program_texts.h"

int main(int argc, char** argv) {
  if (!app::InstallProgramTexts()) return 1;
  app::ShowUserMessagesInMessageBoxes();
  organizer::InstallOrganizerPages();
  cdrecord::InstallRecordTracksPage();
  // The command line's paths as the player holds its texts.
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(platform::PathFromFileSystem(argv[i]));
  // Made only when a window or a message box is needed; it outlives the application object.
  framework::CGuiToolkit toolkit(argc, argv);
  app::CTavoroMusicPlayerApp player(arguments);
  player.SetGuiStarter([&] { toolkit.Start(); });
  const int code = player.Run();
  // A later start that handed its file over ends successfully.
  return player.IsFirstInstance() ? code : 0;
}
