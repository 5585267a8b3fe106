#include "cdrecord/disc_time.h"

#include <algorithm>

namespace cdrecord {

namespace {
// Far beyond any disc; keeps the sum of hostile track times inside an int.
constexpr long kMinutesBound = 1000000;
}  // namespace

int DiscCapacityMinutes(int flags) {
  if (flags & kDisc120mm) return kMinutes120mm;
  if (flags & kDisc80mm) return kMinutes80mm;
  return kMinutesUnknownSize;
}

bool IsWritableDisc(int flags) {
  return (flags & (kDiscWriteProtected | kDiscOtherType | kDiscDataTracks | kDiscClosed)) == 0;
}

DiscTime FreeDiscTime(int flags, _trkTime* times, int count) {
  const int capacity = DiscCapacityMinutes(flags);
  long usedMinutes = 0;
  long usedSeconds = 0;
  for (int i = 0; i < count; ++i) {
    _trkTime& track = times[i];
    // The drive's times are carried by division: a drive may report seconds above 59.
    track.seconds += kTrackPauseSeconds;
    track.minutes += track.seconds / 60;
    track.seconds %= 60;
    usedMinutes = std::min(usedMinutes + static_cast<long>(track.minutes), kMinutesBound);
    usedSeconds += track.seconds;
    usedMinutes += usedSeconds / 60;
    usedSeconds %= 60;
  }
  if (usedMinutes >= capacity && usedSeconds != 0) {
    usedMinutes = capacity;
    usedSeconds = 0;
  }
  DiscTime free{capacity - static_cast<int>(usedMinutes), 0};
  if (usedSeconds != 0) {
    --free.minutes;
    free.seconds = 60 - static_cast<int>(usedSeconds);
  }
  return free;
}

}  // namespace cdrecord
