#include "app/downloads/download_registration.h"

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "app/player_messages.h"
#include "organizer/organizer_catalogue.h"
#include "platform/window_messages.h"

namespace app {

namespace {

std::atomic<organizer::COrganizerCatalogue*> g_openCatalogue{nullptr};

// Opened before there was a catalogue to take them: the path, and whether it is a track list.
std::vector<std::pair<std::string, bool>> g_openedBefore;

void TakeInOpened(organizer::COrganizerCatalogue& catalogue, const std::string& path, bool list) {
  if (list) {
    catalogue.AddTrackListFile(path, false);
  } else {
    catalogue.AddTrackFile(path);
  }
}

void AddOpened(const std::string& path, bool list) {
  if (organizer::COrganizerCatalogue* catalogue = GetOpenCatalogue()) {
    TakeInOpened(*catalogue, path, list);
    return;
  }
  g_openedBefore.emplace_back(path, list);
}

}  // namespace

void SetOpenCatalogue(organizer::COrganizerCatalogue* catalogue) {
  g_openCatalogue.store(catalogue);
  if (!catalogue) return;
  for (const auto& [path, list] : std::exchange(g_openedBefore, {})) TakeInOpened(*catalogue, path, list);
}

organizer::COrganizerCatalogue* GetOpenCatalogue() { return g_openCatalogue.load(); }

void AddOpenedTrack(const std::string& path) { AddOpened(path, false); }
void AddOpenedTrackList(const std::string& path) { AddOpened(path, true); }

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
