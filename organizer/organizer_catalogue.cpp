// COrganizerCatalogue: construction, lookups, snapshots, the current list and the change
// messages. Loads and changes of tracks and of track lists are in catalogue_tracks.cpp and
// catalogue_lists.cpp.
#include "organizer/organizer_catalogue.h"

#include <set>

#include "foundation/app_profile.h"
#include "foundation/program_folders.h"
#include "media/text_field.h"
#include "organizer/catalogue_path_index.h"
#include "organizer/organizer_messages.h"
#include "organizer/track_paths.h"
#include "platform/ansi_text.h"
#include "platform/ascii_case.h"
#include "platform/file_system.h"
#include "platform/window_messages.h"

namespace organizer {
namespace {

// The profile section and value under which ReadFilterName and WriteFilterName keep the name of
// the Track Pool filter's list.
constexpr const char* kSettingsSection = "Settings";
constexpr const char* kFilterValue = "Track Pool Filter";

// Only a result of 1 from GetSongListDir counts as a folder. Any other result gives an empty
// folder, which leaves the catalogue with no file paths and makes LockFolder fail.
std::string DefaultSongListFolder() {
  std::string folder;
  return foundation::GetSongListDir(folder) == 1 ? folder : std::string();
}

}  // namespace

bool TrackListLess::operator()(const TrackListPtr& a, const TrackListPtr& b) const {
  const int byName = a->GetName().compare(b->GetName());
  if (byName != 0) return byName < 0;
  return a->FilePath() < b->FilePath();
}

// A given folder gets a trailing separator so the file names can be appended to it directly. An
// empty folder falls back to the SongList folder.
COrganizerCatalogue::COrganizerCatalogue(std::string songListFolder)
    : m_folder(songListFolder.empty() ? DefaultSongListFolder() : platform::WithTrailingSeparator(std::move(songListFolder))),
      m_pool(std::make_shared<CatalogueList>()),
      m_listOfLists(std::make_shared<CatalogueList>()),
      m_index(std::make_unique<PoolPathIndex>()) {
  // With no folder, the pool and list-of-lists paths stay empty and no folder is created.
  if (!m_folder.empty()) {
    platform::CreateFolderTree(m_folder);
    m_poolPath = m_folder + kPoolFileName;
    m_listsPath = m_folder + kListsFileName;
  }
  m_pool->SetFilePath(m_poolPath);
  m_listOfLists->SetFilePath(m_listsPath);
  // m_lastSerial starts at 0 and NextSerial increments before it returns, so the pool gets 1 and
  // the list of lists gets 2. No list ever has serial 0, which the notifications send for a null
  // list.
  m_pool->SetSerial(NextSerial());
  m_listOfLists->SetSerial(NextSerial());
}

COrganizerCatalogue::~COrganizerCatalogue() = default;

bool COrganizerCatalogue::LockFolder(platform::FileLock& lock) const {
  return !m_folder.empty() && lock.Acquire(m_folder + kLockFileName, true);
}

// Each key is compared as a string. For example, take a list {a, b}, a disk file {b, c} and a in
// changes.added: a stays because this process added it, and c joins. ours.insert(...).second also
// keeps a key that appears twice on disk from joining twice. A key this process removed never
// joins.
COrganizerCatalogue::MergePlan COrganizerCatalogue::PlanMerge(const CatalogueList& list, const CatalogueList& disk,
                                                              const FileChanges& changes) {
  std::set<std::string> theirs;
  for (int i = 0; i < disk.GetCount(); ++i) theirs.insert(disk.EntryKey(i));
  MergePlan plan;
  std::set<std::string> ours;
  for (int i = 0; i < list.GetCount(); ++i) {
    const std::string path = list.EntryKey(i);
    ours.insert(path);
    if (!theirs.contains(path) && !changes.added.contains(path)) plan.gone.push_back(i);
  }
  for (int i = 0; i < disk.GetCount(); ++i) {
    const std::string path = disk.EntryKey(i);
    if (!changes.removed.contains(path) && ours.insert(path).second) plan.joined.push_back(i);
  }
  return plan;
}

// changes.version is empty until the file has been read or written, so the comparison then fails
// and the file is loaded. The list is marked writable only when the file parsed whole. A cut
// file's entries are merged, but the list stays as it was.
bool COrganizerCatalogue::TakeInFile(CatalogueList& list, const FileChanges& changes,
                                     void (COrganizerCatalogue::*merge)(const CatalogueList&)) {
  if (platform::GetFileVersion(list.FilePath()) == changes.version) return true;
  CatalogueList disk;
  const bool parsed = disk.Load(list.FilePath()) == 0;
  if (!parsed && disk.LoadReadError() != 0) return false;
  // The entries of a cut file that were read whole count like any other.
  (this->*merge)(disk);
  if (parsed) list.MarkWritable();
  return true;
}

void COrganizerCatalogue::SetPageWindows(platform::HWND trackPool, platform::HWND trackLists, platform::HWND recordTracks) {
  m_pages[0].store(trackPool);
  m_pages[1].store(trackLists);
  m_pages[2].store(recordTracks);
}

// A page outside 0 to 2 is ignored.
void COrganizerCatalogue::SetPageWindow(int page, platform::HWND window) {
  if (page >= 0 && page < 3) m_pages[page].store(window);
}

bool COrganizerCatalogue::IsTrackScanPending() const {
  // The queue locks are not mutable, so these const readers cast the constness away to lock them.
  platform::ScopedLock lock(const_cast<platform::CriticalSection&>(m_trackQueueLock));
  return m_trackScanPending;
}

bool COrganizerCatalogue::IsListScanPending() const {
  platform::ScopedLock lock(const_cast<platform::CriticalSection&>(m_listQueueLock));
  return m_listScanPending;
}

// Each flag is read under its queue lock, and that lock is released before loading. The loads take
// the scan and change locks, which come before the queue locks in the lock order.
void COrganizerCatalogue::KeepQueuedAdditions() {
  bool tracksQueued = false;
  bool listsQueued = false;
  {
    platform::ScopedLock queue(m_trackQueueLock);
    tracksQueued = m_trackScanPending && !m_pendingTracks.empty();
  }
  {
    platform::ScopedLock queue(m_listQueueLock);
    listsQueued = m_listScanPending && !m_pendingLists.empty();
  }
  if (tracksQueued) LoadTrackPool();
  if (listsQueued) LoadTrackLists();
}

// ---- Lookups ----

PoolRecordPtr COrganizerCatalogue::FindPoolTrackLocked(const std::string& path) const {
  return m_index->Find(path);
}

PoolRecordPtr COrganizerCatalogue::FindPoolTrack(const std::string& path) const {
  platform::SharedLock lock(m_modelLock);
  return FindPoolTrackLocked(path);
}

PoolRecordPtr COrganizerCatalogue::FindPoolTrackBySerial(uint64_t serial) const {
  platform::SharedLock lock(m_modelLock);
  return m_index->FindBySerial(serial);
}

// The set is ordered by name, not by path, so a lookup by path walks every list. IsSamePath
// decides what counts as a match.
TrackListPtr COrganizerCatalogue::FindTrackListLocked(const std::string& path) const {
  for (const TrackListPtr& list : m_lists) {
    if (IsSamePath(list->FilePath(), path)) return list;
  }
  return nullptr;
}

// A null list argument only asks whether the path is held.
bool COrganizerCatalogue::FindTrackList(const std::string& path, TrackListPtr* list) const {
  platform::SharedLock lock(m_modelLock);
  TrackListPtr found = FindTrackListLocked(path);
  if (!found) return false;
  if (list) *list = std::move(found);
  return true;
}

TrackListPtr COrganizerCatalogue::FindTrackListObject(const CatalogueList* list) const {
  if (list == nullptr) return nullptr;
  // The pointer may name a list that has gone (a tree item's data): it is compared, never read.
  platform::SharedLock lock(m_modelLock);
  for (const auto& [serial, held] : m_listsBySerial) {
    if (held.get() == list) return held;
  }
  return nullptr;
}

TrackListPtr COrganizerCatalogue::FindTrackListBySerial(uint64_t serial) const {
  platform::SharedLock lock(m_modelLock);
  auto it = m_listsBySerial.find(serial);
  return it == m_listsBySerial.end() ? nullptr : it->second;
}

// The vector holds shared pointers, so the records stay valid for the caller after the model
// changes.
std::vector<PoolRecordPtr> COrganizerCatalogue::SnapshotPool() const {
  platform::SharedLock lock(m_modelLock);
  return m_records;
}

std::vector<TrackListPtr> COrganizerCatalogue::SnapshotTrackLists() const {
  platform::SharedLock lock(m_modelLock);
  return std::vector<TrackListPtr>(m_lists.begin(), m_lists.end());
}

// The copy is given the list's path and serial, and its total time is recomputed from the copied
// entries, so a page can use the copy in place of the list.
std::unique_ptr<CatalogueList> COrganizerCatalogue::CopyTrackList(const TrackListPtr& list) const {
  if (!list) return nullptr;
  platform::SharedLock lock(m_modelLock);
  auto copy = std::make_unique<CatalogueList>();
  copy->Copy(*list);
  copy->SetFilePath(list->FilePath());
  copy->SetSerial(list->GetSerial());
  copy->RecomputeTotalTime();
  return copy;
}

int64_t COrganizerCatalogue::GetPoolTotalTime() const {
  platform::SharedLock lock(m_modelLock);
  return m_pool->GetTotalTime();
}

// ---- Current list ----

TrackListPtr COrganizerCatalogue::GetCurrentList() const {
  platform::SharedLock lock(m_modelLock);
  return m_currentList;
}

// Before LoadFilter runs, m_currentList is null, and this returns true.
bool COrganizerCatalogue::IsTrackListCurrent() const {
  platform::SharedLock lock(m_modelLock);
  return m_currentList != m_pool;
}

void COrganizerCatalogue::SelectPoolAsCurrent() {
  {
    platform::ExclusiveLock lock(m_modelLock);
    m_currentList = m_pool;
  }
  NotifyShowPool();
}

// The pages hear of the change only when SetCurrentList accepted the list.
void COrganizerCatalogue::SelectListAsCurrent(const TrackListPtr& list) {
  if (SetCurrentList(list)) NotifyCurrentListChanged();
}

bool COrganizerCatalogue::SetCurrentList(const TrackListPtr& list) {
  platform::ExclusiveLock lock(m_modelLock);
  if (!list || (list != m_pool && m_lists.count(list) == 0)) return false;
  m_currentList = list;
  return true;
}

// AnsiCutLength gives the byte count to keep: at most kMaxListNameLength, ending at a whole
// letter.
std::string COrganizerCatalogue::CutListName(std::string_view name) {
  return std::string(name.substr(0, platform::AnsiCutLength(name, kMaxListNameLength)));
}

std::string COrganizerCatalogue::GetCurrentListName() const {
  platform::SharedLock lock(m_modelLock);
  return m_currentList ? CutListName(m_currentList->GetName()) : std::string();
}

std::string COrganizerCatalogue::ReadFilterName() {
  return CAppProfile::Program().GetProfileString(kSettingsSection, kFilterValue, "");
}

void COrganizerCatalogue::WriteFilterName(const std::string& name) {
  CAppProfile::Program().WriteProfileString(kSettingsSection, kFilterValue, name.c_str());
}

// The filter lock lets only one caller choose. A current list already set skips the profile read,
// which takes no model lock. m_currentList is checked again under the exclusive lock because
// another thread may have chosen one in between. The pool is current even when the saved name is
// empty or matches nothing.
void COrganizerCatalogue::LoadFilter() {
  platform::ScopedLock filter(m_filterLock);
  if (GetCurrentList()) return;
  const std::string wanted = ReadFilterName();
  platform::ExclusiveLock lock(m_modelLock);
  if (m_currentList) return;
  m_currentList = m_pool;
  if (wanted.empty()) return;
  // Names that differ only in letter case may both be lists: the one saved is chosen before the
  // first that matches it without case.
  TrackListPtr caseOnly;
  // List names are cut before comparing, like the name SaveFilter stores. For example, with "Rock"
  // before "rock" in set order and "rock" saved, the exact "rock" is chosen.
  for (const TrackListPtr& list : m_lists) {
    const std::string name = CutListName(list->GetName());
    if (name == wanted) {
      m_currentList = list;
      return;
    }
    if (!caseOnly && platform::EqualsIgnoringAsciiCase(name, wanted)) caseOnly = list;
  }
  if (caseOnly) m_currentList = caseOnly;
}

// Nothing is written while no list is current, so the saved name stays.
void COrganizerCatalogue::SaveFilter() {
  const TrackListPtr current = GetCurrentList();
  if (current) WriteFilterName(CutListName(current->GetName()));
}

// ---- Change messages ----

platform::LRESULT COrganizerCatalogue::PostToPages(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
  // The result is that of the last page only, or 0 when it has no window. For example, with pages
  // 0 and 1 set and page 2 null, the result is 0 even if both posts succeeded.
  platform::LRESULT result = 0;
  for (const auto& page : m_pages) {
    const platform::HWND window = page.load();
    result = window ? platform::PostMessage(window, message, wParam, lParam) : 0;
  }
  return result;
}

void COrganizerCatalogue::NotifyTrackAdded(const PoolRecordPtr& record) {
  // A null record is posted as serial 0.
  PostToPages(WM_ORGANIZER_TRACK_ADDED, 1, static_cast<platform::LPARAM>(record ? record->serial : 0));
}

void COrganizerCatalogue::NotifyListAdded(const TrackListPtr& list) {
  PostToPages(WM_ORGANIZER_LIST_ADDED, 1, static_cast<platform::LPARAM>(list ? list->GetSerial() : 0));
}

void COrganizerCatalogue::NotifyTrackUpdated(const PoolRecordPtr& record) {
  PostToPages(WM_ORGANIZER_TRACK_UPDATED, 1, static_cast<platform::LPARAM>(record ? record->serial : 0));
}

void COrganizerCatalogue::NotifyListChanged(const TrackListPtr& list) {
  // wParam carries ActivePageIndex, which the window overrides; the list's serial goes in lParam,
  // or 0 for a null list.
  PostToPages(WM_ORGANIZER_LIST_CHANGED, static_cast<platform::WPARAM>(ActivePageIndex()),
              static_cast<platform::LPARAM>(list ? list->GetSerial() : 0));
}

void COrganizerCatalogue::NotifyListChangedOutside(const TrackListPtr& list) {
  PostToPages(WM_ORGANIZER_LIST_CHANGED, kListChangedOutside, static_cast<platform::LPARAM>(list ? list->GetSerial() : 0));
}

void COrganizerCatalogue::NotifyShowList(int flag, const TrackListPtr& list) {
  PostToPages(WM_ORGANIZER_SHOW_LIST, static_cast<platform::WPARAM>(flag), static_cast<platform::LPARAM>(list ? list->GetSerial() : 0));
}

// Flag 1 with the current list as it stands after the change. A null current list posts serial 0.
void COrganizerCatalogue::NotifyCurrentListChanged() { NotifyShowList(1, GetCurrentList()); }

void COrganizerCatalogue::NotifyShowPool() { PostToPages(WM_ORGANIZER_SHOW_POOL, 0, 0); }

// The record's raw pointer goes in lParam. The caller's shared pointer keeps the record alive
// through every send, because each send returns only after that page has handled the message.
void COrganizerCatalogue::SendTrackRemoved(const PoolRecordPtr& record) {
  // Sent, so that every page has let go of the record's rows before the call returns.
  for (const auto& page : m_pages) {
    const platform::HWND window = page.load();
    if (window) platform::SendMessage(window, WM_ORGANIZER_TRACK_REMOVED, 0, reinterpret_cast<platform::LPARAM>(record.get()));
  }
}

// The serial is posted rather than the pointer, so a page looks the list up again. A list already
// gone from the set is then not found by FindTrackListBySerial.
void COrganizerCatalogue::NotifyListRemoved(const TrackListPtr& list) {
  PostToPages(WM_ORGANIZER_LIST_REMOVED, 1, static_cast<platform::LPARAM>(list ? list->GetSerial() : 0));
}

}  // namespace organizer
