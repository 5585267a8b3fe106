/*
 * Reopens a partial download only when media is a server-track player; any other node gets
 * engine::kErrNotSupported.
 */
#include "app/downloads/server_track_resume.h"

#include "engine/engine_errors.h"
#include "net/server_track_player.h"

namespace app {

int OpenPartialDownload(engine::CMediaNode* media, const std::string& path) {
  auto* player = dynamic_cast<CServerTrackPlayer*>(media);
  return player ? player->OpenFromTrackFile(path) : engine::kErrNotSupported;
}

}  // namespace app
