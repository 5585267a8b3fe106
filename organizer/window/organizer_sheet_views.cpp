// The organizer window's fills of its pages' list views and combo boxes from the catalogue.
#include "framework/combo_box.h"
#include "framework/cursor.h"
#include "organizer/window/organizer_sheet.h"
#include "organizer/window/track_list_ctrl.h"

using organizer::PoolRecordPtr;
using organizer::TrackListPtr;
using organizer::TrackViewRows;

namespace {

// Restores the cursor it found when it goes; shows the wait cursor only on the user-interface
// thread, where cursors belong.
class WaitCursorOnGuiThread {
 public:
  // With show false nothing is loaded or restored, so the guard can be made unconditionally.
  explicit WaitCursorOnGuiThread(bool show) : m_shown(show) {
    if (m_shown) m_previous = framework::SetCursor(framework::LoadStandardCursor(framework::IDC_WAIT));
  }
  ~WaitCursorOnGuiThread() {
    if (m_shown) framework::SetCursor(m_previous);
  }
  WaitCursorOnGuiThread(const WaitCursorOnGuiThread&) = delete;
  WaitCursorOnGuiThread& operator=(const WaitCursorOnGuiThread&) = delete;

 private:
  bool m_shown;
  framework::HCURSOR m_previous = nullptr;
};

}  // namespace

// A null list means the current list. Nothing is done and false is returned when the list is
// already current and force is not set, when running is zero, or when SetCurrentList fails. The
// pool gives a row per record; any other list gives rows only for entries the pool holds, so
// missing entries get no row.
bool COrganizerSheet::FillTrackListView(TrackViewRows& rows, const int* columnIds, int columnCount, TrackListPtr list,
                                        const std::atomic<int>& running, bool force) {
  LoadFilter();
  const TrackListPtr current = GetCurrentList();
  if (!list) list = current;
  if (!list || !(force || list != current) || running.load() == 0) return false;
  if (!SetCurrentList(list)) return false;
  rows.Restart();
  if (list == GetPool()) {
    for (const PoolRecordPtr& record : SnapshotPool()) {
      if (running.load() == 0) break;
      rows.Push(organizer::MakeTrackRow(record, columnIds, columnCount));
    }
  } else if (const std::unique_ptr<organizer::CatalogueList> entries = CopyTrackList(list)) {
    const int count = entries->GetCount();
    for (int index = 0; index < count && running.load() != 0; ++index) {
      if (PoolRecordPtr record = FindPoolTrack(entries->EntryPath(index)))
        rows.Push(organizer::MakeTrackRow(record, columnIds, columnCount));
    }
  }
  // Rows pushed so far are flushed even when a stop ended the loop early.
  rows.Flush();
  return true;
}

// Returns 0 only when a requested scan returns 0, leaving the old rows in place; an empty folder
// is passed as null. The wait cursor shows only while a scan is requested.
int COrganizerSheet::LoadTrackPoolView(TrackViewRows& rows, const int* columnIds, int columnCount, const std::atomic<int>& running,
                                       bool scanFirst, const std::string& folder) {
  WaitCursorOnGuiThread wait(scanFirst);
  if (scanFirst) {
    if (ScanForTracks(1, folder.empty() ? nullptr : folder.c_str()) == 0) return 0;
  } else if (IsTrackScanPending()) {
    ScanForTracks(0, nullptr);
  }
  // Rows a stopped load left queued go with the old rows.
  rows.Restart();
  // Drains rows still queued by an earlier stopped load.
  while (rows.TakeQueued()) {
  }
  for (const PoolRecordPtr& record : SnapshotPool()) {
    if (running.load() == 0) break;
    rows.Insert(organizer::MakeTrackRow(record, columnIds, columnCount));
  }
  if (rows.View()) rows.View()->Invalidate();
  return 1;
}

// A null record gives -1; otherwise it returns what Insert returns for the new row.
int COrganizerSheet::FormatTrackProperty(TrackViewRows& rows, const int* columnIds, int columnCount, const PoolRecordPtr& record) {
  if (!record) return -1;
  return rows.Insert(organizer::MakeTrackRow(record, columnIds, columnCount));
}

void COrganizerSheet::FillTrackListCombo(framework::CComboBox* combo, bool reset) {
  WaitCursorOnGuiThread wait(true);
  if (IsListScanPending()) ScanForTrackLists(0, nullptr);
  if (!combo) return;
  if (reset) combo->ResetContent();
  for (const TrackListPtr& list : SnapshotTrackLists()) AddTrackListToCombo(combo, list);
}

// Returns the new entry's index, or -1 for null arguments or a failed add. The entry's data is the
// list's serial rather than its pointer, and it is set only when the add gives an index.
int COrganizerSheet::AddTrackListToCombo(framework::CComboBox* combo, const TrackListPtr& list) {
  if (!combo || !list) return -1;
  const int index = combo->AddString(CutListName(list->GetName()));
  if (index >= 0) combo->SetItemData(index, static_cast<uintptr_t>(list->GetSerial()));
  return index;
}
