#pragma once
// COrganizerSongList: the Music Organizer's song list (its track pool, its list of track lists
// and each track list it shows), with the list's total playing time and the organizer's finders
// and removals. Removals save the list to its own file at once.
//
// The organizer also stores bare entries, "local|" followed by a path and no fields, for files
// it could not read; GetEntryKind reads those, CSongList::GetEntry does not.
//
// List loads insert as the base class does: a file that cannot be read during a load keeps its
// entry as it was, never a bare one.
#include <cstdint>
#include <string>

#include "media/song_list.h"

namespace media {

class COrganizerSongList : public CSongList {
 public:
  // As CSongList's, but a file that cannot be read gives a bare entry and result 0. A locator
  // is refused by InsertPath (1) and leaves SetPath's list unchanged (0), as in the base.
  int SetPath(int index, const std::string& path);
  int InsertPath(int index, const std::string& path) override;

  // Quick parse: the kind and, as path, the whole text after the first "|". 0 for an index
  // outside the list or an empty text, else 1.
  int GetEntryKind(int index, songlist_entry& record) const;
  // First index whose quick-parse record equals record; -1.
  int FindByRecord(const songlist_entry& record) const;
  // First index whose quick-parse path equals text ignoring case; -1 (also for an empty text).
  int FindByName(const std::string& text) const;
  // First index whose unpacked path equals text ignoring case; -1 (also for an empty text).
  int FindByPath(const std::string& text) const;

  // Removals: 1 when an entry was removed (and the list saved), else 0.
  // The entry equal to record (FindEntry); its duration leaves the total time.
  int RemoveEntryRecord(const songlist_entry& record);
  // The entry whose quick-parse record equals record; the total time stays.
  int RemoveByPath(const songlist_entry& record);
  // The entry FindByName finds; the total time stays.
  int RemoveByName(const std::string& text);
  // Every entry FindByPath finds, one at a time, each duration leaving the total time.
  int RemoveAllMatching(const std::string& text);

  // Milliseconds. 64-bit: a pool of some thousand tracks passes 2^31 ms.
  int64_t GetTotalTime() const { return m_totalTime; }
  void ResetTotalTime() { m_totalTime = 0; }
  void AddToTotalTime(int64_t milliseconds) { m_totalTime += milliseconds; }
  void SubtractFromTotalTime(int64_t milliseconds) { m_totalTime -= milliseconds; }
  // The total of every entry's duration.
  void RecomputeTotalTime();
  void RefreshEntries() { RecomputeTotalTime(); }

 private:
  int RemoveAndSave(int index);

  int64_t m_totalTime = 0;
};

}  // namespace media
