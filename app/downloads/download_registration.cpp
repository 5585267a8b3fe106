#include "app/downloads/download_registration.h"

#include <atomic>
#include <memory>

#include "app/player_messages.h"
#include "organizer/organizer_catalogue.h"
#include "platform/window_messages.h"

namespace app {

namespace {

std::atomic<organizer::COrganizerCatalogue*> g_openCatalogue{nullptr};

}  // namespace

void SetOpenCatalogue(organizer::COrganizerCatalogue* catalogue) { g_openCatalogue.store(catalogue); }
organizer::COrganizerCatalogue* GetOpenCatalogue() { return g_openCatalogue.load(); }

bool RegisterDownloadedTrack(const std::string& path, platform::HWND mainWindow) {
  if (path.empty()) return false;
  std::unique_ptr<organizer::COrganizerCatalogue> ownCatalogue;
  organizer::COrganizerCatalogue* catalogue = GetOpenCatalogue();
  if (!catalogue) {
    ownCatalogue = std::make_unique<organizer::COrganizerCatalogue>();
    if (ownCatalogue->GetPoolFilePath().empty()) return false;
    ownCatalogue->LoadTrackPool();
    catalogue = ownCatalogue.get();
  }
  if (catalogue->FindPoolTrack(path)) return true;
  const bool queued = catalogue->IsTrackScanPending();
  const bool added = catalogue->AddTrackFile(path);
  if (!added && !queued) return false;
  if (mainWindow) platform::SendMessage(mainWindow, WM_ORGANIZER_ADD_TRACK, 1, reinterpret_cast<platform::LPARAM>(path.c_str()));
  return true;
}

}  // namespace app
