#pragma once
// The time arithmetic of a disc: its capacity by its flag word, the time its tracks take (each
// counted 4 seconds longer than recorded, for the pause before it) and the time left, and the
// space a track's CD image needs.
#include <cstdint>
#include <string>

#include "cdrdevice/trk_time.h"
#include "cdrecord/cd_recorder.h"

namespace cdrecord {

// Flag bits of the disc's flag word, as the device library reports them.
inline constexpr int kDiscWriteProtected = 0x01;  // or already holding a session
inline constexpr int kDisc120mm = 0x02;
inline constexpr int kDisc80mm = 0x04;
inline constexpr int kDiscOtherType = 0x08;       // hybrid or CD-I/XA
inline constexpr int kDiscDataTracks = 0x40;
inline constexpr int kDiscClosed = 0x80;          // a table of contents is present

inline constexpr int kMinutes120mm = 74;
inline constexpr int kMinutes80mm = 24;
inline constexpr int kMinutesUnknownSize = 60;
// Each track on a disc counts this much longer than its recorded length.
inline constexpr unsigned kTrackPauseSeconds = 4;

// The disc's nominal capacity in minutes.
int DiscCapacityMinutes(int flags);
// Whether more tracks can be written to a disc with these flags.
bool IsWritableDisc(int flags);
// Adds the pause to each of the count track times (carrying into the minutes) and returns the
// time left on the disc; negative minutes when the tracks overrun the capacity.
DiscTime FreeDiscTime(int flags, _trkTime* times, int count);

// The account of a disc's time is kept in minutes and seconds, the seconds always 0 to 59 (the
// minutes negative when the account is overdrawn: -1:50 is ten seconds short).
long long DiscSeconds(DiscTime time);
DiscTime DiscTimeFromSeconds(long long seconds);
DiscTime AddDiscTime(DiscTime a, DiscTime b);
DiscTime SubtractDiscTime(DiscTime a, DiscTime b);
// "%.2d:%.2d", as the labels show an account.
std::string DiscTimeText(DiscTime time);

// A queued track's time as its item shows it: its length cut to whole seconds and the pause
// added to the seconds alone, so a track of 3:58 reads "03:62" and counts 4:02.
DiscTime QueuedTrackTime(int durationMs);
// "MM:SS" of that time, the seconds as they are (60 to 63 possible).
std::string QueuedTrackTimeText(int durationMs);

// Bytes of CD audio per second: 44,100 frames of two 16-bit samples.
inline constexpr uint64_t kCdBytesPerSecond = 176400;
// The image's header and the slack the free-space check keeps.
inline constexpr uint64_t kImageHeadroomBytes = 5032;
// The free space a CD image of a track of that many whole seconds needs.
constexpr uint64_t ImageSpaceNeeded(uint64_t seconds) { return (seconds + 1) * kCdBytesPerSecond + kImageHeadroomBytes; }

}  // namespace cdrecord
