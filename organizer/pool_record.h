#pragma once
// A pool record: the catalogue's copy of one track pool entry, unpacked, with the cached track
// state. Records are shared: the catalogue holds each in its path map while the track is in
// the pool, and pages, the player window and the disc tree may keep one as long as they need
// it. Posted messages name a record by its serial number, never by its address.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "media/song_list_entry.h"

namespace organizer {

// The fields of a pool entry, each text held by its size: a pool of many thousand tracks keeps
// one of these per track, where the song list's fixed record would take 1,520 bytes whatever
// its texts. Set when the record is made, never changed after.
struct PoolEntry {
  int32_t kind = 0;
  std::string path;
  std::string title;
  std::string artist;
  std::string album;
  int32_t duration = 0;  // milliseconds
  std::string genre;
  std::string action;
  std::string volume_name;
  uint32_t blob_count = 0;
  std::string blob;
  std::string extra;

  static PoolEntry FromRecord(const media::songlist_entry& record);
  // The song list's plain record of the same fields (zero-filled, texts cut to their fields).
  media::songlist_entry ToRecord() const;
};

struct PoolRecord {
  PoolEntry entry;
  // Unique within the process; FindPoolTrackBySerial gives the record while it is in the pool.
  uint64_t serial = 0;
  // CaseFoldHash of entry.path, set with it when the catalogue makes the record: a walk over a
  // big pool for the entries naming one path compares these first.
  size_t foldedPathHash = 0;
  // The track state (organizer/track_state.h), -1 until probed. Probed on page threads.
  std::atomic<int> state{-1};
};

using PoolRecordPtr = std::shared_ptr<PoolRecord>;

// The record's track state (GetPoolTrackState), cached: made from the file system while it is
// unset, and again while it says missing, so that a file that was away shows as it is once back.
int CurrentTrackState(PoolRecord& record);

// The texts a record carries, for those that count or compare them.
inline std::array<std::string_view, 9> RecordTexts(const PoolRecord& record) {
  const PoolEntry& e = record.entry;
  return {e.path, e.title, e.artist, e.album, e.genre, e.action, e.volume_name, e.blob, e.extra};
}

}  // namespace organizer
