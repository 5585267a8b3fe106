#pragma once
// Engine error codes of downloads into track files, besides those of engine_errors.h.
#include "net/net_errors.h"

namespace net {

inline constexpr int kErrNoDownloadInfo = -16;     // no download information, or no such entry
inline constexpr int kErrDownloadHeader = -19;     // the first header of a song-file download was not written
// The transfer went wrong: the connection ended or fell silent, or the server sent what cannot
// belong to the file (a piece outside its chunk, a full directory, an end that does not match).
inline constexpr int kErrDownloadNetwork = kErrNetwork;

}  // namespace net
