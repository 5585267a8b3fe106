// The entry of the player's program module (libtavoro_player_program.so): everything a first
// instance needs beyond the launcher. The application object brings the program up, runs its
// message loop and shuts it down.
#include <type_traits>
#include <utility>

#include "app/launch/player_program.h"
#include "app/player_app.h"
#include "app/program_texts/program_message_boxes.h"
#include "app/program_texts/program_texts.h"
#include "cdrecord/page/install_record_tracks_page.h"
#include "framework/gui_toolkit.h"
#include "organizer/pages/organizer_pages.h"

extern "C" int TavoroPlayerProgramRun(app::PlayerProgramStart& start) {
  if (!app::InstallProgramTexts()) return 1;
  app::ShowUserMessagesInMessageBoxes();
  organizer::InstallOrganizerPages();
  cdrecord::InstallRecordTracksPage();
  // Made only when a window or a message box is needed; it outlives the application object.
  framework::CGuiToolkit toolkit(start.argc, start.argv);
  app::CTavoroMusicPlayerApp player(start.arguments);
  player.SetInstanceStart(std::move(start.instance));
  player.SetGuiStarter([&] { toolkit.Start(); });
  const int code = player.Run();
  // A later start that handed its file over (and told the user what failed) ends successfully.
  return player.IsFirstInstance() ? code : 0;
}
static_assert(std::is_same_v<decltype(TavoroPlayerProgramRun), app::PlayerProgramEntry>);
