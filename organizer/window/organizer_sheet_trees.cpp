// COrganizerSheet: the trees of track lists and their tracks, and the resolution of track-list
// entries whose files the pool does not hold.
#include <algorithm>
#include <future>
#include <unordered_set>
#include <utility>

#include "framework/message_box.h"
#include "framework/tree_ctrl.h"
#include "framework/win_app.h"
#include "organizer/track_paths.h"
#include "organizer/track_state.h"
#include "organizer/track_title.h"
#include "organizer/window/missing_track_dlg.h"
#include "organizer/window/organizer_sheet.h"
#include "organizer/window/ui_task_window.h"
#include "platform/file_system.h"
#include "platform/files_exist.h"

using framework::CTreeCtrl;
using framework::HTREEITEM;
using organizer::CMissingTrackDlg;
using organizer::PoolRecordPtr;
using organizer::TrackListPtr;

namespace {

// The label given to the dialog's third button for every question; kThirdButton is also the choice
// the remembered answers fall back to on a reset.
constexpr const char* kIgnoreButton = "Ignore";
// Every tree item is inserted with text, image, selected image, item data and state, so its data
// always carries the record or list pointer that later lookups compare against.
constexpr framework::UINT kItemMask =
    framework::TVIF_TEXT | framework::TVIF_IMAGE | framework::TVIF_SELECTEDIMAGE | framework::TVIF_PARAM | framework::TVIF_STATE;

// A null flag means the caller can't stop the fill, so it counts as running and the loop goes to
// the end.
bool Running(const std::atomic<bool>* running) { return !running || running->load(); }

// How many items a fill on a worker gathers before the tree's thread inserts them: one hand-over
// per batch instead of one message per item, each short enough that the window keeps answering.
constexpr size_t kTreeItemsPerHandOver = 2000;

// Keeps list order, so paths[i] is entry i of the list it was read from; a list with no entries
// gives an empty vector.
std::vector<std::string> ReadEntryPaths(const organizer::CatalogueList& list) {
  std::vector<std::string> paths;
  paths.reserve(static_cast<size_t>(list.GetCount()));
  for (int i = 0; i < list.GetCount(); ++i) paths.push_back(list.EntryPath(i));
  return paths;
}

// Walks only the root level, where list items sit, and matches the item data against the list's
// pointer as InsertListTreeItems stored it; returns null when the list is not shown.
HTREEITEM FindListTreeItem(const CTreeCtrl* tree, const organizer::CatalogueList* list) {
  for (HTREEITEM item = tree->GetRootItem(); item; item = tree->GetNextSiblingItem(item)) {
    if (tree->GetItemData(item) == reinterpret_cast<framework::LPARAM>(list)) return item;
  }
  return nullptr;
}

}  // namespace

void COrganizerSheet::InvalidateTree(CTreeCtrl* tree) const {
  // A fill on a worker changes the tree through its messages, which repaint it on the window's
  // thread; the window's own drawing state is that thread's alone.
  if (OnUserInterfaceThread()) tree->Invalidate();
}

// Clears "Apply to all items" and sets the choice back to the third button, so the next fill or
// check asks each missing entry afresh instead of reusing answers from an earlier one.
void COrganizerSheet::ResetMissingTrackAnswers() {
  m_rememberedApplyToAll.store(0);
  m_rememberedChoice.store(CMissingTrackDlg::kThirdButton);
}

int COrganizerSheet::GetRememberedApplyToAll() const { return m_rememberedApplyToAll.load(); }
int COrganizerSheet::GetRememberedChoice() const { return m_rememberedChoice.load(); }

// Returns false without running the task when there is no task window.
bool COrganizerSheet::RunOnUserInterfaceThread(const std::function<void()>& task) { return m_tasks && m_tasks->Run(task); }

// A nonzero showAsMissing gives the missing item without touching the disk; otherwise this looks
// at the one file on its own, unlike the batched CheckTrackFiles.
COrganizerSheet::TreeItem COrganizerSheet::MakeTrackTreeItem(const PoolRecordPtr& record, int showAsMissing) const {
  return MakeCheckedTrackTreeItem(record, !showAsMissing && platform::FileExists(record->entry.path));
}

// A missing file gives an item showing the bare path with a null record, so its tree data is zero
// and nothing can look it up as a track.
COrganizerSheet::TreeItem COrganizerSheet::MakeCheckedTrackTreeItem(const PoolRecordPtr& record, bool fileThere) const {
  const std::string& path = record->entry.path;
  if (!fileThere) return MakeMissingTreeItem(path);
  return {organizer::MakeTrackTitleFromRecord(*record), organizer::CurrentTrackState(*record), record};
}

// Reads from a copy of the list, so paths and records stay index-aligned: records[i] is the pool's
// record for paths[i], or null when the pool lacks it. When no copy can be made, both vectors stay
// empty. fileThere stays empty until CheckTrackFiles fills it.
COrganizerSheet::ReadEntries COrganizerSheet::ReadTrackEntries(const TrackListPtr& list) const {
  ReadEntries read{list, {}, {}, {}};
  const std::unique_ptr<organizer::CatalogueList> copy = CopyTrackList(list);
  if (!copy) return read;
  read.paths = ReadEntryPaths(*copy);
  read.records.reserve(read.paths.size());
  for (const std::string& path : read.paths) read.records.push_back(FindPoolTrack(path));
  return read;
}

// Puts the paths of all entries that have records, across all lists, into one FilesExist call,
// then hands the results back in that order. Example: records [A, null] and [B] give paths {A, B};
// a result {true, false} gives fileThere [true, false] for the first list and [false] for the
// second. An entry without a record stays false.
void COrganizerSheet::CheckTrackFiles(std::vector<ReadEntries>& lists) {
  std::vector<std::string_view> paths;
  for (const ReadEntries& read : lists) {
    for (const PoolRecordPtr& record : read.records) {
      if (record) paths.push_back(record->entry.path);
    }
  }
  const std::vector<bool> there = platform::FilesExist(paths);
  size_t next = 0;
  for (ReadEntries& read : lists) {
    // assign drops any earlier result and sizes fileThere to match records, so CollectTrackEntries
    // can index it by entry.
    read.fileThere.assign(read.records.size(), false);
    for (size_t i = 0; i < read.records.size(); ++i) {
      if (read.records[i]) read.fileThere[i] = there[next++];
    }
  }
}

COrganizerSheet::TreeItem COrganizerSheet::MakeMissingTreeItem(const std::string& path) {
  return {path, organizer::kStateUnreadable, nullptr};
}

// The state serves as both image and selected image, and each item goes last under its parent, so
// items appear in the order they are inserted. A missing track's item data is zero.
HTREEITEM COrganizerSheet::InsertTreeItem(CTreeCtrl* tree, HTREEITEM parent, const TreeItem& item) {
  return tree->InsertItem(kItemMask, item.text, item.state, item.state, 0, 0, reinterpret_cast<framework::LPARAM>(item.record.get()),
                          parent, framework::TVI_LAST);
}

HTREEITEM COrganizerSheet::InsertListTreeItems(CTreeCtrl* tree, const ListTreeItems& items) {
  // A list already at the root is not inserted again, so a repeated fill or add can't show it
  // twice.
  if (FindListTreeItem(tree, items.list.get())) return nullptr;
  const HTREEITEM listItem = tree->InsertItem(kItemMask, items.list->GetName(), organizer::kStateTrackList, organizer::kStateTrackList, 0,
                                              0, reinterpret_cast<framework::LPARAM>(items.list.get()), framework::TVI_ROOT,
                                              framework::TVI_LAST);
  // If the list item can't be made, none of its tracks are inserted.
  if (!listItem) return nullptr;
  for (const TreeItem& track : items.tracks) InsertTreeItem(tree, listItem, track);
  return listItem;
}

HTREEITEM COrganizerSheet::InsertTrackTreeItem(CTreeCtrl* tree, HTREEITEM parent, const PoolRecordPtr& record, int showAsMissing) {
  if (!tree || !parent || !record) return nullptr;
  return InsertTreeItem(tree, parent, MakeTrackTreeItem(record, showAsMissing));
}

HTREEITEM COrganizerSheet::InsertMissingTreeItem(CTreeCtrl* tree, HTREEITEM parent, const std::string& path) {
  if (!tree || !parent) return nullptr;
  return InsertTreeItem(tree, parent, MakeMissingTreeItem(path));
}

// False during an import or for a path removed on purpose. Otherwise the path's CaseFoldKey is
// claimed under the lock, and only the first claim of a key returns true, so each path is asked at
// most once until it is given back.
bool COrganizerSheet::TakeMissingTrackQuestion(const std::string& path) {
  if (IsImportRunning() || WasRemovedOnPurpose(path)) return false;
  platform::ScopedLock asked(m_askedLock);
  return m_missingAsked.insert(organizer::CaseFoldKey(path)).second;
}

// Releases the claim, so a later fill can ask about this path again.
void COrganizerSheet::GiveMissingTrackQuestionBack(const std::string& path) {
  platform::ScopedLock asked(m_askedLock);
  m_missingAsked.erase(organizer::CaseFoldKey(path));
}

// True when a question is up and the message is kept, to be posted when that question ends; false,
// with nothing kept, when no question is up.
bool COrganizerSheet::PostAfterMissingTrackQuestion(platform::HWND window, framework::UINT message, framework::WPARAM wParam,
                                                    framework::LPARAM lParam) {
  return m_questions.PostAfterQuestion(window, message, wParam, lParam);
}

// Passes remember as false, so the organizer's remembered answers are neither read nor written.
int COrganizerSheet::ResolveMissingTrack(const TrackListPtr& list, int* index, CTreeCtrl* tree, HTREEITEM parent,
                                         CMissingTrackDlg* dialog) {
  return ResolveMissingTrack(list, index, tree, parent, dialog, false);
}

// Returns 0 only when the entry was removed, so *index already names the next entry; returns 1
// when it stays, whether shown missing, ignored or replaced. Null arguments give 0 and an
// out-of-range index gives 1. The dialog's text is set first, the path is claimed, and an answer
// already applied to all takes no turn and shows nothing.
int COrganizerSheet::ResolveMissingTrack(const TrackListPtr& list, int* index, CTreeCtrl* tree, HTREEITEM parent,
                                         CMissingTrackDlg* dialog, bool remember) {
  if (!dialog || !list || !index) return 0;
  std::unique_ptr<organizer::CatalogueList> copy = CopyTrackList(list);
  // An index past the end of the list, which may have changed since it was read, keeps the entry
  // and inserts nothing.
  if (!copy || *index < 0 || *index >= copy->GetCount()) return 1;
  media::songlist_entry stored{};
  copy->GetEntry(*index, stored);
  const std::string path = copy->EntryPath(*index);
  dialog->m_strText = "'" + organizer::MakeTrackTitle(path, stored.title) + "' in track list '" + copy->GetName() + "'";
  dialog->m_strThirdButton = kIgnoreButton;
  // A path already asked, removed on purpose, or met during an import is shown missing without a
  // question.
  if (!TakeMissingTrackQuestion(path)) {
    InsertMissingTreeItem(tree, parent, path);
    return 1;
  }
  if (dialog->m_bApplyToAll) return ApplyMissingTrackChoice(list, index, tree, parent, *dialog, path);

  // The user-interface thread may be running under the loop of the question that is up: it
  // cannot wait for that one's end, and shows this entry missing until a later fill asks.
  const organizer::QuestionGate::Turn turn = m_questions.Take(!OnUserInterfaceThread(), m_closing);
  if (turn == organizer::QuestionGate::Turn::kRefused) {
    // The claim is released so a later fill can still ask about this entry.
    GiveMissingTrackQuestionBack(path);
    InsertMissingTreeItem(tree, parent, path);
    return 1;
  }
  // Held through a search too: two searches would share the found path and the cancel flag.
  const organizer::QuestionTurnEnd turnEnd(m_questions);
  // Only a thread that waited takes over the answers that the question before it left, so its
  // dialog can start with "Apply to all items" already set and skip the question.
  if (turn == organizer::QuestionGate::Turn::kTakenAfterAnother && remember) {
    dialog->m_bApplyToAll = m_rememberedApplyToAll.load();
    dialog->m_nChoice = m_rememberedChoice.load();
  }
  const int result = AskMissingTrackQuestion(list, index, tree, parent, *dialog, path);
  // The answers are the organizer's before the turn ends: a question waiting for it takes them.
  if (remember) {
    m_rememberedApplyToAll.store(dialog->m_bApplyToAll);
    m_rememberedChoice.store(dialog->m_nChoice);
  }
  return result;
}

// Shows the question only when "Apply to all items" is not set; any answer but OK keeps the entry
// and shows it missing. With the box set, the dialog's choice is applied directly.
int COrganizerSheet::AskMissingTrackQuestion(const TrackListPtr& list, int* index, CTreeCtrl* tree, HTREEITEM parent,
                                             CMissingTrackDlg& dialog, const std::string& path) {
  if (!dialog.m_bApplyToAll) {
    int answer = framework::IDCANCEL;
    // The question belongs to the user-interface thread, where its owner is chosen; a worker's
    // fill waits for it.
    const bool asked = m_tasks->Run([&] {
      dialog.SetOwnerWindow(DialogOwner());
      answer = dialog.DoModal();
    });
    // If the task window could not run the question, the choice becomes the third button, so the
    // answers remembered after it mean Ignore.
    if (!asked) dialog.m_nChoice = CMissingTrackDlg::kThirdButton;
    if (answer != framework::IDOK) {
      InsertMissingTreeItem(tree, parent, path);
      return 1;
    }
  }
  return ApplyMissingTrackChoice(list, index, tree, parent, dialog, path);
}

int COrganizerSheet::ApplyMissingTrackChoice(const TrackListPtr& list, int* index, CTreeCtrl* tree, HTREEITEM parent,
                                             CMissingTrackDlg& dialog, const std::string& path) {
  switch (dialog.m_nChoice) {
    case CMissingTrackDlg::kRemove:
      // The next entry takes this index.
      return RemoveTrackListEntry(list, *index, path) ? 0 : 1;
    case CMissingTrackDlg::kSearch: {
      std::string found;
      // A result of 2 means a file was found and put in found; 0 means the search was cancelled;
      // any other value counts as not found.
      const int searched = SearchMissingTrack(path, organizer::FolderOf(path).c_str(), found);
      if (searched == 2) {
        PoolRecordPtr record;
        // When AddTrackFile leaves the record null, the found path is looked up in the pool
        // instead.
        AddTrackFile(found, &record);
        if (!record) record = FindPoolTrack(found);
        // A file the pool cannot take leaves the entry as it was.
        if (record && ReplaceTrackListEntry(list, *index, path, record->entry.path)) {
          NotifyListChanged(list);
          InsertTrackTreeItem(tree, parent, record, 0);
        }
        // The entry stays either way, replaced or not, so the caller moves on to the next index.
        return 1;
      }
      // A cancelled search ignores this entry and, with "Apply to all items", every further one.
      if (searched == 0) dialog.m_nChoice = CMissingTrackDlg::kThirdButton;
      InsertMissingTreeItem(tree, parent, path);
      return 1;
    }
    default:
      InsertMissingTreeItem(tree, parent, path);
      return 1;
  }
}

// Walks the read entries in order and appends one item per entry kept, when items is given.
// Entries the pool holds use the batched file check; the others go through ResolveMissingTrack
// with no tree, and the item is made here. index advances only for kept entries, so it follows the
// live list. Example: [A in pool, B removed, C in pool] gives index 0 for A, 1 for B and, after
// B's removal, 1 again for C.
void COrganizerSheet::CollectTrackEntries(const ReadEntries& read, const std::atomic<bool>* running, CMissingTrackDlg* dialog,
                                          bool remember, std::vector<TreeItem>* items) {
  const TrackListPtr& list = read.list;
  if (items) items->reserve(items->size() + read.paths.size());
  int index = 0;  // the entry's index in the list as it stands after removals
  for (size_t entry = 0; entry < read.paths.size(); ++entry) {
    if (!Running(running)) break;
    const std::string& path = read.paths[entry];
    if (const PoolRecordPtr& record = read.records[entry]) {
      // Uses the batched existence result, so this entry's file is not checked again on its own.
      if (items) items->push_back(MakeCheckedTrackTreeItem(record, read.fileThere[entry]));
      ++index;
      continue;
    }
    // A search answered for an entry before may have brought this one's file into the pool.
    if (PoolRecordPtr record = FindPoolTrack(path)) {
      if (items) items->push_back(MakeTrackTreeItem(record, 0));
      ++index;
      continue;
    }
    // The tree and parent are null, so ResolveMissingTrack inserts nothing and the item for this
    // entry is built below.
    if (ResolveMissingTrack(list, &index, nullptr, nullptr, dialog, remember) != 0) {
      // The entry stays: as it was (shown missing) or replaced by the file a search found.
      if (items) {
        // The list is read again because a search may have replaced the entry at index; the item
        // then shows the found track rather than the old path.
        const std::unique_ptr<organizer::CatalogueList> now = CopyTrackList(list);
        const PoolRecordPtr found = now && index < now->GetCount() ? FindPoolTrack(now->EntryPath(index)) : nullptr;
        items->push_back(found ? MakeTrackTreeItem(found, 0) : MakeMissingTreeItem(path));
      }
      ++index;
    }
    // ResolveMissingTrack stores answers only after a question; storing after every entry also
    // keeps answers that were applied to all, so the next list of the fill starts with them.
    if (remember) {
      m_rememberedApplyToAll.store(dialog->m_bApplyToAll);
      m_rememberedChoice.store(dialog->m_nChoice);
    }
  }
}

// With a null tree or parent this only resolves missing entries: the files are not checked and no
// items are built, since fileThere is read only when items are made.
void COrganizerSheet::AddTrackEntriesToTree(const TrackListPtr& list, CTreeCtrl* tree, HTREEITEM parent, const std::atomic<bool>* running,
                                            CMissingTrackDlg* dialog, bool remember) {
  std::vector<TreeItem> items;
  std::vector<ReadEntries> read{ReadTrackEntries(list)};
  if (tree && parent) CheckTrackFiles(read);
  CollectTrackEntries(read.front(), running, dialog, remember, tree && parent ? &items : nullptr);
  // Items go to the tree's thread in hand-overs of at most kTreeItemsPerHandOver; 4500 items make
  // three, of 2000, 2000 and 500.
  for (size_t from = 0; from < items.size(); from += kTreeItemsPerHandOver) {
    const size_t to = std::min(items.size(), from + kTreeItemsPerHandOver);
    RunOnUserInterfaceThread([&] {
      for (size_t i = from; i < to; ++i) InsertTreeItem(tree, parent, items[i]);
    });
  }
}

// Returns null for null arguments or a list already shown; otherwise it resolves the list's
// missing entries first and inserts the list and all its tracks in one hand-over. A nonzero
// remember starts the dialog from the organizer's remembered answers and stores the answers given.
HTREEITEM COrganizerSheet::AddTrackListToTree(CTreeCtrl* tree, const TrackListPtr& list, int remember) {
  if (!tree || !list) return nullptr;
  // Starting true means nothing is inserted when the check could not run on the user-interface
  // thread.
  bool shown = true;
  RunOnUserInterfaceThread([&] { shown = FindListTreeItem(tree, list.get()) != nullptr; });
  if (shown) return nullptr;
  CMissingTrackDlg dialog;
  if (remember) {
    dialog.m_bApplyToAll = m_rememberedApplyToAll.load();
    dialog.m_nChoice = m_rememberedChoice.load();
  }
  std::vector<ReadEntries> read{ReadTrackEntries(list)};
  CheckTrackFiles(read);
  ListTreeItems items{list, {}};
  CollectTrackEntries(read.front(), nullptr, &dialog, remember != 0, &items.tracks);
  HTREEITEM listItem = nullptr;
  RunOnUserInterfaceThread([&] { listItem = InsertListTreeItems(tree, items); });
  InvalidateTree(tree);
  return listItem;
}

// scanFirst scans the folder for track lists first; otherwise only a pending scan runs. deleteAll
// clears the tree with the first batch; without it, lists already shown are skipped. Lists read
// off the user-interface thread are handed over through std::async, with at most one insertion in
// flight at a time.
void COrganizerSheet::FillTrackListTree(CTreeCtrl* tree, const std::atomic<bool>* running, int scanFirst, int deleteAll, const char* folder) {
  if (scanFirst) {
    ScanForTrackLists(1, folder);
  } else if (IsListScanPending()) {
    ScanForTrackLists(0, nullptr);
  }
  if (!tree) return;
  // Each fill starts with no remembered answer, while lists within the fill share answers through
  // remember.
  ResetMissingTrackAnswers();
  // Lists the tree shows already keep their items and ask nothing.
  std::unordered_set<framework::LPARAM> shown;
  if (!deleteAll) {
    RunOnUserInterfaceThread([&] {
      for (HTREEITEM item = tree->GetRootItem(); item; item = tree->GetNextSiblingItem(item)) shown.insert(tree->GetItemData(item));
    });
  }
  // The lists are read here and reach the tree in batches; the old items go with the first. A
  // worker reads the next batch, and looks at its tracks' files together, while the tree's
  // thread inserts the one before.
  bool empty = deleteAll != 0;
  std::vector<ReadEntries> reading;
  size_t readItems = 0;
  std::future<void> inserting;
  auto handOver = [&] {
    CheckTrackFiles(reading);
    std::vector<ListTreeItems> batch;
    batch.reserve(reading.size());
    for (const ReadEntries& read : reading) {
      // Each list gets its own dialog, seeded from the remembered answers; remember is true, so
      // one list's answers carry over to the next.
      CMissingTrackDlg dialog;
      dialog.m_bApplyToAll = m_rememberedApplyToAll.load();
      dialog.m_nChoice = m_rememberedChoice.load();
      ListTreeItems items{read.list, {}};
      CollectTrackEntries(read, nullptr, &dialog, true, &items.tracks);
      batch.push_back(std::move(items));
    }
    reading.clear();
    readItems = 0;
    // std::exchange hands this batch the current clear flag and sets it false, so only the first
    // batch deletes the old items.
    auto insert = [tree, clear = std::exchange(empty, false), lists = std::move(batch)] {
      if (clear) tree->DeleteAllItems();
      for (const ListTreeItems& items : lists) InsertListTreeItems(tree, items);
    };
    // On the tree's own thread the batch is inserted directly, in place.
    if (OnUserInterfaceThread()) {
      insert();
      return;
    }
    // Waiting for the insertion before starting the next keeps batches in order and means only one
    // insertion runs at a time.
    if (inserting.valid()) inserting.wait();
    inserting = std::async(std::launch::async, [this, insert = std::move(insert)] { RunOnUserInterfaceThread(insert); });
  };
  for (const TrackListPtr& list : SnapshotTrackLists()) {
    if (!Running(running)) break;
    if (shown.count(reinterpret_cast<framework::LPARAM>(list.get()))) continue;
    reading.push_back(ReadTrackEntries(list));
    // The added 1 is the list's own item, so a list of 1999 entries reaches 2000 and is handed
    // over by itself.
    readItems += reading.back().paths.size() + 1;
    if (readItems >= kTreeItemsPerHandOver) handOver();
  }
  // With deleteAll and no new lists, this hand-over still clears the tree; after a stop, nothing
  // further is handed over.
  if (Running(running) && (empty || !reading.empty())) handOver();
  // The last insertion finishes before the tree is invalidated and the fill returns.
  if (inserting.valid()) inserting.wait();
  InvalidateTree(tree);
}

// Runs any pending scans, then shows the pool's entries under parent. The dialog starts with
// default answers and none are remembered; the unnamed int is not used.
void COrganizerSheet::AddPoolTracksToTree(CTreeCtrl* tree, HTREEITEM parent, const std::atomic<bool>* running, int) {
  if (IsTrackScanPending()) ScanForTracks(0, nullptr);
  if (IsListScanPending()) ScanForTrackLists(0, nullptr);
  if (!tree || !parent) return;
  CMissingTrackDlg dialog;
  AddTrackEntriesToTree(GetPool(), tree, parent, running, &dialog, false);
  InvalidateTree(tree);
}

// Asks nothing and resolves nothing: an entry the pool lacks is shown by its path, and each pool
// track's file is checked on its own.
void COrganizerSheet::AddTrackListTracksToTree(const TrackListPtr& list, CTreeCtrl* tree, HTREEITEM parent) {
  if (!list || !tree || !parent) return;
  std::unique_ptr<organizer::CatalogueList> copy = CopyTrackList(list);
  if (!copy) return;
  for (const std::string& path : ReadEntryPaths(*copy)) {
    if (PoolRecordPtr record = FindPoolTrack(path)) {
      InsertTrackTreeItem(tree, parent, record, 0);
    } else {
      InsertMissingTreeItem(tree, parent, path);
    }
  }
}

// Resolves the missing entries of every list without touching a tree, then notifies each list as
// changed, whether or not any of its entries changed.
void COrganizerSheet::CheckTrackListsAgainstPool() {
  if (!GetPool()) return;
  ResetMissingTrackAnswers();
  // One dialog for the whole check: "Apply to all items" holds across the lists.
  CMissingTrackDlg dialog;
  for (const TrackListPtr& list : SnapshotTrackLists()) {
    AddTrackEntriesToTree(list, nullptr, nullptr, nullptr, &dialog, false);
    NotifyListChanged(list);
  }
}
