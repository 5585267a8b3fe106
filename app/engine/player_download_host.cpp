/*
 * Carries each download-host request to the player engine it was made with, so the download
 * manager reaches the engine only through this interface. Most methods forward one call. The
 * download folder comes from the settings of the engine's media owner, else the program's tracks
 * folder, and a list plays only after list-download mode is switched on.
 */
#include "app/engine/player_download_host.h"

#include <cstring>

#include "app/engine/player_engine.h"
#include "app/downloads/server_track_resume.h"
#include "engine/service_base.h"
#include "foundation/player_settings.h"
#include "foundation/program_folders.h"
#include "framework/win_app.h"
#include "media/song_list.h"

namespace app {

namespace {

constexpr size_t kPathBufferSize = 260;

}  // namespace

engine::CServiceBase* PlayerDownloadHost::ResumeHooks() { return m_engine->GetMediaOwner(); }

std::string PlayerDownloadHost::DownloadFolder() {
  char buffer[kPathBufferSize] = {};
  engine::CServiceBase* owner = m_engine->GetMediaOwner();
  CPlayerSettings* settings = owner ? owner->GetSettings() : nullptr;
  // No owner, no settings, a failed read or an empty setting all fall to the tracks folder;
  // strnlen stops at the buffer's end if the path fills it without a terminator.
  if (settings && settings->GetDownloadPath(buffer, sizeof buffer) && buffer[0] != '\0')
    return std::string(buffer, strnlen(buffer, sizeof buffer));
  std::string tracks;
  // Empty when the tracks folder cannot be had either.
  return foundation::GetTracksDir(tracks) ? tracks : std::string();
}

framework::CWnd* PlayerDownloadHost::MainWindow() { return framework::AfxGetMainWnd(); }
bool PlayerDownloadHost::IsListDownload() { return m_engine->IsListDownload(); }
int PlayerDownloadHost::ListEntryCount() { return m_engine->GetDownloadListCount(); }
void PlayerDownloadHost::ClearTrackList() { m_engine->ClearTrackList(); }
int PlayerDownloadHost::RemoveEntryAndPlayNext() { return m_engine->RemoveEntryAndPlayNext(); }

int PlayerDownloadHost::PlayDownloadList(std::unique_ptr<media::CSongList> list) {
  // The mode is set first so that it is already on when the list's first entry opens.
  m_engine->SetListDownloadMode(true);
  return m_engine->PlayTrackList(std::move(list));
}

void PlayerDownloadHost::CloseMedia() { m_engine->CloseMedia(); }
void PlayerDownloadHost::Invalidate() { m_engine->InvalidateFace(); }
int PlayerDownloadHost::OpenServerTrack(const std::string& path) { return m_engine->OpenServerTrack(path); }
void PlayerDownloadHost::AddToRecentFiles(const std::string& path) { m_engine->AddToRecentFiles(path); }
int PlayerDownloadHost::OpenTrackListFile(const std::string& path) { return m_engine->OpenTrackListFile(path); }
int PlayerDownloadHost::OpenItem(const std::string& path) { return m_engine->OpenItem(path); }

}  // namespace app
