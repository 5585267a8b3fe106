#pragma once
// Engine error codes of network delivery, beyond the engine's own (engine/engine_errors.h).
#include "engine/engine_errors.h"

namespace net {

inline constexpr int kErrSocket = -14;               // a socket or send failed; a stop while not streaming
inline constexpr int kErrRtpPorts = engine::kErrDecoderSetup;  // the UDP ports could not be opened
inline constexpr int kErrDownloadRunning = -31;      // a download is running: the open is refused
inline constexpr int kErrRateExceeded = -33;         // every stream exceeds the requested rate
inline constexpr int kErrDownloadCanceled = -34;     // a download ended for good: only its web page can restart it
// The delivery server's error statuses, each with its own code.
inline constexpr int kErrServerCannotTalk = -35;     // statuses 1, 2: the server cannot communicate with this client
inline constexpr int kErrInvalidMediaId = -36;       // status 3
inline constexpr int kErrMediaNotFound = -37;        // status 4
inline constexpr int kErrServiceUnavailable = -38;   // status 5: the delivery service cannot be reached
inline constexpr int kErrInvalidVoucher = -39;       // status 6: the server refused the track's voucher
inline constexpr int kErrInternalServer = -40;       // status 7
inline constexpr int kErrInvalidRequest = -41;       // status 8
inline constexpr int kErrAccessDenied = -42;         // status 9
inline constexpr int kErrAlreadyConnected = -43;     // status 10
inline constexpr int kErrBadMediaFile = -44;         // status 11: the server says the media file is bad
inline constexpr int kErrBadMediaName = -45;         // status 12
inline constexpr int kErrCannotHandle = -46;         // status 13
inline constexpr int kErrInvalidImageId = -47;       // status 15
inline constexpr int kErrAbortedByClient = -48;      // status 18
// Status 19, or the transfer went wrong: the stream was cut off, the connection ended or fell
// silent, or the server sent what cannot belong to the file (a piece outside its chunk, a full
// directory, an end that does not match).
inline constexpr int kErrNetwork = -49;
inline constexpr int kErrCongestion = -53;           // packet loss above 10 %
inline constexpr int kErrObsoletePlayer = -50;       // status 16
inline constexpr int kErrUnknownServerStatus = -63;  // never reported: the server's text is shown
inline constexpr int kErrFrontEnd = -69;             // the HTTP front end refused or did not answer

}  // namespace net
