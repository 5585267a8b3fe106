#pragma once
// The time arithmetic of a disc: the time left on it from the space its drive reports (or its
// size by its flag word), the time its tracks take (each its own length, and the pause the
// drive writes before every track after the first) and the space a track's CD image needs.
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

// The sizes a drive that tells no capacity reports by its flag word.
inline constexpr int kMinutes120mm = 74;
inline constexpr int kMinutes80mm = 24;
inline constexpr int kMinutesUnknownSize = 60;
// The pause before each track after the first, in seconds.
inline constexpr int kTrackGapSeconds = static_cast<int>(kTrackPauseBlocks / kBlocksPerSecond);

// The disc's nominal capacity in minutes.
int DiscCapacityMinutes(int flags);
// Whether more tracks can be written to a disc with these flags.
bool IsWritableDisc(int flags);
// The time left on a disc: from its capacity in blocks (0: the drive tells none, the flag word's
// size counts) less the blocks its tracks take, whole seconds; none on a closed disc or a full one.
DiscTime FreeDiscTime(int flags, unsigned long capacityBlocks, unsigned long usedBlocks);
// The blocks the count tracks take by their times: up to the end of the last one, its part of a
// second counted whole. For a drive that tells no next writable address.
unsigned long RecordedEndBlocks(const _trkTime* times, int count);
// The time the count recorded tracks take, the pauses between them included: the same whether
// or not the disc is closed.
DiscTime RecordedDiscTime(const _trkTime* times, int count);

// The account of a disc's time is kept in minutes and seconds, the seconds always 0 to 59 (the
// minutes negative when the account is overdrawn: -1:50 is ten seconds short).
long long DiscSeconds(DiscTime time);
DiscTime DiscTimeFromSeconds(long long seconds);
DiscTime AddDiscTime(DiscTime a, DiscTime b);
DiscTime SubtractDiscTime(DiscTime a, DiscTime b);
// "%.2d:%.2d", as the labels show an account.
std::string DiscTimeText(DiscTime time);

// A queued track's time as its item shows it: its length cut to whole seconds.
DiscTime QueuedTrackTime(int durationMs);
// "MM:SS" of that time.
std::string QueuedTrackTimeText(int durationMs);
// The time a queued track takes on the disc: its length, and the pause before it when another
// track comes before it on the disc.
DiscTime QueuedTrackCost(int durationMs, bool afterAnother);

// Bytes of CD audio per second: 44,100 frames of two 16-bit samples.
inline constexpr uint64_t kCdBytesPerSecond = 176400;
// Sample frames of CD audio in one block.
inline constexpr uint64_t kCdFramesPerBlock = 44100 / static_cast<uint64_t>(kBlocksPerSecond);
// The image's header and the slack the free-space check keeps.
inline constexpr uint64_t kImageHeadroomBytes = 5032;
// The free space a CD image of a track of that many whole seconds needs.
constexpr uint64_t ImageSpaceNeeded(uint64_t seconds) { return (seconds + 1) * kCdBytesPerSecond + kImageHeadroomBytes; }

}  // namespace cdrecord
