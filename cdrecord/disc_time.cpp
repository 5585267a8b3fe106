#include "cdrecord/disc_time.h"

#include <algorithm>
#include <cstdio>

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

long long DiscSeconds(DiscTime time) { return static_cast<long long>(time.minutes) * 60 + time.seconds; }

DiscTime DiscTimeFromSeconds(long long seconds) {
  const long long bound = static_cast<long long>(kMinutesBound) * 60;
  seconds = std::clamp(seconds, -bound, bound);
  // Floor division keeps the seconds at 0 to 59 for an overdrawn account as well.
  long long minutes = seconds / 60;
  if (seconds % 60 < 0) --minutes;
  return {static_cast<int>(minutes), static_cast<int>(seconds - minutes * 60)};
}

DiscTime AddDiscTime(DiscTime a, DiscTime b) { return DiscTimeFromSeconds(DiscSeconds(a) + DiscSeconds(b)); }
DiscTime SubtractDiscTime(DiscTime a, DiscTime b) { return DiscTimeFromSeconds(DiscSeconds(a) - DiscSeconds(b)); }

std::string DiscTimeText(DiscTime time) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2d:%.2d", time.minutes, time.seconds);
  return text;
}

DiscTime QueuedTrackTime(int durationMs) {
  const int ms = std::max(durationMs, 0);
  return {ms / 60000, ms / 1000 % 60 + static_cast<int>(kTrackPauseSeconds)};
}

std::string QueuedTrackTimeText(int durationMs) {
  const DiscTime time = QueuedTrackTime(durationMs);
  char text[32];
  // Two digits at least in both fields ("%02.2d" reads the same: precision overrides the 0 flag).
  std::snprintf(text, sizeof text, "%2.2d:%2.2d", time.minutes, time.seconds);
  return text;
}

}  // namespace cdrecord
