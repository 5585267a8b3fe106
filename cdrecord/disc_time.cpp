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

DiscTime FreeDiscTime(int flags, unsigned long capacityBlocks, unsigned long usedBlocks) {
  if (flags & kDiscClosed) return DiscTime{};
  const unsigned long capacity =
      capacityBlocks ? capacityBlocks : static_cast<unsigned long>(DiscCapacityMinutes(flags)) * kBlocksPerMinute;
  if (usedBlocks >= capacity) return DiscTime{};
  return DiscTimeFromSeconds(static_cast<long long>((capacity - usedBlocks) / kBlocksPerSecond));
}

namespace {
long long TrackSeconds(const _trkTime& time) {
  // A drive's fields are not believed past any disc.
  return std::min<long long>(time.minutes, kMinutesBound) * 60 + std::min<long long>(time.seconds, kMinutesBound);
}
}  // namespace

unsigned long RecordedEndBlocks(const _trkTime* times, int count) {
  if (count <= 0) return 0;
  const _trkTime& last = times[count - 1];
  return static_cast<unsigned long>(last.startBlock) + static_cast<unsigned long>(TrackSeconds(last) + 1) * kBlocksPerSecond;
}

DiscTime RecordedDiscTime(const _trkTime* times, int count) {
  if (count <= 0) return DiscTime{};
  const _trkTime& last = times[count - 1];
  return DiscTimeFromSeconds(static_cast<long long>(last.startBlock / kBlocksPerSecond) + TrackSeconds(last));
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
  // An overdrawn account is held with its seconds borrowed into the minutes (-2:04 as -3 and 56);
  // shown so it would read "-03:56", nearly two minutes more than is missing.
  const long long seconds = DiscSeconds(time);
  const long long shown = seconds < 0 ? -seconds : seconds;
  char text[40];
  std::snprintf(text, sizeof text, "%s%.2lld:%.2lld", seconds < 0 ? "-" : "", shown / 60, shown % 60);
  return text;
}

DiscTime QueuedTrackTime(int durationMs) { return DiscTimeFromSeconds(std::max(durationMs, 0) / 1000); }

std::string QueuedTrackTimeText(int durationMs) { return DiscTimeText(QueuedTrackTime(durationMs)); }

DiscTime QueuedTrackCost(int durationMs, bool afterAnother) {
  return DiscTimeFromSeconds(DiscSeconds(QueuedTrackTime(durationMs)) + (afterAnother ? kTrackGapSeconds : 0));
}

}  // namespace cdrecord
