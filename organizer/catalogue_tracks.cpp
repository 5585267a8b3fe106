// COrganizerCatalogue: the track pool's load, additions and removals.
#include <algorithm>
#include <chrono>

#include "media/text_field.h"
#include "organizer/catalogue_path_index.h"
#include "organizer/organizer_catalogue.h"
#include "organizer/track_paths.h"
#include "organizer/track_state.h"
#include "platform/ansi_text.h"
#include "platform/file_system.h"

namespace organizer {
namespace {

constexpr int64_t kBatchSaveIntervalMs = 1000;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Removes the elements at the ascending indices in one pass.
template <typename T>
void EraseIndices(std::vector<T>& items, const std::vector<int>& ascending) {
  size_t next = 0;
  size_t kept = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (next < ascending.size() && static_cast<size_t>(ascending[next]) == i) {
      ++next;
      continue;
    }
    if (kept != i) items[kept] = std::move(items[i]);
    ++kept;
  }
  items.resize(kept);
}

// Indices of the list's entries that name the path.
std::vector<int> EntriesNaming(const CatalogueList& list, const std::string& path) {
  std::vector<int> found;
  for (int i = 0; i < list.GetCount(); ++i) {
    if (IsSamePath(list.EntryPath(i), path)) found.push_back(i);
  }
  return found;
}

// Indices of the list's entries whose key is key.
std::vector<int> EntriesKeyed(const CatalogueList& list, const std::string& key) {
  std::vector<int> found;
  for (int i = 0; i < list.GetCount(); ++i) {
    if (list.EntryKey(i) == key) found.push_back(i);
  }
  return found;
}

// The entry the file gives; nothing when the file is not a track the pool can take: missing,
// unreadable, not a regular file (a FIFO is never waited for) or a path the entry cannot hold,
// which is never stored cut or as a missing file. The read itself checks the file's type, so
// the path is walked once. One list, never changed, serves every thread as the builder.
std::optional<media::songlist_entry> ReadTrackEntry(const std::string& path) {
  static const media::CSongList builder;
  if (path.size() > kMaxEntryPathLength) return std::nullopt;
  std::string text = "local|";
  if (builder.BuildEntryFromReadableFile(path, text) != 1) return std::nullopt;
  media::songlist_entry record{};
  media::UnpackSongListEntry(text, builder.GetVersion(), record);
  return record;
}

}  // namespace

PoolRecordPtr COrganizerCatalogue::MakeRecordLocked(int index) {
  auto record = std::make_shared<PoolRecord>();
  media::songlist_entry unpacked{};
  m_pool->GetEntry(index, unpacked);
  record->entry = PoolEntry::FromRecord(unpacked);
  if (record->entry.path.empty()) record->entry.path = m_pool->EntryPath(index);
  record->foldedPathHash = CaseFoldHash(record->entry.path);
  record->serial = NextSerial();
  if (m_pool->HoldsEntryPathWhole(index)) {
    m_index->Insert(record);
  } else {
    m_index->InsertUnnamed(record);
  }
  return record;
}

std::vector<int> COrganizerCatalogue::PoolEntriesNaming(const std::string& path) const {
  // Paths the same but for letter case have the same folded hash.
  const size_t hash = CaseFoldHash(path);
  platform::SharedLock lock(m_modelLock);
  std::vector<int> found;
  for (size_t i = 0; i < m_records.size(); ++i) {
    const PoolRecord& record = *m_records[i];
    if (record.foldedPathHash == hash && IsSamePath(record.entry.path, path)) found.push_back(static_cast<int>(i));
  }
  return found;
}

int COrganizerCatalogue::UnnamedPoolEntryOf(const PoolRecordPtr& record) const {
  platform::SharedLock lock(m_modelLock);
  const auto at = std::find(m_records.begin(), m_records.end(), record);
  if (at == m_records.end()) return -1;
  const int index = static_cast<int>(at - m_records.begin());
  return m_pool->HoldsEntryPathWhole(index) ? -1 : index;
}

bool COrganizerCatalogue::LoadTrackPool() {
  platform::ScopedLock scan(m_trackScanLock);
  if (!IsTrackScanPending()) return false;
  platform::ScopedLock change(m_changeLock);
  ClearPool();

  CatalogueList loaded;
  {
    platform::FileLock lock;
    LockFolder(lock);
    RemoveUnfinishedWrites();
    loaded.LoadFile(m_poolPath, ListFileOwner::kCatalogue);
    m_poolChanges = {};
    if (loaded.LoadReadError() == 0) m_poolChanges.version = platform::GetFileVersion(m_poolPath);
  }
  // Every entry stays, whether its file is there or not: a file that is away (moved for a while,
  // a drive or share not mounted) is shown as missing and leaves the pool only by the user's
  // command. The state comes from the file system alone; no file is read.
  {
    platform::ExclusiveLock lock(m_modelLock);
    m_pool->TakeContents(loaded);
    m_records.reserve(static_cast<size_t>(m_pool->GetCount()));
    for (int i = 0; i < m_pool->GetCount(); ++i) {
      PoolRecordPtr record = MakeRecordLocked(i);
      record->state.store(GetPoolTrackState(record->entry.path));
      m_records.push_back(std::move(record));
    }
  }
  // Written only when the file could not be read whole (the entries read are kept under its
  // name, the damaged file moved aside), or with the queued additions (the batch that drains
  // them saves once at its end): a load writes nothing else, so a catalogue in a read-only
  // folder loads as well and a listing leaves the folder as it was.
  m_poolDirty = m_poolDirty || loaded.LoadLeftChanges();
  DrainPendingTracks();
  return true;
}

void COrganizerCatalogue::DrainPendingTracks() {
  BeginPoolBatch();
  for (;;) {
    std::vector<std::string> queued;
    {
      platform::ScopedLock queue(m_trackQueueLock);
      if (m_pendingTracks.empty()) {
        // Additions from now on go straight into the pool.
        m_trackScanPending = false;
        break;
      }
      queued.swap(m_pendingTracks);
    }
    for (const std::string& path : queued) {
      PoolRecordPtr record;
      if (TakeIntoPool(path, &record) == kAddAdded) {
        NotifyTrackAdded(record);
      } else {
        NotifyTrackUpdated(record);
      }
    }
  }
  EndPoolBatch();
}

bool COrganizerCatalogue::AddTrackFile(const std::string& path, PoolRecordPtr* record) {
  if (IsCancelled()) return false;
  if (!IsTrackFileName(path, m_driveScanRunning.load())) return false;
  if (IsTrackScanPending()) {
    // Read before queueing, outside the lock: a file that cannot be read is not queued.
    const bool readable = ReadTrackEntry(path).has_value();
    platform::ScopedLock queue(m_trackQueueLock);
    if (m_trackScanPending) {
      if (readable) m_pendingTracks.push_back(path);
      return false;
    }
  }
  platform::ScopedLock change(m_changeLock);
  PoolRecordPtr found;
  const int result = AddPoolTrack(path, &found);
  if (result == kAddAdded) {
    NotifyTrackAdded(found);
  } else {
    NotifyTrackUpdated(found);
  }
  if (found && record) *record = found;
  return result == kAddAdded;
}

int COrganizerCatalogue::AddPoolTrack(const std::string& path, PoolRecordPtr* record) {
  if (IsCancelled()) return kAddCancelled;
  return TakeIntoPool(path, record);
}

int COrganizerCatalogue::TakeIntoPool(const std::string& given, PoolRecordPtr* record) {
  // The pool holds a file under the one spelling the system gives back for it.
  const std::string path = platform::PathAsTheSystemSpellsIt(given);
  if (!IsTrackFileName(path, m_driveScanRunning.load())) return kAddNotTaken;
  if (path.size() > kMaxEntryPathLength) return kAddNotTaken;
  platform::ScopedLock change(m_changeLock);
  if (PoolRecordPtr known = FindPoolTrack(path)) {
    // A known path counts only while its file is there; a new one is checked by its read.
    if (!platform::FileExists(path)) return kAddNotTaken;
    if (record) *record = std::move(known);
    return kAddKnown;
  }
  const std::optional<media::songlist_entry> entry = ReadTrackEntry(path);
  if (!entry) return kAddNotTaken;
  PoolRecordPtr added;
  {
    platform::ExclusiveLock lock(m_modelLock);
    const int index = m_pool->GetCount();
    m_pool->InsertEntry(index, &*entry);
    m_pool->AddToTotalTime(entry->duration);
    added = MakeRecordLocked(index);
    m_records.push_back(added);
  }
  m_poolChanges.Add(path);
  m_poolChanged.store(true);
  SavePoolNowOrLater();
  {
    // Back in the pool: should it go missing later, its lists may ask about it again.
    platform::ScopedLock removed(m_removedLock);
    m_removedOnPurpose.erase(CaseFoldKey(path));
  }
  if (record) *record = std::move(added);
  return kAddAdded;
}

int COrganizerCatalogue::RemovePoolTrack(const PoolRecordPtr& record) {
  if (!record) return 0;
  PoolRecordPtr mapped;
  {
    platform::ScopedLock change(m_changeLock);
    const std::string path = record->entry.path;
    // A path the code page cannot hold is no name of the track: the record itself is, and only
    // its own entry goes.
    const int unnamedAt = UnnamedPoolEntryOf(record);
    mapped = unnamedAt >= 0 ? record : FindPoolTrack(path);
    if (!mapped) return 0;
    const std::vector<int> inPool = unnamedAt >= 0 ? std::vector<int>{unnamedAt} : PoolEntriesNaming(path);
    const TrackListPtr current = GetCurrentList();
    const bool listCurrent = current && current != m_pool;
    std::vector<int> inList;
    if (listCurrent) inList = unnamedAt >= 0 ? EntriesKeyed(*current, m_pool->EntryKey(unnamedAt)) : EntriesNaming(*current, path);
    {
      platform::ExclusiveLock lock(m_modelLock);
      for (int index : inPool) m_index->Erase(m_records[static_cast<size_t>(index)]);
      m_index->Erase(mapped);
      for (int index : inPool) m_poolChanges.Remove(m_pool->EntryKey(index));
      m_pool->RemoveEntriesAt(inPool);
      EraseIndices(m_records, inPool);
      if (!inList.empty()) current->RemoveEntriesAt(inList);
    }
    SavePoolNowOrLater();
    if (!inList.empty()) SaveList(*current);
    platform::ScopedLock removed(m_removedLock);
    m_removedOnPurpose.insert(CaseFoldKey(path));
  }
  // Sent once the change lock is free: a page's thread that waits for it meanwhile (the
  // user-interface thread adding a track) would otherwise hold up the send for its whole bound.
  SendTrackRemoved(mapped);
  return 1;
}

bool COrganizerCatalogue::WasRemovedOnPurpose(const std::string& path) const {
  platform::ScopedLock removed(m_removedLock);
  return m_removedOnPurpose.contains(CaseFoldKey(path));
}

bool COrganizerCatalogue::RemoveMissingPoolTracks() {
  platform::ScopedLock change(m_changeLock);
  std::vector<int> gone;
  for (int i = 0; i < m_pool->GetCount(); ++i) {
    // A path with letters the code page lacks reaches no file in this run: its file is not gone.
    if (m_pool->HoldsEntryPathWhole(i) && IsFileGoneForGood(m_pool->EntryPath(i))) gone.push_back(i);
  }
  if (gone.empty()) return false;
  {
    // The records stay alive for as long as a page still holds them.
    platform::ExclusiveLock lock(m_modelLock);
    for (int index : gone) {
      m_index->Erase(m_records[static_cast<size_t>(index)]);
      m_poolChanges.Remove(m_pool->EntryKey(index));
    }
    m_pool->RemoveEntriesAt(gone);
    EraseIndices(m_records, gone);
  }
  SavePool();
  return true;
}

void COrganizerCatalogue::ClearPool() {
  platform::ScopedLock change(m_changeLock);
  platform::ExclusiveLock lock(m_modelLock);
  for (int i = 0; i < m_pool->GetCount(); ++i) m_poolChanges.Remove(m_pool->EntryKey(i));
  m_records.clear();
  m_index->Clear();
  m_pool->RemoveAll();
  m_pool->RecomputeTotalTime();
}

void COrganizerCatalogue::CreatePoolFileIfMissing() {
  platform::ScopedLock change(m_changeLock);
  if (!m_poolPath.empty() && !platform::FileExists(m_poolPath)) SavePool();
}

void COrganizerCatalogue::BeginPoolBatch() {
  platform::ScopedLock change(m_changeLock);
  if (m_batchDepth++ == 0) m_lastPoolSaveMs = NowMs();
}

bool COrganizerCatalogue::EndPoolBatch() {
  platform::ScopedLock change(m_changeLock);
  if (m_batchDepth > 0 && --m_batchDepth == 0 && m_poolDirty) SavePool();
  return !m_poolDirty;
}

bool COrganizerCatalogue::SaveUnsavedPool() {
  platform::ScopedLock change(m_changeLock);
  if (m_batchDepth == 0 && m_poolDirty) SavePool();
  return !m_poolDirty;
}

void COrganizerCatalogue::SavePoolNowOrLater() {
  if (m_batchDepth == 0) {
    SavePool();
    return;
  }
  m_poolDirty = true;
  if (NowMs() - m_lastPoolSaveMs >= kBatchSaveIntervalMs) SavePool();
}

void COrganizerCatalogue::SavePool() {
  m_lastPoolSaveMs = NowMs();
  platform::FileLock lock;
  if (!LockFolder(lock) || !TakeInFile(*m_pool, m_poolChanges, &COrganizerCatalogue::MergePoolFrom)) {
    m_poolDirty = true;
    m_writeFailed.store(true);
    return;
  }
  m_poolDirty = !WriteList(*m_pool);
  if (m_poolDirty) return;
  m_poolChanges = {};
  m_poolChanges.version = platform::GetFileVersion(m_poolPath);
}

void COrganizerCatalogue::MergePoolFrom(const CatalogueList& disk) {
  const MergePlan plan = PlanMerge(*m_pool, disk, m_poolChanges);
  const std::vector<int>& gone = plan.gone;
  const std::vector<int>& joined = plan.joined;
  if (gone.empty() && joined.empty()) return;
  std::vector<PoolRecordPtr> removed;
  std::vector<PoolRecordPtr> added;
  {
    platform::ExclusiveLock lock(m_modelLock);
    for (int index : gone) {
      removed.push_back(m_records[static_cast<size_t>(index)]);
      m_index->Erase(removed.back());
    }
    m_pool->RemoveEntriesAt(gone);
    EraseIndices(m_records, gone);
    for (int i : joined) {
      const int index = m_pool->GetCount();
      m_pool->InsertEntryFrom(index, disk, i);
      m_pool->AddToTotalTime(disk.EntryDuration(i));
      added.push_back(MakeRecordLocked(index));
      m_records.push_back(added.back());
    }
  }
  m_poolChanged.store(true);
  for (const PoolRecordPtr& record : removed) SendTrackRemoved(record);
  for (const PoolRecordPtr& record : added) NotifyTrackAdded(record);
}

bool COrganizerCatalogue::SaveList(CatalogueList& list) {
  platform::FileLock lock;
  if (!LockFolder(lock)) {
    m_writeFailed.store(true);
    return false;
  }
  return WriteList(list);
}

bool COrganizerCatalogue::WriteList(CatalogueList& list) {
  // The changer holds the change lock, so the entries stand still while the file is written
  // and no model lock is held across the disk: readers and the model's other users go on
  // beside the write. A list whose recorded path is still to be set (its file could not be
  // read) is written from a copy, and takes the path under the exclusive lock afterwards.
  bool saved = false;
  if (list.GetPath() == list.FilePath()) {
    saved = list.SaveFile();
  } else {
    CatalogueList written;
    written.TakeContents(list);
    saved = written.SaveFile();
    if (saved) {
      platform::ExclusiveLock lock(m_modelLock);
      list.TakeContents(written);
    }
  }
  if (saved) return true;
  m_writeFailed.store(true);
  return false;
}

}  // namespace organizer
