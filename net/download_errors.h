#pragma once
// Engine error codes of downloads into track files, besides those of engine_errors.h.
#include "engine/engine_errors.h"
#include "net/net_errors.h"

namespace net {

inline constexpr int kErrNoDownloadInfo = engine::kErrAbsent;  // no download information, or no such entry
inline constexpr int kErrDownloadHeader = -19;     // the first header of a song-file download was not written

}  // namespace net
