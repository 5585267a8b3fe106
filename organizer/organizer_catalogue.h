#pragma once
// COrganizerCatalogue: the Music Organizer's catalogue, the model half of the organizer window
// (which derives from it). It keeps the track pool (MASTER.QSI), the list of track lists
// (MASTERTRACKS.QSI), the track lists themselves (.qsl files), the path map from a track's path
// to its pool record, the current list the Track Pool page shows, the queues of additions that
// arrive before the first load, and tells the pages of every change by window messages.
//
// Threads. Changes run on one thread at a time (the change lock: the user-interface thread,
// the first-run scan thread during its loads, a page thread resolving a missing track); each
// holds the model lock exclusively only while it changes memory, never while it reads or writes
// files. Page threads read through the lookups and snapshots, which take the model lock shared
// and hand out shared records and lists that stay valid after the model changed.
// Additions that arrive while a load is pending are queued without waiting for the load.
//
// Files are written through a temporary file and a rename. Every change that returned has been
// written, except where an operation says a batch defers the pool's save. Other processes (the
// player, the catalogue tool) may change the same folder: MASTER.QSI and MASTERTRACKS.QSI are
// read and written under a lock on the folder, and a save first takes in what another process
// wrote since, keeping its additions and removals beside this process's own.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/program_folders.h"
#include "organizer/catalogue_list.h"
#include "organizer/pool_record.h"
#include "platform/critical_section.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "platform/reader_writer_lock.h"
#include "platform/window_types.h"

namespace organizer {

class PoolPathIndex;
using TrackListPtr = std::shared_ptr<CatalogueList>;

// Results of the add operations.
enum AddResult : int { kAddCancelled = 0, kAddNotTaken = 1, kAddKnown = 2, kAddAdded = 3 };

// Order of the set of track lists: by list name, then by file path (byte comparison).
struct TrackListLess {
  bool operator()(const TrackListPtr& a, const TrackListPtr& b) const;
};

class COrganizerCatalogue {
 public:
  static constexpr const char* kPoolFileName = foundation::kCataloguePoolFileName;
  static constexpr const char* kListsFileName = foundation::kCatalogueListsFileName;
  // Taken (flock) by every process while it reads or writes the two catalogue files.
  static constexpr const char* kLockFileName = foundation::kCatalogueLockFileName;
  // The longest list name a song-list file holds, in bytes of the code page.
  static constexpr size_t kMaxListNameLength = 39;
  // The name cut to kMaxListNameLength at a whole letter: a cut inside one would leave a broken
  // letter that shows as a stray mark and names another file.
  static std::string CutListName(std::string_view name);

  // songListFolder: where the catalogue files live (created when missing); empty for the
  // program's own SongList folder. Nothing is read yet.
  explicit COrganizerCatalogue(std::string songListFolder = {});
  virtual ~COrganizerCatalogue();
  COrganizerCatalogue(const COrganizerCatalogue&) = delete;
  COrganizerCatalogue& operator=(const COrganizerCatalogue&) = delete;

  const std::string& GetSongListFolder() const { return m_folder; }
  const std::string& GetPoolFilePath() const { return m_poolPath; }
  const std::string& GetListsFilePath() const { return m_listsPath; }

  // The page windows the change messages go to, in the order Track Pool, Track Lists, Record
  // Tracks; a null handle is a page without a window.
  void SetPageWindows(platform::HWND trackPool, platform::HWND trackLists, platform::HWND recordTracks);
  // One page's window (page 0 to 2); a page sets it when its window is made and clears it when
  // the window goes.
  void SetPageWindow(int page, platform::HWND window);

  // ---- Loads (the first-run scan thread; they hold the scan locks) ----
  // Loads the pool from MASTER.QSI while the track scan is pending, drains the queued tracks,
  // saves, and clears the pending flag. False when the pool was loaded already.
  bool LoadTrackPool();
  // Loads MASTERTRACKS.QSI and every track list it names while the list scan is pending,
  // drains the queued lists, saves, clears the pending flag and loads the filter.
  bool LoadTrackLists();
  bool IsTrackScanPending() const;
  bool IsListScanPending() const;
  // For an owner that ends before its loads ran: tracks and track lists queued from outside
  // (a finished download, a list saved under a new name) would be lost with it, so the pool or
  // the lists that hold a queue are loaded now, which takes the queue in and writes it. Nothing
  // is read or written when nothing is queued. Called once no scan runs any more.
  void KeepQueuedAdditions();

  // ---- Lookups (any thread) ----
  PoolRecordPtr FindPoolTrack(const std::string& path) const;
  PoolRecordPtr FindPoolTrackBySerial(uint64_t serial) const;
  bool FindTrackList(const std::string& path, TrackListPtr* list) const;
  TrackListPtr FindTrackListObject(const CatalogueList* list) const;
  TrackListPtr FindTrackListBySerial(uint64_t serial) const;
  // The pool's records in pool order, the track lists in set order.
  std::vector<PoolRecordPtr> SnapshotPool() const;
  std::vector<TrackListPtr> SnapshotTrackLists() const;
  TrackListPtr GetPool() const { return m_pool; }
  // A copy of a track list's entries as they stand, for a page thread to read at leisure.
  std::unique_ptr<CatalogueList> CopyTrackList(const TrackListPtr& list) const;
  int64_t GetPoolTotalTime() const;

  // ---- Current list (the Track Pool filter) ----
  TrackListPtr GetCurrentList() const;
  bool IsTrackListCurrent() const;
  void SelectPoolAsCurrent();
  void SelectListAsCurrent(const TrackListPtr& list);
  // Makes list (the pool or a track list of the set) current without telling the pages: the
  // fill that shows it does this. False, nothing changed, for a list the catalogue does not hold.
  bool SetCurrentList(const TrackListPtr& list);
  std::string GetCurrentListName() const;
  // Chooses the current list once, from the saved filter name; the pool when none matches.
  void LoadFilter();
  void SaveFilter();
  // The filter's stored name; the window keeps it in the profile.
  virtual std::string ReadFilterName();
  virtual void WriteFilterName(const std::string& name);

  // ---- Tracks ----
  bool AddTrackFile(const std::string& path, PoolRecordPtr* record = nullptr);
  int AddPoolTrack(const std::string& path, PoolRecordPtr* record = nullptr);
  // Removes every pool entry of the record's path (and, when a track list is current, every
  // entry of that list), in one pass and one save each; then, with no lock held, sends
  // WM_ORGANIZER_TRACK_REMOVED. The caller holds no change lock: the pages may wait for it.
  int RemovePoolTrack(const PoolRecordPtr& record) EXCLUDES(m_changeLock);
  // True when RemovePoolTrack took path (in any letter case) out of the pool in this process and
  // it has not joined again since: the user removed it on purpose, and lists that still name it
  // are not asked about it.
  bool WasRemovedOnPurpose(const std::string& path) const;
  // Removes the entries whose files are gone for good (IsFileGoneForGood), in one save.
  bool RemoveMissingPoolTracks();
  void ClearPool();

  // A batch of changes to the pool (a walk or a command adding many files, a removal or
  // deletion of many tracks): within it MASTER.QSI is written at most once a second and when
  // the batch ends, not once per track, which made a removal of thousands from a big pool take
  // minutes. Batches nest.
  void BeginPoolBatch();
  // False when the last write of the pool failed.
  bool EndPoolBatch();
  // Writes the pool when a write of it failed before (a full or read-only disk then); false
  // when it is still not written. Outside a batch only.
  bool SaveUnsavedPool();

  // ---- Track lists ----
  // kAddNotTaken for a file that is no track list, or does not load whole: such a file stays as
  // it is, out of the catalogue.
  int AddTrackListFile(const std::string& path, bool fromScan);
  // Loads a track list's file into a new member of the set; the list of lists is not touched.
  // False, and nothing joins, for a file of the user's that does not load whole.
  bool ImportTrackListFile(const std::string& path, TrackListPtr* list);
  // Creates a new, empty track list named name (the part before its last '.'), saved in the
  // SongList folder and registered. A file of its path is written over only with overwrite (the
  // user agreed to replace it); a list that holds it is then replaced, and announced removed,
  // once the new list is registered. kAddNotTaken, and nothing changed on disk or in memory, when
  // the file or MASTERTRACKS.QSI could not be written, or a file of its path exists without
  // overwrite.
  int LoadTrackListFile(const std::string& name, TrackListPtr* list, bool overwrite = false);
  // A track-list file written outside the catalogue (an import, the player's Save As): the list
  // registered under path takes in the file as it now stands and the pages are told that it
  // changed; any other file joins as AddTrackListFile(path, false) adds it, with its results.
  int TakeInTrackListFile(const std::string& path);
  // Forgets a track list and saves MASTERTRACKS.QSI without it; its file is left to the caller,
  // which deletes it only after a true result. False, the list kept, when the list is not held
  // or MASTERTRACKS.QSI could not be written.
  bool DeleteTrackList(const TrackListPtr& list);
  int UpdateTrackListEntry(const TrackListPtr& list, const std::string& oldPath);
  // Gives a track list a new name (at most 39 characters): saves it under its new path, updates
  // and saves MASTERTRACKS.QSI, and only then deletes the old file. An unchanged path is saved
  // in place. A file at the new path is written over only with overwrite (the user agreed to
  // replace it); another list that holds it is then replaced, and announced removed, once
  // MASTERTRACKS.QSI names the renamed list there. False, and nothing changed on disk or in
  // memory, when the new file or MASTERTRACKS.QSI could not be written, the list's own file may
  // not be written, or the new path is an existing file or another list's without overwrite.
  bool RenameTrackListFile(const TrackListPtr& list, const std::string& newName, bool overwrite = false);
  // The same, the list taking the entries of tracks (and their total time) with its new name:
  // the list in memory changes only once its file holds the new entries.
  bool SaveTrackListFile(const TrackListPtr& list, const media::CSongList& tracks, const std::string& newName,
                         bool overwrite = false);
  bool MakeTrackListPath(const TrackListPtr& list, std::string* path) const;
  // The file a list is saved to under name: its own file while the name stays as it is (a list
  // found by a scan keeps its folder), else the SongList folder's file of name (at most 39
  // characters). Empty when that path cannot be made.
  std::string TrackListPathFor(const TrackListPtr& list, const std::string& name) const;
  // Removes a track list's entry for path, the one at index when it still names path (another
  // thread may have changed the list meanwhile), and saves the list's file. False when the list
  // holds no such entry or its file could not be written.
  bool RemoveTrackListEntry(const TrackListPtr& list, int index, const std::string& path);
  // Points that entry at newPath (its texts read from the file) and saves the list's file.
  bool ReplaceTrackListEntry(const TrackListPtr& list, int index, const std::string& path, const std::string& newPath);
  bool AppendTrackListFileName(std::string& name, std::string* path) const;

  // ---- Flags ----
  // While a track-list import runs (it asks its own questions), the views' fills ask none.
  void SetImportRunning(bool running) { m_importsRunning.fetch_add(running ? 1 : -1); }
  bool IsImportRunning() const { return m_importsRunning.load() > 0; }
  void SetCancel(bool cancel) { m_cancel.store(cancel); }
  bool IsCancelled() const { return m_cancel.load(); }
  // The flag itself, for walks that read it as they go.
  const std::atomic<bool>* CancelFlag() const { return &m_cancel; }
  void SetDriveScanRunning(bool running) { m_driveScanRunning.store(running); }
  // True when a write of a catalogue or list file failed since the catalogue was made.
  bool HadWriteFailure() const { return m_writeFailed.load(); }

 // Change messages to the pages (also posted by the pages' own commands).
  platform::LRESULT PostToPages(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
  void NotifyTrackAdded(const PoolRecordPtr& record);
  void NotifyListAdded(const TrackListPtr& list);
  void NotifyTrackUpdated(const PoolRecordPtr& record);
  void NotifyListChanged(const TrackListPtr& list);
  // The same for a list whose file was written outside the pages (kListChangedOutside).
  void NotifyListChangedOutside(const TrackListPtr& list);
  void NotifyShowList(int flag, const TrackListPtr& list);
  void NotifyCurrentListChanged();
  void NotifyShowPool();
  void SendTrackRemoved(const PoolRecordPtr& record);
  void NotifyListRemoved(const TrackListPtr& list);

 protected:
  // Index of the active page for WM_ORGANIZER_LIST_CHANGED; the window overrides it.
  virtual int ActivePageIndex() const { return 0; }
  // Writes MASTER.QSI (MASTERTRACKS.QSI) as it stands when the file does not exist: a declined
  // or empty first scan leaves a catalogue file, so the next start does not ask again.
  void CreatePoolFileIfMissing();
  void CreateListsFileIfMissing();

  // Held by a load or walk of the pool (the track lists) from its start to its end.
  platform::CriticalSection m_trackScanLock;
  platform::CriticalSection m_listScanLock;

 private:
  // Applies the queued tracks or lists; the loads call them, and so do the walks.
  void DrainPendingTracks();
  void DrainPendingLists();
  // AddPoolTrack and AddTrackListFile(path, true) past their cancel check. A queued addition
  // was the user's own, not part of a walk: a cancel meant for a walk does not drop it.
  int TakeIntoPool(const std::string& path, PoolRecordPtr* record);
  int RegisterTrackList(const std::string& path);
  // The catalogue's own track lists lie in its SongList folder, where it makes them; a list
  // anywhere else is the user's.
  ListFileOwner OwnerOf(const std::string& path) const;
  // A new list read from path with a serial of its own; null for a file of the user's that does
  // not load whole.
  TrackListPtr ReadTrackListFile(const std::string& path, ListFileOwner owner);
  // Enters a record for pool entry index (model lock held).
  PoolRecordPtr MakeRecordLocked(int index) REQUIRES(m_modelLock);
  // The pool index of record when its path is one the code page cannot hold; -1 otherwise.
  int UnnamedPoolEntryOf(const PoolRecordPtr& record) const REQUIRES(m_changeLock);
  // Indices of the pool entries that name path (IsSamePath), found through the records, whose
  // paths are unpacked already: a removal of thousands from a big pool unpacked every entry for
  // each track.
  std::vector<int> PoolEntriesNaming(const std::string& path) const REQUIRES(m_changeLock);
  PoolRecordPtr FindPoolTrackLocked(const std::string& path) const REQUIRES_SHARED(m_modelLock);
  TrackListPtr FindTrackListLocked(const std::string& path) const REQUIRES_SHARED(m_modelLock);
  // Entries of a catalogue file this process added or removed since it last read or wrote it, by
  // their keys (CatalogueList::EntryKey).
  struct FileChanges {
    std::set<std::string> added;
    std::set<std::string> removed;
    std::optional<platform::FileVersion> version;  // the file as last read or written
    void Add(const std::string& path) {
      removed.erase(path);
      added.insert(path);
    }
    void Remove(const std::string& path) {
      added.erase(path);
      removed.insert(path);
    }
  };
  // Locks the folder against the other processes' reads and writes of the catalogue files.
  bool LockFolder(platform::FileLock& lock) const;
  // What merging the file's entries into this process's list changes: the list's entries that
  // another process removed, and the file's entries that another process added.
  struct MergePlan {
    std::vector<int> gone;    // indices in the list
    std::vector<int> joined;  // indices in the file
  };
  static MergePlan PlanMerge(const CatalogueList& list, const CatalogueList& disk, const FileChanges& changes);
  // Takes in what another process wrote to the file since this one last read or wrote it: its
  // additions join, its removals go, this process's own changes stand. False when the file
  // could not be read now.
  bool TakeInFile(CatalogueList& list, const FileChanges& changes, void (COrganizerCatalogue::*merge)(const CatalogueList&));
  void MergePoolFrom(const CatalogueList& disk) REQUIRES(m_changeLock);
  void MergeListsFrom(const CatalogueList& disk) REQUIRES(m_changeLock);
  bool SaveListOfLists() REQUIRES(m_changeLock);
  bool SaveListOfListsLocked() REQUIRES(m_changeLock);
  // One change of the list of lists: the entry that names from (empty: none, a new entry) comes
  // to name to (empty: the entry goes). A new entry is made only for a path no entry names.
  struct ListsEdit {
    std::string from;
    std::string to;
  };
  // What EditListOfLists changed, so that changes whose save failed can be taken back.
  struct ListsEditsMade {
    struct EntryChange {
      int index;           // where the entry was
      std::string before;  // its path as the entry held it; empty: the change appended it
      std::string after;   // the path it names now; empty: the change removed it
    };
    FileChanges changesBefore;
    std::vector<EntryChange> entries;
  };
  // Makes the edits in memory, in order, and records them as this process's changes; the caller
  // saves the list of lists.
  ListsEditsMade EditListOfLists(const std::vector<ListsEdit>& edits) REQUIRES(m_changeLock);
  // The list of lists in memory as it was before the edits (what another process wrote, taken
  // in by the failed save, stays).
  void TakeBackListOfLists(const ListsEditsMade& edits) REQUIRES(m_changeLock);
  // A list another took the place of, already out of the set: the pages are told it was removed,
  // and the pool becomes current when it was.
  void AnnounceReplacedList(const TrackListPtr& list) REQUIRES(m_changeLock);
  // Removes what writers killed before their rename left behind; a write in progress, of this
  // process or another (the player's own list saves take no folder lock), keeps its file.
  void RemoveUnfinishedWrites() const;
  // Writes a list whose file the folder lock already guards; SaveList takes the lock itself.
  // The change lock keeps the entries still while the file is written; no model lock is held.
  bool WriteList(CatalogueList& list) REQUIRES(m_changeLock);
  void SavePool() REQUIRES(m_changeLock);
  void SavePoolNowOrLater() REQUIRES(m_changeLock);
  bool SaveList(CatalogueList& list) REQUIRES(m_changeLock);
  // Renames and saves the list with tracks' entries (null: its own).
  bool StoreTrackList(const TrackListPtr& list, const media::CSongList* tracks, const std::string& newName, bool overwrite);
  void InsertListLocked(const TrackListPtr& list) REQUIRES(m_modelLock);
  void EraseListLocked(const TrackListPtr& list) REQUIRES(m_modelLock);
  int IndexOfListsEntry(const std::string& path) const;
  // The entry of list for path: index when it names path, else the first that does; -1.
  static int EntryFor(const CatalogueList& list, int index, const std::string& path);
  uint64_t NextSerial() { return ++m_lastSerial; }

  // Set at construction.
  std::string m_folder;
  std::string m_poolPath;
  std::string m_listsPath;

  // Locks, in the order they are taken: a scan lock (protected), then the change lock, then a queue lock
  // or the filter lock, then the model lock.
  platform::CriticalSection m_changeLock ACQUIRED_AFTER(m_trackScanLock, m_listScanLock);
  platform::CriticalSection m_trackQueueLock ACQUIRED_AFTER(m_changeLock);
  platform::CriticalSection m_listQueueLock ACQUIRED_AFTER(m_changeLock);
  platform::CriticalSection m_filterLock ACQUIRED_AFTER(m_changeLock);
  mutable platform::ReaderWriterLock m_modelLock ACQUIRED_AFTER(m_trackQueueLock, m_listQueueLock, m_filterLock);

  // Guarded by the queue locks.
  bool m_trackScanPending GUARDED_BY(m_trackQueueLock) = true;
  bool m_listScanPending GUARDED_BY(m_listQueueLock) = true;
  std::vector<std::string> m_pendingTracks GUARDED_BY(m_trackQueueLock);
  std::vector<std::string> m_pendingLists GUARDED_BY(m_listQueueLock);

  // The model: changed under the change lock, with the model lock exclusive while memory
  // changes; read under the model lock shared (or under the change lock by the changer).
  TrackListPtr m_pool;
  TrackListPtr m_listOfLists;
  std::vector<PoolRecordPtr> m_records GUARDED_BY(m_modelLock);  // one per pool entry, in order
  std::unique_ptr<PoolPathIndex> m_index PT_GUARDED_BY(m_modelLock);
  std::set<TrackListPtr, TrackListLess> m_lists GUARDED_BY(m_modelLock);
  std::unordered_map<uint64_t, TrackListPtr> m_listsBySerial GUARDED_BY(m_modelLock);
  TrackListPtr m_currentList GUARDED_BY(m_modelLock);

  // Owned by the changing thread (the change lock).
  int m_batchDepth GUARDED_BY(m_changeLock) = 0;
  bool m_poolDirty GUARDED_BY(m_changeLock) = false;
  int64_t m_lastPoolSaveMs GUARDED_BY(m_changeLock) = 0;
  FileChanges m_poolChanges GUARDED_BY(m_changeLock);
  FileChanges m_listChanges GUARDED_BY(m_changeLock);

  std::atomic<uint64_t> m_lastSerial{0};
  std::atomic<bool> m_cancel{false};
  std::atomic<bool> m_driveScanRunning{false};
  std::atomic<bool> m_writeFailed{false};
  std::atomic<bool> m_poolChanged{false};
  std::atomic<int> m_importsRunning{0};
  // Case-folded paths RemovePoolTrack took out, guarded by their own lock.
  mutable platform::CriticalSection m_removedLock;
  std::set<std::string> m_removedOnPurpose GUARDED_BY(m_removedLock);

  // The page windows, set by the window on the user-interface thread.
  std::atomic<platform::HWND> m_pages[3] = {nullptr, nullptr, nullptr};
};

// A batch of pool changes for the guard's lifetime (BeginPoolBatch, EndPoolBatch).
class PoolBatch {
 public:
  explicit PoolBatch(COrganizerCatalogue& catalogue) : m_catalogue(catalogue) { m_catalogue.BeginPoolBatch(); }
  ~PoolBatch() { m_catalogue.EndPoolBatch(); }
  PoolBatch(const PoolBatch&) = delete;
  PoolBatch& operator=(const PoolBatch&) = delete;

 private:
  COrganizerCatalogue& m_catalogue;
};

}  // namespace organizer
