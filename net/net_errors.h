#pragma once
// Engine error codes of network delivery, beyond the engine's own (engine/engine_errors.h).
namespace net {

inline constexpr int kErrSocket = -14;               // a socket or send failed; a stop while not streaming
inline constexpr int kErrRtpPorts = -18;             // the UDP ports could not be opened
inline constexpr int kErrRateExceeded = -33;         // every stream exceeds the requested rate
inline constexpr int kErrServerCannotTalk = -35;     // the server cannot communicate with this client
inline constexpr int kErrServiceUnavailable = -38;   // the delivery service cannot be reached
inline constexpr int kErrBadMediaFile = -44;         // the server says the media file is bad
inline constexpr int kErrNetwork = -49;              // the stream was cut off
inline constexpr int kErrObsoletePlayer = -50;
inline constexpr int kErrUnknownServerStatus = -63;  // never reported: the server's text is shown
inline constexpr int kErrFrontEnd = -69;             // the HTTP front end refused or did not answer

}  // namespace net
