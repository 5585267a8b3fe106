#pragma once
// What getErrorInfo tells of the last failed drive operation. A read clears the code to
// kCdrNoError; each family sets the codes its commands can fail with.

namespace dravik {

inline constexpr int kCdrNoError = 0;
inline constexpr int kCdrBufferUnderrun = 1;      // the drive ran out of data while writing
inline constexpr int kCdrSpeedUnreadable = 2;     // the current write speed could not be read
inline constexpr int kCdrSpeedNotSet = 5;         // the write speed could not be set
inline constexpr int kCdrNotReady = 6;            // no disc, or the drive is not ready
inline constexpr int kCdrWriteFailed = 7;         // a chunk of the track was refused
inline constexpr int kCdrCloseSessionFailed = 8;  // writing the table of contents failed

}  // namespace dravik
