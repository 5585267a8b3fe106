/*
 * Shows the track pool, or one track list picked in the filter combo, in a list view that a load
 * thread fills in batches. From there the user can play tracks, delete their files, remove them
 * from the pool, and scan folders for new ones. StartLoad stops any earlier load, then clears
 * m_bIdle and disables the combo. FinishLoad, or a load that could not start, sets both back, and
 * Delete and Remove are refused while m_bIdle is 0. Organizer messages about lists and tracks
 * being added, renamed, removed or shown keep the combo's items and the view's rows in step with
 * the organizer, each one keyed by its serial.
 */
#include "organizer/pages/track_pool_page.h"

#include "framework/control.h"
#include "framework/control_messages.h"
#include "framework/document.h"
#include "framework/cursor.h"
#include "framework/frame_wnd.h"
#include "framework/key_state.h"
#include "framework/message_box.h"
#include "framework/notify_map.h"
#include "framework/popup_menu.h"
#include "framework/resource/resource_module.h"
#include "framework/view.h"
#include "framework/win_app.h"
#include "organizer/organizer_messages.h"
#include "organizer/pages/page_messages.h"
#include "organizer/window/delete_confirm_dlg.h"
#include "organizer/window/organizer_sheet.h"
#include "organizer/window/track_ctrl_messages.h"
#include "platform/file_system.h"
#include "platform/window_messages.h"
#include "resources/organizer_ids.h"

namespace organizer {

namespace {

// Shown when Delete is asked for while m_bIdle is 0, that is, while a load is still filling the
// view.
constexpr char kLoadingError[] = "Error accessing track pool: Data is being loaded";
constexpr char kDeleteFailed[] = "Unable to delete song, song is being played or can't be found.";
constexpr char kDeleteTopLine[] = "This will delete the track from your system";
// The size of the buttons' icons and where the icons and texts sit on them.
constexpr int kButtonIconSize = 16;
constexpr int kCentred = -1;
constexpr uint16_t kKeyA = 'A';

}  // namespace

// Wires m_load to the organizer and to m_rows here, before any window exists, so every later
// StartLoad and StopLoad works on the same load state. Each control gets a pair of flex
// constraints: the list alone has (0,1) on both axes, the filter has it only across, the panel
// controls share one pair and the three buttons share another.
CTrackPoolPage::CTrackPoolPage(COrganizerSheet* organizer)
    : COrganizerPage(IDD_TRACK_POOL_PAGE, organizer,
                     {IDC_TRACK_POOL_TITLE, IDC_TRACK_POOL_ARTIST, IDC_TRACK_POOL_ALBUM, IDC_TRACK_POOL_PATH,
                      IDC_ALBUM_ART_NOT_AVAILABLE, IDC_TRACK_POOL_ART_FRAME, IDC_TRACK_POOL_FILTER}),
      m_columnNames(LoadTrackColumnNames()) {
  using H = CNSFlexHorizontalConstraint;
  using V = CNSFlexVerticalConstraint;
  AddControl(IDC_TRACK_POOL_LIST, H(0, 1), V(0, 1));
  AddControl(IDC_TRACK_POOL_FILTER, H(0, 1), V(0, 0));
  for (int id : {IDC_TRACK_POOL_ART_FRAME, IDC_ALBUM_ART_NOT_AVAILABLE, IDC_TRACK_POOL_TITLE, IDC_TRACK_POOL_ARTIST,
                 IDC_TRACK_POOL_ALBUM, IDC_TRACK_POOL_PATH})
    AddControl(id, H(0, 0), V(1, 1));
  for (int id : {IDC_TRACK_POOL_PLAY, IDC_TRACK_POOL_SCAN, IDC_TRACK_POOL_DELETE}) AddControl(id, H(1, 1), V(0, 0));
  m_load.organizer = organizer;
  m_load.rows = &m_rows;
  SetViewLoad(&m_rows, &m_load);
}

// Stops the load thread while m_rows and m_load still exist, then destroys the window if one is
// left.
CTrackPoolPage::~CTrackPoolPage() {
  StopThread();
  if (GetSafeHwnd()) DestroyWindow();
}

// Chains to COrganizerPage's map. The Play button and the menu's Play both reach OnPlay, the
// Delete button and the menu's Delete both reach DeleteSelectedTracks, and every organizer message
// has its own handler below.
const framework::MessageMap* CTrackPoolPage::StaticMap() {
  using P = CTrackPoolPage;
  static const framework::MessageMap map(COrganizerPage::StaticMap(), {
      framework::MapCommand<P>(IDC_TRACK_POOL_PLAY, &P::OnPlay),
      framework::MapCommand<P>(IDC_TRACK_POOL_SCAN, &P::OnScan),
      framework::MapCommand<P>(IDC_TRACK_POOL_DELETE, &P::DeleteSelectedTracks),
      framework::MapCommand<P>(kCommandDeleteTrack, &P::DeleteSelectedTracks),
      framework::MapCommand<P>(kCommandTrackProperties, &P::ShowProperties),
      framework::MapCommand<P>(kCommandPlayTrack, &P::OnPlay),
      framework::MapCommand<P>(kCommandRemoveTrack, &P::RemoveSelectedTracks),
      framework::MapNotify<P>(IDC_TRACK_POOL_LIST, framework::NM_RCLICK, &P::OnListContextMenu),
      framework::MapNotify<P>(IDC_TRACK_POOL_LIST, framework::LVN_KEYDOWN, &P::OnListKeyDown),
      framework::MapMessage<P>(platform::WM_DESTROY, &P::OnDestroy),
      framework::MapMessage<P>(platform::WM_CLOSE, &P::OnClose),
      framework::MapMessage<P>(platform::WM_SIZE, &P::OnSize),
      framework::MapMessage<P>(WM_ORGANIZER_DROP_TRACK, &P::OnDropTrack),
      framework::MapMessage<P>(WM_ORGANIZER_TRACK_ADDED, &P::OnTrackAdded),
      framework::MapMessage<P>(WM_ORGANIZER_LIST_ADDED, &P::OnListAdded),
      framework::MapMessage<P>(WM_ORGANIZER_TRACK_UPDATED, &P::OnTrackUpdated),
      framework::MapMessage<P>(WM_ORGANIZER_LIST_CHANGED, &P::OnListChanged),
      framework::MapMessage<P>(WM_ORGANIZER_SHOW_LIST, &P::OnShowList),
      framework::MapMessage<P>(WM_ORGANIZER_SHOW_POOL, &P::OnShowPool),
      framework::MapMessage<P>(WM_ORGANIZER_ITEM_CHANGED, &P::OnItemChanged),
      framework::MapMessage<P>(WM_ORGANIZER_ITEM_DBLCLK, &P::OnItemDblClk),
      framework::MapMessage<P>(WM_ORGANIZER_LIST_REMOVED, &P::OnListRemoved),
      framework::MapMessage<P>(WM_ORGANIZER_TRACK_REMOVED, &P::OnTrackRemoved),
      framework::MapMessage<P>(WM_ORGANIZER_SCAN_ENDED, &P::OnScanEnded),
  });
  return &map;
}

bool CTrackPoolPage::OnInitDialog() {
  COrganizerPage::OnInitDialog();
  // The list and the buttons are subclassed first, because the calls that follow read the list's
  // client area, give it columns and give the buttons icons.
  m_list.SubclassDlgItem(IDC_TRACK_POOL_LIST, this);
  framework::SubclassDlgItem(m_scan, IDC_TRACK_POOL_SCAN, this);
  framework::SubclassDlgItem(m_play, IDC_TRACK_POOL_PLAY, this);
  framework::SubclassDlgItem(m_delete, IDC_TRACK_POOL_DELETE, this);
  m_list.GetClientRect(m_listClient);
  // Track files dropped from the shell join the pool: a new user's first way to add music.
  m_list.DragAcceptFiles(true);
  // m_rows is told which view to fill and that it should post WM_ORGANIZER_ROWS_READY to this
  // page's window.
  m_rows.SetTarget(&m_list, GetSafeHwnd(), WM_ORGANIZER_ROWS_READY);
  SetUpTrackColumns(m_list, kTrackPoolColumnPrefix, m_columnNames, kTrackPoolColumnWidths);

  // One entry per button: its icon, where the image goes across, and where the text starts.
  const struct {
    CImageButton* button;
    framework::UINT icon;
    int imageX, textX;
  } buttons[] = {{&m_scan, IDI_ORGANIZER_SCAN, 1, 19}, {&m_play, IDI_ORGANIZER_PLAY, 1, 19}, {&m_delete, IDI_ORGANIZER_DELETE, 0, 16}};
  for (const auto& b : buttons) {
    b.button->SetIcon(b.icon, kButtonIconSize, kButtonIconSize);
    b.button->SetImagePos(b.imageX, kCentred);
    b.button->SetTextPos(b.textX, 3);
  }
  // The page object outlives its windows: a window made again finds its menu made.
  if (m_menu.GetMenuItemCount() == 0) {
    m_menu.AppendMenu(framework::MF_STRING, kCommandPlayTrack, "Play Track");
    m_menu.AppendMenu(framework::MF_STRING, kCommandRemoveTrack, "Remove Track from Pool");
    m_menu.AppendMenu(framework::MF_STRING, kCommandDeleteTrack, "Delete Track");
    m_menu.AppendMenu(framework::MF_SEPARATOR, 0, {});
    m_menu.AppendMenu(framework::MF_STRING, kCommandTrackProperties, "Properties");
  }

  // The combo stays disabled until the load started at the end of this method is over.
  if (framework::CWnd* combo = m_filterCombo.GetControl()) combo->EnableWindow(false);
  // Cleared again in OnDestroy, so m_load only ever holds a window that exists.
  m_load.pageWindow = GetSafeHwnd();
  if (m_pOrganizer) m_pOrganizer->SetPageWindow(kTrackPoolPage, GetSafeHwnd());
  // m_bIdle may have been set before this window was made; this call also writes it back as 0 or
  // 1.
  EnableScanButtons(m_bIdle != 0);
  RefillFilterCombo(true);
  if (m_pOrganizer) {
    const std::string name = m_pOrganizer->GetCurrentListName();
    const TrackListPtr current = m_pOrganizer->GetCurrentList();
    // When the current list is the pool, or has no name, the combo keeps the choice
    // RefillFilterCombo made.
    if (!name.empty() && current != m_pOrganizer->GetPool()) {
      // The current list's own item: another's name may begin with this one's, or differ only in case.
      int found = current ? FindComboItem(current->GetSerial()) : -1;
      if (found < 0) found = m_filterCombo.FindString(0, name);
      m_filterCombo.SetCurSel(found >= 0 ? found : 0);
    }
  }
  StartLoad(nullptr, true);
  // Set only after the first load has started; OnSize reads it before refreshing m_listClient.
  m_bInitialised = 1;
  return true;
}

void CTrackPoolPage::StartLoad(TrackListPtr list, bool force) {
  // The load before ends first: one fill of the view at a time.
  StopThread();
  m_bIdle = 0;
  if (framework::CWnd* combo = m_filterCombo.GetControl()) combo->EnableWindow(false);
  m_list.SelectItem(-1);
  // The filter's saved choice is read here, where the profile is read, not on the load thread.
  if (m_pOrganizer) m_pOrganizer->LoadFilter();
  // A false return means no load thread is running. Nothing else will re-enable the page, so it is
  // done here.
  if (!organizer::StartLoad(m_load, std::move(list), force)) {
    // No thread: the page stays usable.
    m_bIdle = 1;
    if (framework::CWnd* combo = m_filterCombo.GetControl()) combo->EnableWindow(true);
  }
}

void CTrackPoolPage::StopThread() { StopLoad(m_load); }

// Writes m_bIdle even when there is no window yet. Play is never disabled here, only Delete and
// Scan.
void CTrackPoolPage::EnableScanButtons(bool enable) {
  if (GetSafeHwnd()) {
    if (m_delete.GetSafeHwnd()) m_delete.EnableWindow(enable);
    if (m_scan.GetSafeHwnd()) m_scan.EnableWindow(enable);
  }
  m_bIdle = enable ? 1 : 0;
}

// Returns the records in view order, one for each selected row.
std::vector<const PoolRecord*> CTrackPoolPage::SelectedRecords() const {
  std::vector<const PoolRecord*> records;
  for (int row = m_list.GetNextItem(-1, framework::LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, framework::LVNI_SELECTED))
    records.push_back(m_list.RecordAt(row));
  return records;
}

void CTrackPoolPage::OnPlay() { PlayViewRows(m_list, m_selectionList); }

void CTrackPoolPage::OnScan() {
  if (!m_pOrganizer) return;
  std::string folder;
  if (m_pOrganizer->ChooseScanFolder({}, {}, &folder, this)) ScanAndReload(folder);
}

// Returns false when there is no organizer or when the scan reports no changes. In that case
// nothing is reloaded, and the earlier load stays stopped.
bool CTrackPoolPage::ScanAndReload(const std::string& folder) {
  if (!m_pOrganizer) return false;
  StopThread();
  m_list.DeselectItem(-1);
  const framework::HCURSOR previous = framework::SetCursor(framework::LoadStandardCursor(framework::IDC_WAIT));
  // The tracks the walk adds are listed by the load that follows it, not one by one meanwhile.
  m_scanning = true;
  // An empty folder is passed on as nullptr.
  const int changed = m_pOrganizer->ScanForTracks(1, folder.empty() ? nullptr : folder.c_str());
  m_scanning = false;
  // Cleared so that FinishLoad falls back to the player's current track or to the first row.
  m_pathToSelect.clear();
  framework::SetCursor(previous);
  m_list.SetFocus();
  if (!changed) return false;
  // Item 0 carries serial 0, which OnFilterChange maps to the pool, so the combo now matches the
  // pool load below.
  if (m_filterCombo.GetControl()) m_filterCombo.SetCurSel(0);
  // The pool reaches the view in batches from the load thread, so that the window keeps
  // answering; the load's end sorts, selects and tells the other pages.
  m_bAnnounce = 1;
  StartLoad(m_pOrganizer->GetPool(), true);
  // Runs after the load has started, on the pool just scanned.
  m_pOrganizer->CheckTrackListsAgainstPool();
  return true;
}

// Returns at once without a current row or without an organizer. Every selected row is asked about
// in turn, and the callback returns true only when it has deleted the file.
void CTrackPoolPage::DeleteSelectedTracks() {
  if (m_list.m_nCurrentRow < 0 || !m_pOrganizer) return;
  if (!m_bIdle) {
    framework::AfxMessageBox(kLoadingError, framework::MB_ICONEXCLAMATION);
    return;
  }
  CDeleteConfirmDlg ask(CDeleteConfirmDlg::kDeleteTrackFilesKey, this);
  ask.m_strTopLine = kDeleteTopLine;
  framework::LoadString(IDS_DELETE_TRACK_QUESTION, ask.m_strMiddleLine);
  // The batch is held for the whole walk, across every question and every deletion.
  const PoolBatch batch(*m_pOrganizer);
  const bool deletedAny = WalkSelectedRows(m_list, [&](const PoolRecordPtr& shown, int foundAt) {
    // The question says "this track": the row asked about is the current one, in sight, with
    // its details in the panel, not the row last clicked.
    m_list.SelectItem(m_list.RowShowing(shown.get(), foundAt));
    ShowTrackDetails(shown.get());
    if (ask.DoModal() != framework::IDOK) return false;
    // A track that left the pool while the question was open (another program's change taken
    // in) has left its rows, and is no longer the pool's to delete.
    const int row = m_list.RowShowing(shown.get(), foundAt);
    if (row < 0) return false;
    const framework::HCURSOR previous = framework::SetCursor(framework::LoadStandardCursor(framework::IDC_WAIT));
    // The file goes first. A failed deletion leaves both the rows and the pool entry as they were.
    const bool deleted = platform::DeleteFile(shown->entry.path);
    framework::SetCursor(previous);
    if (!deleted) {
      framework::AfxMessageBox(kDeleteFailed, framework::MB_ICONEXCLAMATION);
      return false;
    }
    // The rows go here, so the track-removed message that follows finds nothing left to remove
    // from the view.
    DeleteRowsOfTrack(m_list, row);
    m_pOrganizer->RemovePoolTrack(shown);
    return true;
  });
  // A track kept with No stays selected; the first of them becomes current again, so that the
  // panel, Play and Properties speak of a row that is there.
  if (deletedAny && m_list.m_nCurrentRow < 0) {
    const int kept = m_list.GetNextItem(-1, framework::LVNI_SELECTED);
    if (kept >= 0) {
      m_list.SelectItem(kept);
      ShowTrackDetails(m_list.RecordAt(kept));
    }
  }
}

// While a load runs this does nothing and shows no message, unlike Delete.
void CTrackPoolPage::RemoveSelectedTracks() {
  if (m_bIdle) RemoveFromPool(m_list);
}

void CTrackPoolPage::ShowProperties() {
  if (m_list.m_nCurrentRow < 0) return;
  ShowSongProperties(m_list.RecordAt(m_list.m_nCurrentRow));
}

// Item data 0 stands for the pool. A serial whose list no longer exists also falls back to the
// pool. Because force is false here, organizer::StartLoad is asked to load without forcing.
void CTrackPoolPage::OnFilterChange() {
  if (!m_pOrganizer) return;
  const int selected = m_filterCombo.GetCurSel();
  if (selected < 0) return;
  const uint64_t serial = m_filterCombo.GetItemData(selected);
  TrackListPtr list = serial == 0 ? m_pOrganizer->GetPool() : m_pOrganizer->FindTrackListBySerial(serial);
  if (!list) list = m_pOrganizer->GetPool();
  StartLoad(list, false);
}

// Every notification from the filter is consumed here, so none of them reaches the base class.
bool CTrackPoolPage::OnCommand(framework::WPARAM wParam, framework::LPARAM lParam) {
  // The filter combo speaks only of a changed selection; its other notifications are not commands.
  if (framework::LOWORD(wParam) == IDC_TRACK_POOL_FILTER) {
    if (framework::HIWORD(wParam) == framework::CBN_SELCHANGE) OnFilterChange();
    return true;
  }
  return COrganizerPage::OnCommand(wParam, lParam);
}

// Runs each time the menu opens, so Delete and Remove are greyed exactly while a load runs.
framework::CMenu& CTrackPoolPage::RowMenu() {
  const uint32_t state = m_bIdle ? framework::MF_ENABLED : framework::MF_GRAYED;
  m_menu.EnableMenuItem(kCommandDeleteTrack, framework::MF_BYCOMMAND | state);
  m_menu.EnableMenuItem(kCommandRemoveTrack, framework::MF_BYCOMMAND | state);
  return m_menu;
}

// A right-click on a row selects it; a click on empty space keeps the selection as it was.
void CTrackPoolPage::OnListContextMenu(framework::NMHDR*, framework::LRESULT* result) {
  *result = 0;
  framework::CPoint screen;
  framework::GetCursorPos(&screen);
  framework::CPoint mouse = screen;
  m_list.ScreenToClient(mouse);
  const int row = m_list.HitTest(mouse);
  if (row >= 0) m_list.SelectItem(row);
  framework::TrackPopupMenu(RowMenu(), framework::TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

// Enter and Alt+Enter work even during a load; Delete is ignored until m_bIdle is set. Any key not
// handled above goes to SetKeyboardSelect.
void CTrackPoolPage::HandleListKey(unsigned key, bool control, bool alt) {
  switch (key) {
    case framework::VK_RETURN:
      if (alt) {
        ShowProperties();
      } else {
        OnPlay();
      }
      return;
    case framework::VK_DELETE:
      if (m_bIdle) DeleteSelectedTracks();
      return;
    default:
      break;
  }
  // A letter's virtual-key code is its upper-case character, so 'A' matches the A key.
  if (control && key == kKeyA) {
    SelectAllRows();
    return;
  }
  m_list.SetKeyboardSelect();
}

void CTrackPoolPage::OnListKeyDown(framework::NMHDR* header, framework::LRESULT* result) {
  *result = 0;
  const auto* down = reinterpret_cast<const framework::NMLVKEYDOWN*>(header);
  // Enter is taken before the list sees it (TranslatePageKey); the others come here.
  if (down->wVKey == framework::VK_RETURN) return;
  HandleListKey(down->wVKey, framework::WasControlKeyDownForInput(), false);
}

void CTrackPoolPage::SelectAllRows() { SelectAllViewRows(m_list, m_bSelectAll); }

// Enter and Ctrl+A are taken only while the list has focus. Space goes to the player from anywhere
// on the page, and it counts as handled only if SendKeyToPlayer reports it was.
bool CTrackPoolPage::TranslatePageKey(unsigned virtualKey, bool control, bool, bool alt) {
  if (!GetSafeHwnd() || !IsWindowVisible()) return false;
  // Enter plays rather than pressing the default button; Ctrl+A selects every row.
  const bool listHasFocus = m_list.GetSafeHwnd() && m_list.HasFocus();
  if (listHasFocus && (virtualKey == framework::VK_RETURN || (control && virtualKey == kKeyA))) {
    HandleListKey(virtualKey, control, alt);
    return true;
  }
  return virtualKey == framework::VK_SPACE && SendKeyToPlayer(virtualKey);
}

// Does nothing on an empty view or when a row is already current. Otherwise row 0 becomes the only
// selection and its details fill the panel.
void CTrackPoolPage::SelectFirstRowIfNone() {
  if (m_list.GetItemCount() <= 0 || m_list.m_nCurrentRow >= 0) return;
  m_list.DeselectItem(-1);
  m_list.SelectItem(0);
  ShowTrackDetails(m_list.RecordAt(0));
}

// Selection order: the path asked for, then the active document's path, then the first row if
// nothing is current. m_bAnnounce is reset to 1 at the end, so OnShowPool's 0 holds for one load
// only.
void CTrackPoolPage::FinishLoad() {
  m_bIdle = 1;
  if (framework::CWnd* combo = m_filterCombo.GetControl()) combo->EnableWindow(true);
  m_list.SortByColumn(-1, 1);
  // The player's current track is selected when nothing else is asked for.
  if (m_pathToSelect.empty()) {
    auto* frame = dynamic_cast<framework::CFrameWnd*>(framework::AfxGetMainWnd());
    if (framework::CDocument* document = frame ? frame->GetActiveDocument() : nullptr) m_pathToSelect = document->GetPathName();
  }
  if (m_pathToSelect.empty() || !SelectTrackByPath(m_list, m_pathToSelect)) SelectFirstRowIfNone();
  m_pathToSelect.clear();
  if (m_bAnnounce && m_pOrganizer) m_pOrganizer->NotifyShowList(0, m_pOrganizer->GetCurrentList());
  m_bAnnounce = 1;
}

framework::LRESULT CTrackPoolPage::OnItemChanged(framework::WPARAM row, framework::LPARAM record) {
  // A negative row clears the panel. During Select All the panel is not redrawn for every row.
  if (static_cast<int>(row) < 0) {
    ClearTrackDetails();
  } else if (!m_bSelectAll) {
    ShowTrackDetails(reinterpret_cast<const PoolRecord*>(record));
  }
  return 0;
}

framework::LRESULT CTrackPoolPage::OnItemDblClk(framework::WPARAM, framework::LPARAM) {
  OnPlay();
  return 0;
}

framework::LRESULT CTrackPoolPage::OnTrackAdded(framework::WPARAM added, framework::LPARAM serial) {
  // The view is told whether a load or a scan is running, along with the new track's serial.
  if (added) ShowAddedTrack(m_list, m_rows, m_load.columnIds, m_load.columnCount, IsLoading() || m_scanning, static_cast<uint64_t>(serial));
  return 0;
}

framework::LRESULT CTrackPoolPage::OnTrackRemoved(framework::WPARAM, framework::LPARAM record) {
  // The page's own Delete and Remove took their rows away already; a track that left the pool
  // another way (another program's change taken in, a missing track dropped) leaves its rows
  // and the panel here.
  const auto* removed = reinterpret_cast<const PoolRecord*>(record);
  // Clears the panel only if it shows this record, then drops the record from m_rows.
  ClearTrackDetailsOf(removed);
  m_rows.Forget(removed);
  return 0;
}

framework::LRESULT CTrackPoolPage::OnTrackUpdated(framework::WPARAM, framework::LPARAM serial) {
  if (!m_pOrganizer) return 0;
  // A serial the pool no longer holds changes nothing.
  if (const PoolRecordPtr record = m_pOrganizer->FindPoolTrackBySerial(static_cast<uint64_t>(serial)))
    SelectTrackByPath(m_list, record->entry.path);
  return 0;
}

// Linear search by item data; returns -1 when there is no combo or no match.
int CTrackPoolPage::FindComboItem(uint64_t serial) const {
  const int count = m_filterCombo.GetControl() ? m_filterCombo.GetCount() : 0;
  for (int item = 0; item < count; ++item) {
    if (m_filterCombo.GetItemData(item) == serial) return item;
  }
  return -1;
}

framework::LRESULT CTrackPoolPage::OnListAdded(framework::WPARAM added, framework::LPARAM serial) {
  // Checks for the serial first, so a list already in the combo is not added twice.
  if (!added || !serial || !m_pOrganizer) return 0;
  const TrackListPtr list = m_pOrganizer->FindTrackListBySerial(static_cast<uint64_t>(serial));
  if (list && FindComboItem(list->GetSerial()) < 0) m_pOrganizer->AddTrackListToCombo(&m_filterCombo, list);
  return 0;
}

framework::LRESULT CTrackPoolPage::OnListRemoved(framework::WPARAM removed, framework::LPARAM serial) {
  if (!removed || !serial) return 0;
  const int item = FindComboItem(static_cast<uint64_t>(serial));
  if (item < 0) return 0;
  // If the removed list was being shown, the pool is selected before the item goes and is then
  // loaded. For example, with the pool at 0 and lists at 1 and 2, removing a selected item 2
  // selects 0, deletes 2 and loads the pool.
  const bool wasSelected = m_filterCombo.GetCurSel() == item;
  if (wasSelected) m_filterCombo.SetCurSel(0);
  m_filterCombo.DeleteString(item);
  if (wasSelected) OnFilterChange();
  return 0;
}

// The item's text is replaced by deleting it and inserting the new text at the same index. The
// selection is then restored by index, and a list that was on show is reloaded with force.
framework::LRESULT CTrackPoolPage::OnListChanged(framework::WPARAM, framework::LPARAM serial) {
  if (!m_pOrganizer) return 0;
  const TrackListPtr list = m_pOrganizer->FindTrackListBySerial(static_cast<uint64_t>(serial));
  const int item = FindComboItem(static_cast<uint64_t>(serial));
  if (!list || item < 0) return 0;
  const int selected = m_filterCombo.GetCurSel();
  m_filterCombo.DeleteString(item);
  // The text comes from COrganizerSheet::CutListName, not from the raw name.
  const int inserted = m_filterCombo.InsertString(item, COrganizerSheet::CutListName(list->GetName()));
  if (inserted >= 0) m_filterCombo.SetItemData(inserted, static_cast<uintptr_t>(list->GetSerial()));
  m_filterCombo.SetCurSel(selected);
  if (selected == item) StartLoad(list, true);
  return 0;
}

framework::LRESULT CTrackPoolPage::OnShowList(framework::WPARAM show, framework::LPARAM serial) {
  if (!show || !m_pOrganizer) return 0;
  TrackListPtr list = m_pOrganizer->FindTrackListBySerial(static_cast<uint64_t>(serial));
  // The serial may name the pool itself, which FindTrackListBySerial does not return here.
  if (!list && m_pOrganizer->GetPool() && m_pOrganizer->GetPool()->GetSerial() == static_cast<uint64_t>(serial))
    list = m_pOrganizer->GetPool();
  // A list gone since the message was posted is not shown.
  if (list) StartLoad(list, true);
  return 0;
}

framework::LRESULT CTrackPoolPage::OnShowPool(framework::WPARAM, framework::LPARAM) {
  // With m_bAnnounce cleared, the FinishLoad after this load does not call NotifyShowList.
  m_bAnnounce = 0;
  if (m_filterCombo.GetControl()) m_filterCombo.SetCurSel(0);
  StartLoad(m_pOrganizer ? m_pOrganizer->GetPool() : nullptr, true);
  return 0;
}

framework::LRESULT CTrackPoolPage::OnScanEnded(framework::WPARAM, framework::LPARAM) {
  // A first-run load or walk has ended: the lists and the pool may have changed.
  RefillFilterCombo(false);
  StartLoad(nullptr, true);
  return 0;
}

framework::LRESULT CTrackPoolPage::OnDropTrack(framework::WPARAM wParam, framework::LPARAM path) {
  return OnDropTrackFile(wParam, path);
}

bool CTrackPoolPage::DestroyWindow() {
  // The list goes before the page hears WM_DESTROY: its columns are kept now.
  if (GetSafeHwnd() && m_list.GetSafeHwnd()) {
    SaveColumnWidths(m_list, kTrackPoolColumnPrefix, m_columnNames);
    SaveColumnOrder(m_list, kTrackPoolColumnPrefix);
  }
  // The load thread is stopped before the base class destroys the window; OnDestroy stops it
  // again.
  StopThread();
  return COrganizerPage::DestroyWindow();
}

framework::LRESULT CTrackPoolPage::OnDestroy(framework::WPARAM, framework::LPARAM) {
  StopThread();
  // Tells the organizer this page has no window, and empties m_rows. m_menu is kept for a later
  // window (see OnInitDialog).
  if (m_pOrganizer) m_pOrganizer->SetPageWindow(kTrackPoolPage, nullptr);
  m_load.pageWindow = nullptr;
  m_rows.Clear();
  return 0;
}

framework::LRESULT CTrackPoolPage::OnClose(framework::WPARAM, framework::LPARAM) {
  // Closing only hides the page; its window and its rows remain.
  ShowWindow(framework::SW_HIDE);
  return 0;
}

framework::LRESULT CTrackPoolPage::OnSize(framework::WPARAM type, framework::LPARAM size) {
  OnPageSize(type, size);
  // m_listClient follows the list's size only after initialisation; before that, OnInitDialog sets
  // it.
  if (m_bInitialised && m_list.GetSafeHwnd()) m_list.GetClientRect(m_listClient);
  return 0;
}

}  // namespace organizer
