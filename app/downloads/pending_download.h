#pragma once
// The pending download that the listener keeps (an interrupted partial file or a saved list of
// downloads still to come), as the engine's first tick and the download manager offer it.
#include <string>

namespace engine {
class CServiceBase;
}

namespace app {

class DownloadHost;

// The path of the pending download the resume hooks give, or empty.
std::string PendingDownloadPath(engine::CServiceBase* hooks);
// Resume Now: a partial track file goes on downloading as a server track; a saved list is
// downloaded entry by entry. 0 or an engine error code; a file that is neither is reported
// through the host's resume hooks.
int ResumePendingDownload(DownloadHost& host, const std::string& path);
// Cancel Download: the file goes, and so does its place in the list of interrupted downloads.
void DropPendingDownload(engine::CServiceBase* hooks, const std::string& path);

}  // namespace app
