#pragma once
// CatalogueList: a song list as the organizer keeps it (the track pool, the list of track
// lists, each track list), with its file, its total playing time and whether its file may be
// written.
//
// A file that cannot be read is never written over. One of the catalogue's own files is moved
// aside as "<file>.unreadable-<date>-<time>" by the load, which says so once and keeps the
// entries that were read intact, for the next save to write to the file's own name. A file
// found on disk is the user's: the load only reads it, and one that does not load whole stays
// as it is and is not written. When the file can be neither read nor moved aside, the list is
// not written while this process runs.
#include <cstdint>
#include <string>
#include <vector>

#include "media/organizer_song_list.h"

namespace organizer {

// Whose file a list's file is, which decides what its load may do with it.
enum class ListFileOwner {
  // The catalogue's (MASTER.QSI, MASTERTRACKS.QSI, a track list made in the SongList folder):
  // a missing one gives an empty list, created by its first save; a damaged one is moved aside.
  kCatalogue,
  // The user's, found on disk (a scan, an import, a list kept in a folder of the user's): read
  // only, never created, converted on disk, moved or written by the load.
  kUser,
};

class CatalogueList : public media::COrganizerSongList {
 public:
  CatalogueList() = default;

  // Reads the file as its owner allows. The list's file is path from now on, read or not.
  void LoadFile(const std::string& path, ListFileOwner owner);
  // The last LoadFile read the whole file (or found the catalogue's own file missing).
  bool Loaded() const { return m_loaded; }
  // Writes the list to its file through a temporary file and a rename. False (and said on
  // standard error) when it could not be written, or when the file may not be written.
  bool SaveFile();
  const std::string& FilePath() const { return m_filePath; }
  void SetFilePath(const std::string& path) { m_filePath = path; }
  bool IsWritable() const { return m_writable; }
  // The entries in memory differ from the file LoadFile read: the load changed them, or the
  // file could not be read whole and was moved aside. A list without them need not be saved.
  bool LoadLeftChanges() const { return m_loadLeftChanges; }
  // The file was read whole since: it may be written again.
  void MarkWritable() { m_writable = true; }

  // The path of entry index as GetEntry reads it, or the bare path of a "local|PATH" entry.
  std::string EntryPath(int index) const;
  // True when EntryPath gives the path the file stores, every letter of it: false for one whose
  // letters the code page lacks, which names no file this run can reach and is never missing.
  bool HoldsEntryPathWhole(int index) const;
  // What tells entry index apart from the list's others: its path, or, for a path the code page
  // cannot hold (others may read as the same '?' text), the path as stored, marked so that it
  // never equals a path.
  std::string EntryKey(int index) const;
  int32_t EntryDuration(int index) const;
  // Removes the entries whose indices are listed (ascending) in one pass; subtracts their
  // durations. The number removed.
  int RemoveEntriesAt(const std::vector<int>& ascending);

  // Appends, or sets entry index to, the bare entry "local|" followed by the path: how the list
  // of track lists holds its paths.
  void AppendBarePath(const std::string& path);
  void SetBarePath(int index, const std::string& path);
  // Inserts the bare entry at index (0 to the count).
  void InsertBarePath(int index, const std::string& path);
  // Inserts entry fromIndex of the other list at index: as that list holds it when both lists
  // have one grammar (a text read would lose letters the code page lacks), else rebuilt.
  void InsertEntryFrom(int index, const CatalogueList& from, int fromIndex);
  // Takes over the other list's entries, name, file and state.
  void TakeContents(const CatalogueList& other);

  uint64_t GetSerial() const { return m_serial; }
  void SetSerial(uint64_t serial) { m_serial = serial; }

 private:
  std::string m_filePath;
  bool m_writable = true;
  bool m_loaded = true;
  bool m_loadLeftChanges = false;
  uint64_t m_serial = 0;
};

}  // namespace organizer
