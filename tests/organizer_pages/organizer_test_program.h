#pragma once
// What the organizer's test programs on a real display share: the player's resources and profile
// key, a main window for the organizer to belong to, the organizer's pages installed, and a pump
// of the window messages until something has happened.
#include <functional>
#include <memory>
#include <string>

#include "framework/win_app.h"
#include "framework/wnd.h"
#include "framework_screen/virtual_display.h"
#include "organizer/pages/organizer_pages.h"
#include "organizer/pages/track_pool_page.h"
#include "organizer/window/organizer_sheet.h"
#include "platform/qt_message_pump.h"
#include "resources/player_resources.h"
#include "support/app_resource_module_scope.h"

namespace organizertest {

// Made after the QApplication. Started() is false when the main window could not be made.
class OrganizerTestProgram {
 public:
  OrganizerTestProgram() {
    m_app.SetRegistryKey("Tavoro Audio");
    m_started = m_player.Create("Tavoro Player", 0, framework::CRect{10, 10, 200, 100}, nullptr, 0);
    m_app.m_pMainWnd = &m_player;
    organizer::InstallOrganizerPages();
  }
  bool Started() const { return m_started; }
  framework::CWnd& Player() { return m_player; }

  // An organizer over the catalogue in the SongList folder songLists, its pool and lists loaded;
  // no window yet.
  std::unique_ptr<COrganizerSheet> LoadOrganizer(const std::string& songLists) {
    auto sheet = std::make_unique<COrganizerSheet>(nullptr, kOrganizerCaption, &m_player, 0, songLists);
    sheet->LoadTrackPool();
    sheet->LoadTrackLists();
    return sheet;
  }

  // An organizer over the catalogue in folder with track in its pool and the track list "Mix"
  // (empty; mix gets it); null when the track or the list could not be added.
  std::unique_ptr<COrganizerSheet> OpenOrganizer(const std::string& folder, const std::string& track, organizer::TrackListPtr& mix) {
    auto sheet = LoadOrganizer(folder + "SongList/");
    if (!sheet->AddTrackFile(track) || sheet->LoadTrackListFile("Mix", &mix) != 1) return nullptr;
    return sheet;
  }

 private:
  testsupport::AppResourceModuleScope m_resources{testsupport::CompiledModule(resources::TavoroPlayer())};
  framework::CWinApp m_app{"Tavoro MusicPlayer"};
  framework::CWnd m_player;
  bool m_started = false;
};

// Dispatches the window messages until done, for at most about 20 seconds; false when done
// never came.
inline bool PumpUntilTrue(const std::function<bool()>& done) {
  for (int round = 0; round < 20000; ++round) {
    platform::WaitAndPumpMessages(1);
    if (done()) return true;
  }
  return false;
}

// Shows the organizer's Track Pool page and dispatches the window messages until the page's load
// has ended and the page is on the screen; null when the page could not be shown.
inline organizer::CTrackPoolPage* ShowLoadedTrackPool(COrganizerSheet& sheet, framework::CWnd& player) {
  if (!sheet.ShowPage(kTrackPoolPage, &player)) return nullptr;
  auto* page = dynamic_cast<organizer::CTrackPoolPage*>(sheet.GetPage(kTrackPoolPage));
  if (!page) return nullptr;
  while (page->IsLoading() || !screentest::PaintedOnScreen(*page)) {
    platform::WaitMessage(20);
    platform::PumpWaitingMessages();
  }
  return page;
}

}  // namespace organizertest
