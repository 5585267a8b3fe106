// COrganizerSheet: the drive scans for tracks and track lists, the first-run decisions and the
// search for a missing track.
#include "organizer/window/organizer_sheet.h"

int COrganizerSheet::ScanForTracks(int, const char*) { return 0; }
int COrganizerSheet::ScanForTrackLists(int, const char*) { return 0; }
int COrganizerSheet::SearchMissingTrack(const std::string&, const char*, std::string& foundPath) {
  foundPath.clear();
  return 1;
}
void COrganizerSheet::RequestCancel() { SetCancel(true); }
void COrganizerSheet::SetFoundPath(const std::string& path) {
  platform::ScopedLock lock(m_walkLock);
  m_foundPath = path;
}
void COrganizerSheet::DecideFirstRun() {}
std::vector<std::string> COrganizerSheet::GetUnenteredFolders() const {
  platform::ScopedLock lock(m_walkLock);
  return m_unentered;
}
std::vector<std::string> COrganizerSheet::GetLocalDrives() const { return m_localDrives; }
framework::LRESULT COrganizerSheet::OnRunTask(framework::WPARAM, framework::LPARAM task) {
  (*reinterpret_cast<std::function<void()>*>(task))();
  return 0;
}
bool COrganizerSheet::RunOnUserInterfaceThread(const std::function<void()>& task) {
  task();
  return true;
}
