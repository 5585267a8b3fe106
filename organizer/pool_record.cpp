#include "organizer/pool_record.h"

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

}  // namespace organizer
