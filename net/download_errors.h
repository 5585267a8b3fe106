#pragma once
// Engine error codes of downloads into track files, besides those of engine_errors.h.
#include "engine/engine_errors.h"
#include "net/net_errors.h"

namespace net {

inline constexpr int kErrNoDownloadInfo = engine::kErrAbsent;  // no download information, or no such entry
inline constexpr int kErrDownloadHeader = -19;     // the first header of a song-file download was not written
// The download's file took no more bytes (a full disk, most often): a session keeps what it
// holds, to go on once there is room.
inline constexpr int kErrDownloadWrite = -20;

}  // namespace net
