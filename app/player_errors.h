#pragma once
// Engine error codes that the player application produces or tells apart, beyond the engine's
// own (engine/engine_errors.h) and the track reader's (media/track_file_source.h).
#include "net/net_errors.h"

namespace app {

using net::kErrDownloadRunning;                     // a download is running: the open is refused
inline constexpr int kErrCancelled = -32;           // the user cancelled an open; never shown
using net::kErrServiceUnavailable;                  // the delivery service cannot be reached
using net::kErrInvalidVoucher;                      // the server refused the track's voucher
inline constexpr int kErrNoMedia = -52;             // Play without a media object
using net::kErrCongestion;                          // packet loss above 10 %
inline constexpr int kErrRecording = -70;           // a CD is being recorded

}  // namespace app
