/*
 * Copies a track between the song list's fixed record and the pool's unpacked entry, and keeps a
 * record's probed track state. FromRecord and ToRecord move the same fields one by one, texts
 * through the field helpers. CurrentTrackState serves the atomic cache and asks the file system
 * only while the cached state calls for it.
 */
#include "organizer/pool_record.h"

#include "organizer/track_state.h"

#include "media/text_field.h"

namespace organizer {

PoolEntry PoolEntry::FromRecord(const media::songlist_entry& record) {
  PoolEntry entry;
  entry.kind = record.kind;
  entry.path = media::FieldText(record.path);
  entry.title = media::FieldText(record.title);
  entry.artist = media::FieldText(record.artist);
  entry.album = media::FieldText(record.album);
  entry.duration = record.duration;
  entry.genre = media::FieldText(record.genre);
  entry.action = media::FieldText(record.action);
  entry.volume_name = media::FieldText(record.volume_name);
  entry.blob_count = record.blob_count;
  entry.blob = media::FieldText(record.blob);
  entry.extra = media::FieldText(record.extra);
  return entry;
}

media::songlist_entry PoolEntry::ToRecord() const {
  // Value-initialised, so every field and byte that no line below sets is zero.
  media::songlist_entry record{};
  record.kind = kind;
  media::SetFieldText(record.path, path);
  media::SetFieldText(record.title, title);
  media::SetFieldText(record.artist, artist);
  media::SetFieldText(record.album, album);
  record.duration = duration;
  media::SetFieldText(record.genre, genre);
  media::SetFieldText(record.action, action);
  media::SetFieldText(record.volume_name, volume_name);
  record.blob_count = blob_count;
  media::SetFieldText(record.blob, blob);
  media::SetFieldText(record.extra, extra);
  return record;
}

int CurrentTrackState(PoolRecord& record) {
  int state = record.state.load();
  // Any other state is returned from the cache without touching the file system. The load and the
  // store are separate steps, so two threads may probe the same record at once; the later store
  // stands.
  if (state == kStateNotProbed || state == kStateUnreadable) {
    state = GetPoolTrackState(record.entry.path);
    record.state.store(state);
  }
  return state;
}

}  // namespace organizer
