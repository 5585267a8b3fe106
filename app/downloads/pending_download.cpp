#include "app/downloads/pending_download.h"

#include <cstring>
#include <memory>
#include <vector>

#include "app/downloads/download_host.h"
#include "engine/engine_errors.h"
#include "engine/service_base.h"
#include "media/file_probes.h"
#include "media/song_list.h"
#include "platform/file_system.h"

namespace app {

std::string PendingDownloadPath(engine::CServiceBase* hooks) {
  if (!hooks) return {};
  const int needed = hooks->GetResumeFile(nullptr, 0);
  if (needed <= 1) return {};
  std::vector<char> buffer(static_cast<size_t>(needed) + 1, '\0');
  if (hooks->GetResumeFile(buffer.data(), buffer.size()) <= 1) return {};
  return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

int ResumePendingDownload(DownloadHost& host, const std::string& path) {
  if (media::ClassifyFile(path) == media::kFilePartialDownload) return host.OpenServerTrack(path);
  auto list = std::make_unique<media::CSongList>();
  if (list->Load(path) != 0) {
    // Neither a partial track nor a list (cut short, say): nothing else would tell the user why
    // Resume Now did nothing. The file is left where it is, still offered, so that Cancel
    // Download can remove it.
    if (engine::CServiceBase* hooks = host.ResumeHooks()) hooks->OnError(nullptr, engine::kErrFileOpenFailed);
    return engine::kErrFileOpenFailed;
  }
  return host.PlayDownloadList(std::move(list));
}

void DropPendingDownload(engine::CServiceBase* hooks, const std::string& path) {
  platform::DeleteFile(path);
  if (hooks) hooks->UpdateResumeList(path, 0);
}

}  // namespace app
