// COrganizerSheet: the trees of track lists and their tracks, and the resolution of track-list
// entries whose files the pool does not hold.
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

using framework::CTreeCtrl;
using framework::HTREEITEM;
using organizer::CMissingTrackDlg;
using organizer::PoolRecordPtr;
using organizer::TrackListPtr;

namespace {

constexpr const char* kIgnoreButton = "Ignore";
constexpr framework::UINT kItemMask =
    framework::TVIF_TEXT | framework::TVIF_IMAGE | framework::TVIF_SELECTEDIMAGE | framework::TVIF_PARAM | framework::TVIF_STATE;

bool Running(const std::atomic<bool>* running) { return !running || running->load(); }

// What a fill reads of one entry: its path and the title the list stored.
struct ListEntry {
  std::string path;
  std::string title;
};

std::vector<ListEntry> ReadEntries(const organizer::CatalogueList& list) {
  std::vector<ListEntry> entries;
  entries.reserve(static_cast<size_t>(list.GetCount()));
  for (int i = 0; i < list.GetCount(); ++i) {
    media::songlist_entry record{};
    list.GetEntry(i, record);
    const std::string path = list.EntryPath(i);
    entries.push_back({path, organizer::MakeTrackTitle(path, record.title)});
  }
  return entries;
}

}  // namespace

void COrganizerSheet::InvalidateTree(CTreeCtrl* tree) const {
  // A fill on a worker changes the tree through its messages, which repaint it on the window's
  // thread; the window's own drawing state is that thread's alone.
  if (OnUserInterfaceThread()) tree->Invalidate();
}

void COrganizerSheet::ResetMissingTrackAnswers() {
  m_rememberedApplyToAll.store(0);
  m_rememberedChoice.store(CMissingTrackDlg::kThirdButton);
}

int COrganizerSheet::GetRememberedApplyToAll() const { return m_rememberedApplyToAll.load(); }
int COrganizerSheet::GetRememberedChoice() const { return m_rememberedChoice.load(); }

HTREEITEM COrganizerSheet::InsertTrackTreeItem(CTreeCtrl* tree, HTREEITEM parent, const PoolRecordPtr& record, int showAsMissing) {
  if (!tree || !parent || !record) return nullptr;
  const std::string& path = record->entry.path;
  if (showAsMissing || !platform::FileExists(path)) return InsertMissingTreeItem(tree, parent, path);
  if (record->state.load() == -1) record->state.store(organizer::GetTrackState(path));
  const int state = record->state.load();
  return tree->InsertItem(kItemMask, organizer::MakeTrackTitleFromRecord(*record), state, state, 0, 0,
                          reinterpret_cast<framework::LPARAM>(record.get()), parent, framework::TVI_LAST);
}

HTREEITEM COrganizerSheet::InsertMissingTreeItem(CTreeCtrl* tree, HTREEITEM parent, const std::string& path) {
  if (!tree || !parent) return nullptr;
  return tree->InsertItem(kItemMask, path, organizer::kStateUnreadable, organizer::kStateUnreadable, 0, 0, 0, parent,
                          framework::TVI_LAST);
}

int COrganizerSheet::ResolveMissingTrack(const TrackListPtr& list, int* index, CTreeCtrl* tree, HTREEITEM parent,
                                         CMissingTrackDlg* dialog) {
  if (!dialog || !list || !index) return 0;
  std::unique_ptr<organizer::CatalogueList> copy = CopyTrackList(list);
  if (!copy || *index < 0 || *index >= copy->GetCount()) return 1;
  media::songlist_entry stored{};
  copy->GetEntry(*index, stored);
  const std::string path = copy->EntryPath(*index);
  dialog->m_strText = "'" + organizer::MakeTrackTitle(path, stored.title) + "' in track list '" + copy->GetName() + "'";
  dialog->m_strThirdButton = kIgnoreButton;
  const std::string folder = organizer::FolderOf(path);

  if (!dialog->m_bApplyToAll) {
    int answer = framework::IDCANCEL;
    // The question belongs to the user-interface thread; a worker's fill waits for it.
    if (!m_tasks->Run([&] { answer = dialog->DoModal(); })) dialog->m_nChoice = CMissingTrackDlg::kThirdButton;
    if (answer != framework::IDOK) {
      InsertMissingTreeItem(tree, parent, path);
      return 1;
    }
  }
  switch (dialog->m_nChoice) {
    case CMissingTrackDlg::kRemove:
      // The next entry takes this index.
      return RemoveTrackListEntry(list, *index, path) ? 0 : 1;
    case CMissingTrackDlg::kSearch: {
      std::string found;
      const int searched = SearchMissingTrack(path, folder.c_str(), found);
      if (searched == 2) {
        PoolRecordPtr record;
        AddTrackFile(found, &record);
        if (!record) record = FindPoolTrack(found);
        // A file the pool cannot take leaves the entry as it was.
        if (record && ReplaceTrackListEntry(list, *index, path, record->entry.path)) {
          NotifyListChanged(list);
          InsertTrackTreeItem(tree, parent, record, 0);
        }
        return 1;
      }
      // A cancelled search ignores this entry and, with "Apply to all items", every further one.
      if (searched == 0) dialog->m_nChoice = CMissingTrackDlg::kThirdButton;
      InsertMissingTreeItem(tree, parent, path);
      return 1;
    }
    default:
      InsertMissingTreeItem(tree, parent, path);
      return 1;
  }
}

void COrganizerSheet::AddTrackEntriesToTree(const TrackListPtr& list, CTreeCtrl* tree, HTREEITEM parent, const std::atomic<bool>* running,
                                            CMissingTrackDlg* dialog, bool remember) {
  std::unique_ptr<organizer::CatalogueList> copy = CopyTrackList(list);
  if (!copy) return;
  const std::vector<ListEntry> entries = ReadEntries(*copy);
  int index = 0;  // the entry's index in the list as it stands after removals
  for (const ListEntry& entry : entries) {
    if (!Running(running)) break;
    if (PoolRecordPtr record = FindPoolTrack(entry.path)) {
      InsertTrackTreeItem(tree, parent, record, 0);
      ++index;
      continue;
    }
    if (ResolveMissingTrack(list, &index, tree, parent, dialog) != 0) ++index;
    if (remember) {
      m_rememberedApplyToAll.store(dialog->m_bApplyToAll);
      m_rememberedChoice.store(dialog->m_nChoice);
    }
  }
}

HTREEITEM COrganizerSheet::AddTrackListToTree(CTreeCtrl* tree, const TrackListPtr& list, int remember) {
  if (!tree || !list) return nullptr;
  for (HTREEITEM item = tree->GetRootItem(); item; item = tree->GetNextSiblingItem(item)) {
    if (tree->GetItemData(item) == reinterpret_cast<framework::LPARAM>(list.get())) return nullptr;
  }
  CMissingTrackDlg dialog(framework::AfxGetMainWnd());
  if (remember) {
    dialog.m_bApplyToAll = m_rememberedApplyToAll.load();
    dialog.m_nChoice = m_rememberedChoice.load();
  }
  const HTREEITEM listItem = tree->InsertItem(kItemMask, list->GetName(), organizer::kStateTrackList, organizer::kStateTrackList, 0, 0,
                                              reinterpret_cast<framework::LPARAM>(list.get()), framework::TVI_ROOT, framework::TVI_LAST);
  if (!listItem) return nullptr;
  AddTrackEntriesToTree(list, tree, listItem, nullptr, &dialog, remember != 0);
  InvalidateTree(tree);
  return listItem;
}

void COrganizerSheet::FillTrackListTree(CTreeCtrl* tree, const std::atomic<bool>* running, int scanFirst, int deleteAll, const char* folder) {
  if (scanFirst) {
    ScanForTrackLists(1, folder);
  } else if (IsListScanPending()) {
    ScanForTrackLists(0, nullptr);
  }
  if (!tree) return;
  if (deleteAll) tree->DeleteAllItems();
  ResetMissingTrackAnswers();
  for (const TrackListPtr& list : SnapshotTrackLists()) {
    if (!Running(running)) break;
    AddTrackListToTree(tree, list, 1);
  }
  InvalidateTree(tree);
}

void COrganizerSheet::AddPoolTracksToTree(CTreeCtrl* tree, HTREEITEM parent, const std::atomic<bool>* running, int) {
  if (IsTrackScanPending()) ScanForTracks(0, nullptr);
  if (IsListScanPending()) ScanForTrackLists(0, nullptr);
  if (!tree || !parent) return;
  CMissingTrackDlg dialog(framework::AfxGetMainWnd());
  AddTrackEntriesToTree(GetPool(), tree, parent, running, &dialog, false);
  InvalidateTree(tree);
}

void COrganizerSheet::AddTrackListTracksToTree(const TrackListPtr& list, CTreeCtrl* tree, HTREEITEM parent) {
  if (!list || !tree || !parent) return;
  std::unique_ptr<organizer::CatalogueList> copy = CopyTrackList(list);
  if (!copy) return;
  for (const ListEntry& entry : ReadEntries(*copy)) {
    if (PoolRecordPtr record = FindPoolTrack(entry.path)) {
      InsertTrackTreeItem(tree, parent, record, 0);
    } else {
      InsertMissingTreeItem(tree, parent, entry.path);
    }
  }
}

void COrganizerSheet::CheckTrackListsAgainstPool() {
  if (!GetPool()) return;
  ResetMissingTrackAnswers();
  // One dialog for the whole check: "Apply to all items" holds across the lists.
  CMissingTrackDlg dialog(framework::AfxGetMainWnd());
  for (const TrackListPtr& list : SnapshotTrackLists()) {
    AddTrackEntriesToTree(list, nullptr, nullptr, nullptr, &dialog, false);
    NotifyListChanged(list);
  }
}
