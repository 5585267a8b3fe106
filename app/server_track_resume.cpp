#include "app/server_track_resume.h"

#include "app/server_track_player.h"
#include "engine/engine_errors.h"

namespace app {

// This build's server track cannot download, so it never resumes a partial file.
bool ResumeFilePathOf(engine::CMediaNode*, std::string*) { return false; }
int OpenPartialDownload(engine::CMediaNode*, const std::string&) { return engine::kErrNotSupported; }

}  // namespace app
