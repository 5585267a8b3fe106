#pragma once
// The pool's record of a track file, as the organizer makes it from the file.
#include <memory>
#include <string>

#include "media/song_list.h"
#include "organizer/pool_record.h"

namespace cdrtest {

inline organizer::PoolRecordPtr PoolRecordOf(const std::string& path) {
  media::CSongList list;
  if (list.InsertPath(0, path) != 0) return nullptr;
  media::songlist_entry entry{};
  list.GetEntry(0, entry);
  auto record = std::make_shared<organizer::PoolRecord>();
  record->entry = organizer::PoolEntry::FromRecord(entry);
  return record;
}

}  // namespace cdrtest
