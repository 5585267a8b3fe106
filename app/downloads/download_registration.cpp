#include "app/downloads/download_registration.h"

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "app/player_messages.h"
#include "organizer/organizer_catalogue.h"
#include "platform/mutex.h"
#include "platform/thread_annotations.h"
#include "platform/window_messages.h"

namespace app {

namespace {

std::atomic<organizer::COrganizerCatalogue*> g_openCatalogue{nullptr};

// What was opened before there was a catalogue to take it: the path, and whether it is a track
// list. Opens come from the user-interface thread and the media objects' threads alike; the lock
// makes "no catalogue yet" and the note of the open one step against the setting of one.
struct OpenedBefore {
  platform::Mutex lock;
  std::vector<std::pair<std::string, bool>> opened GUARDED_BY(lock);
};

OpenedBefore& Before() {
  static OpenedBefore before;
  return before;
}

void TakeInOpened(organizer::COrganizerCatalogue& catalogue, const std::string& path, bool list) {
  if (list) {
    catalogue.AddTrackListFile(path, false);
  } else {
    catalogue.AddTrackFile(path);
  }
}

void AddOpened(const std::string& path, bool list) {
  OpenedBefore& before = Before();
  organizer::COrganizerCatalogue* catalogue;
  {
    platform::MutexLock hold(before.lock);
    catalogue = g_openCatalogue.load();
    if (!catalogue) {
      before.opened.emplace_back(path, list);
      return;
    }
  }
  TakeInOpened(*catalogue, path, list);
}

}  // namespace

void SetOpenCatalogue(organizer::COrganizerCatalogue* catalogue) {
  OpenedBefore& before = Before();
  std::vector<std::pair<std::string, bool>> opened;
  {
    platform::MutexLock hold(before.lock);
    g_openCatalogue.store(catalogue);
    if (catalogue) opened = std::exchange(before.opened, {});
  }
  for (const auto& [path, list] : opened) TakeInOpened(*catalogue, path, list);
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
