#pragma once
// HttpDownloadFile: fetches one file over HTTP/1.0 into a local folder (the player fetches
// faceplate files this way), on the calling thread, with progress reports.
#include <cstdint>
#include <string>

namespace foundation {

// (bytes done, total bytes, context). Called with (0, total) once the length is known and
// with (done, total) after every piece of at most kDownloadPieceSize bytes and at the end.
using DownloadProgress = void (*)(int64_t done, int64_t total, void* context);

inline constexpr size_t kDownloadPieceSize = 2000;

// URL: baseUrl (given "http://" in front when it lacks it) followed by fileName. The file is
// stored as folder + fileName + suffix (no second suffix when the name ends with it); a
// missing folder is created. True only when the whole body of a successful response, as long
// as its Content-Length, was written; otherwise no file is left (an existing one is kept).
bool HttpDownloadFile(const std::string& baseUrl, const std::string& fileName, const std::string& suffix,
                      const std::string& folder, DownloadProgress progress, void* context);

}  // namespace foundation
