#pragma once
// HttpDownloadFile: fetches one file over HTTP/1.0 into a local folder (the player fetches
// faceplate files this way), on the calling thread, with progress reports.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/http_client.h"

namespace foundation {

// (bytes done, total bytes, context). Called with (0, total) once the length is known and
// with (done, total) after every piece of at most kDownloadPieceSize bytes and at the end.
using DownloadProgress = void (*)(int64_t done, int64_t total, void* context);

inline constexpr size_t kDownloadPieceSize = 2000;

// URL: baseUrl (given "http://" in front when it lacks it) followed by fileName. The file is
// stored as folder + fileName + suffix (no second suffix when the name ends with it); a
// missing folder is created (string 1394 tells when it cannot be). True only when the whole body of a successful response, as long
// as its Content-Length, was written; otherwise no file is left (an existing one is kept).
bool HttpDownloadFile(const std::string& baseUrl, const std::string& fileName, const std::string& suffix,
                      const std::string& folder, DownloadProgress progress, void* context);

enum class DownloadOutcome {
  kDone,          // the file is in place
  kFailed,        // no file was written (an existing one is as it was)
  kCancelled,     // the cancel flag ended it; no file was written
  kFolderFailed,  // the folder could neither be found nor created, or takes no file
};

struct DownloadRequest {
  std::string url;        // "http://" is put in front when it lacks it
  std::string folder;     // made when missing
  std::string localName;  // a plain file name inside folder
  uint64_t maxBytes = UINT64_MAX;                // a longer announced body fails at once
  platform::HttpCancel* cancel = nullptr;         // another thread's way to stop it
  // Judges the whole body in its temporary file before it takes the local name; false fails.
  std::function<bool(const std::string& temporaryPath)> accept;
};

// The body goes to a temporary file beside the local name and takes that name only when it is
// whole (and accepted), so a failure or a cancel never touches a file already there.
DownloadOutcome HttpDownloadTo(const DownloadRequest& request, DownloadProgress progress, void* context);

}  // namespace foundation
