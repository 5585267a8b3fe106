// COrganizerCatalogue: the track lists: their load, additions, new lists, renames and deletions,
// and the list of track lists (MASTERTRACKS.QSI) that names their files.
#include <algorithm>

#include "organizer/organizer_catalogue.h"
#include "organizer/track_paths.h"
#include "platform/ansi_text.h"
#include "platform/file_kept_aside.h"
#include "platform/file_system.h"
#include "platform/safe_files.h"

namespace organizer {
namespace {

constexpr size_t kMaxFolderAndName = 255;

// A relative path in the list of track lists names a file in the SongList folder.
std::string ResolveInFolder(const std::string& folder, const std::string& path) {
  return path.empty() || path.front() == '/' ? path : folder + path;
}

// A file the list of track lists can name: a track list's name, a path an entry holds, there.
bool IsListFileToTake(const std::string& path) {
  return IsTrackListFileName(path) && path.size() <= kMaxEntryPathLength && platform::FileExists(path);
}

}  // namespace

void COrganizerCatalogue::InsertListLocked(const TrackListPtr& list) {
  // Two list objects of one name and file are one member.
  if (m_lists.insert(list).second) m_listsBySerial[list->GetSerial()] = list;
}

void COrganizerCatalogue::EraseListLocked(const TrackListPtr& list) {
  m_lists.erase(list);
  m_listsBySerial.erase(list->GetSerial());
}

int COrganizerCatalogue::IndexOfListsEntry(const std::string& path) const {
  for (int i = 0; i < m_listOfLists->GetCount(); ++i) {
    if (m_listOfLists->HoldsEntryPathWhole(i) && IsSamePath(ResolveInFolder(m_folder, m_listOfLists->EntryPath(i)), path)) return i;
  }
  return -1;
}

bool COrganizerCatalogue::LoadTrackLists() {
  platform::ScopedLock scan(m_listScanLock);
  if (!IsListScanPending()) return false;
  platform::ScopedLock change(m_changeLock);
  {
    platform::ExclusiveLock lock(m_modelLock);
    m_lists.clear();
    m_listsBySerial.clear();
  }
  CatalogueList loaded;
  {
    platform::FileLock lock;
    LockFolder(lock);
    RemoveUnfinishedWrites();
    loaded.LoadFile(m_listsPath, ListFileOwner::kCatalogue);
    m_listChanges = {};
    if (loaded.LoadReadError() == 0) m_listChanges.version = platform::GetFileVersion(m_listsPath);
  }
  // An entry whose file is not there now (deleted, or on a drive or share not mounted) stays in
  // the file and is not loaded; it leaves only when the user deletes the list.
  std::vector<std::string> present;
  for (int i = 0; i < loaded.GetCount(); ++i) {
    const std::string path = ResolveInFolder(m_folder, loaded.EntryPath(i));
    // An entry that names no track list stays as it is and is not loaded.
    if (IsTrackListFileName(path) && platform::FileExists(path)) present.push_back(path);
  }
  {
    platform::ExclusiveLock lock(m_modelLock);
    m_listOfLists->TakeContents(loaded);
  }
  // A list of the user's that no longer loads whole stays out, as one that is away does.
  for (const std::string& path : present) ImportTrackListFile(path, nullptr);
  // Each queued list that joins saves the list of lists itself; the load writes only a file it
  // could not read whole.
  DrainPendingLists();
  if (loaded.LoadLeftChanges()) SaveListOfLists();
  LoadFilter();
  return true;
}

int COrganizerCatalogue::EntryFor(const CatalogueList& list, int index, const std::string& path) {
  if (index >= 0 && index < list.GetCount() && IsSamePath(list.EntryPath(index), path)) return index;
  for (int i = 0; i < list.GetCount(); ++i) {
    if (IsSamePath(list.EntryPath(i), path)) return i;
  }
  return -1;
}

bool COrganizerCatalogue::RemoveTrackListEntry(const TrackListPtr& list, int index, const std::string& path) {
  if (!list) return false;
  platform::ScopedLock change(m_changeLock);
  {
    platform::ExclusiveLock lock(m_modelLock);
    const int entry = EntryFor(*list, index, path);
    if (entry < 0) return false;
    list->RemoveEntriesAt({entry});
  }
  return SaveList(*list);
}

bool COrganizerCatalogue::ReplaceTrackListEntry(const TrackListPtr& list, int index, const std::string& path, const std::string& newPath) {
  if (!list) return false;
  platform::ScopedLock change(m_changeLock);
  {
    platform::ExclusiveLock lock(m_modelLock);
    const int entry = EntryFor(*list, index, path);
    if (entry < 0 || list->SetPath(entry, newPath) != 0) return false;
    list->RecomputeTotalTime();
  }
  return SaveList(*list);
}

void COrganizerCatalogue::CreateListsFileIfMissing() {
  platform::ScopedLock change(m_changeLock);
  if (!m_listsPath.empty() && !platform::FileExists(m_listsPath)) SaveListOfLists();
}

void COrganizerCatalogue::DrainPendingLists() {
  for (;;) {
    std::vector<std::string> queued;
    {
      platform::ScopedLock queue(m_listQueueLock);
      if (m_pendingLists.empty()) {
        m_listScanPending = false;
        break;
      }
      queued.swap(m_pendingLists);
    }
    for (const std::string& path : queued) RegisterTrackList(path);
  }
}

int COrganizerCatalogue::AddTrackListFile(const std::string& path, bool fromScan) {
  if (IsCancelled()) return kAddCancelled;
  if (!IsListFileToTake(path)) return kAddNotTaken;
  if (!fromScan && IsListScanPending()) {
    platform::ScopedLock queue(m_listQueueLock);
    if (m_listScanPending) {
      m_pendingLists.push_back(path);
      return kAddKnown;
    }
  }
  return RegisterTrackList(path);
}

int COrganizerCatalogue::RegisterTrackList(const std::string& path) {
  if (!IsListFileToTake(path)) return kAddNotTaken;
  platform::ScopedLock change(m_changeLock);
  if (FindTrackList(path, nullptr)) return kAddKnown;
  // A file that joins from outside is the user's wherever it lies: one that is no song list, or
  // a damaged one, stays as it is and out of the catalogue.
  TrackListPtr list = ReadTrackListFile(path, ListFileOwner::kUser);
  if (!list) return kAddNotTaken;
  // A list whose file was away at the load kept its entry: it comes back under that entry.
  if (IndexOfListsEntry(path) < 0) {
    const ListsEditsMade edits = EditListOfLists({{"", path}});
    if (!SaveListOfLists()) {
      TakeBackListOfLists(edits);
      return kAddNotTaken;
    }
  }
  {
    platform::ExclusiveLock lock(m_modelLock);
    InsertListLocked(list);
  }
  NotifyListAdded(list);
  return kAddAdded;
}

int COrganizerCatalogue::TakeInTrackListFile(const std::string& path) {
  {
    platform::ScopedLock change(m_changeLock);
    TrackListPtr list;
    // While the lists are still to be loaded, the load reads the file as it now stands.
    if (!IsListScanPending() && FindTrackList(path, &list)) {
      CatalogueList loaded;
      loaded.LoadFile(list->FilePath(), OwnerOf(list->FilePath()));
      {
        platform::ExclusiveLock lock(m_modelLock);
        EraseListLocked(list);
        list->TakeContents(loaded);
        InsertListLocked(list);
      }
      NotifyListChangedOutside(list);
      return kAddKnown;
    }
  }
  return AddTrackListFile(path, false);
}

ListFileOwner COrganizerCatalogue::OwnerOf(const std::string& path) const {
  const bool inFolder = !m_folder.empty() && path.size() > m_folder.size() && path.compare(0, m_folder.size(), m_folder) == 0 &&
                        path.find(platform::kPathSeparator, m_folder.size()) == std::string::npos;
  return inFolder ? ListFileOwner::kCatalogue : ListFileOwner::kUser;
}

TrackListPtr COrganizerCatalogue::ReadTrackListFile(const std::string& path, ListFileOwner owner) {
  auto read = std::make_shared<CatalogueList>();
  read->LoadFile(path, owner);
  if (owner == ListFileOwner::kUser && !read->Loaded()) return nullptr;
  read->SetSerial(NextSerial());
  return read;
}

bool COrganizerCatalogue::ImportTrackListFile(const std::string& path, TrackListPtr* list) {
  TrackListPtr imported = ReadTrackListFile(path, OwnerOf(path));
  if (!imported) return false;
  {
    platform::ExclusiveLock lock(m_modelLock);
    InsertListLocked(imported);
  }
  if (list) *list = std::move(imported);
  return true;
}

int COrganizerCatalogue::LoadTrackListFile(const std::string& name, TrackListPtr* list, bool overwrite) {
  const std::string base = CutListName(name.substr(0, name.rfind('.')));
  std::string fileName = base;
  std::string path;
  if (!AppendTrackListFileName(fileName, &path)) return 0;
  platform::ScopedLock change(m_changeLock);
  TrackListPtr replaced;
  if (FindTrackList(path, &replaced) && !overwrite) return 0;
  auto created = std::make_shared<CatalogueList>();
  created->SetName(base);
  created->SetFilePath(path);
  created->SetSerial(NextSerial());
  // Both files under one hold of the folder lock: no other process loads between them.
  platform::FileLock folderLock;
  if (!LockFolder(folderLock)) return 0;
  bool write = !platform::FileExists(path);
  if (!write && !overwrite) {
    // Another list's file is never written over. An empty list of this name that no list
    // names (a process killed between the two writes, a deleted empty list) is what this call
    // would write: it is named as it stands.
    media::CSongList existing;
    if (existing.Read(path) != 0 || existing.GetCount() != 0 || existing.GetName() != base) return 0;
  }
  // What was there comes back when the list cannot be registered.
  platform::FileKeptAside kept;
  if ((write || overwrite) && (!kept.Keep(path) || !WriteList(*created))) return 0;
  {
    platform::ExclusiveLock lock(m_modelLock);
    if (replaced) EraseListLocked(replaced);
    InsertListLocked(created);
  }
  const ListsEditsMade edits = EditListOfLists({{"", path}});
  if (!SaveListOfListsLocked()) {
    TakeBackListOfLists(edits);
    kept.PutBack();
    platform::ExclusiveLock lock(m_modelLock);
    EraseListLocked(created);
    if (replaced) InsertListLocked(replaced);
    return 0;
  }
  if (replaced) AnnounceReplacedList(replaced);
  if (list) *list = std::move(created);
  return 1;
}

bool COrganizerCatalogue::DeleteTrackList(const TrackListPtr& list) {
  if (!list) return false;
  platform::ScopedLock change(m_changeLock);
  if (!FindTrackListObject(list.get())) return false;
  // The list stays in the set until its entry is gone from the file: a failed save keeps both.
  if (IndexOfListsEntry(list->FilePath()) >= 0) {
    const ListsEditsMade edits = EditListOfLists({{list->FilePath(), ""}});
    if (!SaveListOfLists()) {
      TakeBackListOfLists(edits);
      return false;
    }
  }
  bool wasCurrent = false;
  {
    platform::ExclusiveLock lock(m_modelLock);
    EraseListLocked(list);
    wasCurrent = m_currentList == list;
  }
  if (wasCurrent) SelectPoolAsCurrent();
  return true;
}

int COrganizerCatalogue::UpdateTrackListEntry(const TrackListPtr& list, const std::string& oldPath) {
  if (!list) return 0;
  platform::ScopedLock change(m_changeLock);
  const ListsEditsMade edits = EditListOfLists({{oldPath, list->FilePath()}});
  if (SaveListOfLists()) return 1;
  TakeBackListOfLists(edits);
  return 0;
}

COrganizerCatalogue::ListsEditsMade COrganizerCatalogue::EditListOfLists(const std::vector<ListsEdit>& edits) {
  ListsEditsMade made{m_listChanges, {}};
  platform::ExclusiveLock lock(m_modelLock);
  for (const ListsEdit& edit : edits) {
    const int entry = edit.from.empty() ? -1 : IndexOfListsEntry(edit.from);
    if (entry >= 0) {
      const std::string before = m_listOfLists->EntryPath(entry);
      m_listChanges.Remove(before);
      if (edit.to.empty()) {
        m_listOfLists->RemoveEntry(entry);
      } else {
        m_listOfLists->SetBarePath(entry, edit.to);
      }
      made.entries.push_back({entry, before, edit.to});
    } else if (!edit.to.empty() && IndexOfListsEntry(edit.to) < 0) {
      made.entries.push_back({m_listOfLists->GetCount(), "", edit.to});
      m_listOfLists->AppendBarePath(edit.to);
    }
    if (!edit.to.empty()) m_listChanges.Add(edit.to);
  }
  return made;
}

void COrganizerCatalogue::TakeBackListOfLists(const ListsEditsMade& edits) {
  platform::ExclusiveLock lock(m_modelLock);
  for (auto change = edits.entries.rbegin(); change != edits.entries.rend(); ++change) {
    const int entry = change->after.empty() ? -1 : IndexOfListsEntry(change->after);
    if (change->before.empty()) {
      if (entry >= 0) m_listOfLists->RemoveEntry(entry);
    } else if (entry >= 0) {
      m_listOfLists->SetBarePath(entry, change->before);
    } else {
      // Back at its place; what the failed save took in from another process may have moved it.
      m_listOfLists->InsertBarePath(std::min(change->index, m_listOfLists->GetCount()), change->before);
    }
  }
  m_listChanges.added = edits.changesBefore.added;
  m_listChanges.removed = edits.changesBefore.removed;
}

void COrganizerCatalogue::AnnounceReplacedList(const TrackListPtr& list) {
  NotifyListRemoved(list);
  if (GetCurrentList() == list) SelectPoolAsCurrent();
}

bool COrganizerCatalogue::RenameTrackListFile(const TrackListPtr& list, const std::string& newName, bool overwrite) {
  return StoreTrackList(list, nullptr, newName, overwrite);
}

bool COrganizerCatalogue::SaveTrackListFile(const TrackListPtr& list, const media::CSongList& tracks, const std::string& newName,
                                            bool overwrite) {
  return StoreTrackList(list, &tracks, newName, overwrite);
}

bool COrganizerCatalogue::StoreTrackList(const TrackListPtr& list, const media::CSongList* tracks, const std::string& newName,
                                         bool overwrite) {
  if (!list) return false;
  platform::ScopedLock change(m_changeLock);
  if (!FindTrackListObject(list.get()) || !list->IsWritable()) return false;
  const std::string name = CutListName(newName);
  const std::string newPath = TrackListPathFor(list, name);
  if (newPath.empty()) return false;
  const std::string oldPath = list->FilePath();
  // On a file system that ignores case, a case-only change names the list's own file.
  const bool moves = !IsSamePath(newPath, oldPath);
  TrackListPtr replaced;
  if (moves) {
    if (platform::FolderExists(newPath)) return false;
    if ((FindTrackList(newPath, &replaced) || platform::FileExists(newPath)) && !overwrite) return false;
  }

  CatalogueList written;
  written.Copy(tracks ? *tracks : static_cast<const media::CSongList&>(*list));
  written.SetName(name);
  written.SetFilePath(newPath);
  written.RecomputeTotalTime();
  // What the new path held comes back when the list of lists cannot name the list there.
  platform::FileKeptAside kept;
  if (newPath != oldPath && !kept.Keep(newPath)) return false;
  if (!SaveList(written)) return false;
  // A list renamed keeps the permissions its user gave its file.
  if (moves) platform::CopyFilePermissions(oldPath, newPath);

  CatalogueList previous;
  previous.TakeContents(*list);
  auto setContents = [&](const CatalogueList& contents) {
    platform::ExclusiveLock lock(m_modelLock);
    EraseListLocked(list);
    list->TakeContents(contents);
    InsertListLocked(list);
  };
  if (replaced) {
    platform::ExclusiveLock lock(m_modelLock);
    EraseListLocked(replaced);
  }
  setContents(written);
  if (newPath != oldPath) {
    // The old file goes only once the list of lists names the new one: a crash in between
    // leaves both files, never neither. The replaced list's entry goes in the same save.
    std::vector<ListsEdit> changes;
    if (replaced) changes.push_back({newPath, ""});
    changes.push_back({oldPath, newPath});
    const ListsEditsMade edits = EditListOfLists(changes);
    if (!SaveListOfLists()) {
      TakeBackListOfLists(edits);
      kept.PutBack();
      setContents(previous);
      platform::ExclusiveLock lock(m_modelLock);
      if (replaced) InsertListLocked(replaced);
      return false;
    }
    if (moves) platform::DeleteFile(oldPath);
  }
  if (replaced) AnnounceReplacedList(replaced);
  NotifyListChanged(list);
  return true;
}

void COrganizerCatalogue::RemoveUnfinishedWrites() const {
  platform::RemoveUnfinishedWrites(m_folder, [](const std::string& name) {
    return name == kPoolFileName || name == kListsFileName || IsTrackListFileName(name);
  });
}

bool COrganizerCatalogue::SaveListOfLists() {
  platform::FileLock lock;
  if (!LockFolder(lock)) {
    m_writeFailed.store(true);
    return false;
  }
  return SaveListOfListsLocked();
}

bool COrganizerCatalogue::SaveListOfListsLocked() {
  if (!TakeInFile(*m_listOfLists, m_listChanges, &COrganizerCatalogue::MergeListsFrom)) {
    m_writeFailed.store(true);
    return false;
  }
  if (!WriteList(*m_listOfLists)) return false;
  m_listChanges = {};
  m_listChanges.version = platform::GetFileVersion(m_listsPath);
  return true;
}

void COrganizerCatalogue::MergeListsFrom(const CatalogueList& disk) {
  const MergePlan plan = PlanMerge(*m_listOfLists, disk, m_listChanges);
  const std::vector<int>& gone = plan.gone;
  std::vector<std::string> joined;
  for (int i : plan.joined) joined.push_back(disk.EntryPath(i));
  const int joinedFrom = m_listOfLists->GetCount() - static_cast<int>(gone.size());
  std::vector<TrackListPtr> removed;
  {
    platform::ExclusiveLock lock(m_modelLock);
    for (int index : gone) {
      if (TrackListPtr list = FindTrackListLocked(ResolveInFolder(m_folder, m_listOfLists->EntryPath(index)))) {
        EraseListLocked(list);
        removed.push_back(list);
      }
    }
    m_listOfLists->RemoveEntriesAt(gone);
    // Copied as stored: a path read into the code page may have lost letters.
    for (size_t n = 0; n < plan.joined.size(); ++n) m_listOfLists->InsertEntryFrom(joinedFrom + static_cast<int>(n), disk, plan.joined[n]);
  }
  for (const TrackListPtr& list : removed) {
    NotifyListRemoved(list);
    if (GetCurrentList() == list) SelectPoolAsCurrent();
  }
  for (const std::string& path : joined) {
    const std::string file = ResolveInFolder(m_folder, path);
    if (!platform::FileExists(file) || !IsTrackListFileName(file)) continue;
    TrackListPtr list;
    if (ImportTrackListFile(file, &list)) NotifyListAdded(list);
  }
}

bool COrganizerCatalogue::MakeTrackListPath(const TrackListPtr& list, std::string* path) const {
  if (!list) return false;
  std::string name = list->GetName();
  return AppendTrackListFileName(name, path);
}

std::string COrganizerCatalogue::TrackListPathFor(const TrackListPtr& list, const std::string& name) const {
  if (!list) return {};
  const std::string listName = CutListName(name);
  if (listName == list->GetName() && !list->FilePath().empty()) return list->FilePath();
  std::string fileName = listName;
  std::string path;
  return AppendTrackListFileName(fileName, &path) ? path : std::string();
}

bool COrganizerCatalogue::AppendTrackListFileName(std::string& name, std::string* path) const {
  if (m_folder.empty() || !platform::CreateFolderTree(m_folder)) return false;
  // A list's name may come from anywhere (a command line, a list file): only a plain file name
  // names its file.
  name = platform::MakePlainFileName(name);
  if (name.empty()) return false;
  if (m_folder.size() + name.size() > kMaxFolderAndName) {
    // Cut at a character's end; a folder that leaves no room names no file (not ".qsl").
    const size_t room = m_folder.size() < kMaxFolderAndName - 1 ? kMaxFolderAndName - 1 - m_folder.size() : 0;
    name.resize(platform::AnsiCutLength(name, room));
    if (name.empty()) return false;
  }
  if (path) *path = m_folder + name + ".qsl";
  return true;
}

}  // namespace organizer
