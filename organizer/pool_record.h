#pragma once
// A pool record: the catalogue's copy of one track pool entry, unpacked, with the cached track
// state. Records are shared: the catalogue holds each in its path map while the track is in
// the pool, and pages, the player window and the disc tree may keep one as long as they need
// it. Posted messages name a record by its serial number, never by its address.
#include <atomic>
#include <cstdint>
#include <memory>

#include "media/song_list_entry.h"

namespace organizer {

struct PoolRecord {
  media::songlist_entry entry{};
  // Unique within the process; FindPoolTrackBySerial gives the record while it is in the pool.
  uint64_t serial = 0;
  // The track state (organizer/track_state.h), -1 until probed. Probed on page threads.
  std::atomic<int> state{-1};
};

using PoolRecordPtr = std::shared_ptr<PoolRecord>;

}  // namespace organizer
