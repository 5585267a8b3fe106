/*
 * Implements the Track Lists page, which has a list view of the current list's tracks and a tree
 * of every track list, with the chosen list's totals beside the tree. The list view is filled by a
 * load context, and the tree is filled on its own tree thread. OnInitDialog subclasses the
 * controls, builds the menus, and records the window's thread and handle for the tree thread
 * before StartThreads stops any running fill and starts new ones. The tree thread reports its end
 * through m_treeRunning, m_treeDone and a posted WM_ORGANIZER_TREE_FILLED. Each stop pumps this
 * thread's messages while it waits, because the fill may be blocked on the tree. The organizer's
 * messages about tracks and lists rebuild or patch both views, and edits in the tree are written
 * to the list's file through SaveListOfItem.
 */
#include "organizer/pages/track_lists_page.h"

#include <cinttypes>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "framework/control.h"
#include "framework/cursor.h"
#include "framework/document.h"
#include "framework/frame_wnd.h"
#include "framework/key_state.h"
#include "framework/message_box.h"
#include "framework/notify_map.h"
#include "framework/sys_colors.h"
#include "framework/view.h"
#include "framework/win_app.h"
#include "organizer/import_lines.h"
#include "organizer/organizer_messages.h"
#include "organizer/pages/page_messages.h"
#include "organizer/window/import_track_list_dlg.h"
#include "organizer/window/organizer_sheet.h"
#include "organizer/window/track_ctrl_messages.h"
#include "organizer/window/track_list_properties_dlg.h"
#include "platform/ascii_case.h"
#include "platform/clock.h"
#include "platform/qt_message_pump.h"
#include "platform/thread.h"
#include "platform/window_messages.h"
#include "resources/organizer_ids.h"

namespace organizer {

namespace {

using framework::HTREEITEM;

// The Delete button's two texts: ShowTreeSelection sets Remove when a track under a list is chosen
// and Delete when a list item is chosen.
constexpr char kDeleteText[] = "&Delete";
constexpr char kRemoveText[] = "Re&move";
constexpr char kScanListsCaption[] = "Scan for Track Lists";
constexpr char kImportQuestion[] =
    "Track list '%s' must be imported to be used in the Tavoro Player.\nDo you want to import this track list?";
// Where the buttons' icons and texts sit on them.
constexpr int kListsButtonIconSize = 16;
// Passed as the second coordinate of SetImagePos for every button in OnInitDialog.
constexpr int kListsButtonCentred = -1;
// How long the page goes on serving a tree fill that is being stopped when the page goes: as
// long as one of the fill's sends to the tree may wait.
constexpr int64_t kTreeFinalWaitMs = platform::kSendMessageBoundMs + 1000;
// How long each turn of a wait for a fill's end waits for messages before it looks again.
constexpr int64_t kTreeWaitStepMs = 2;

// Minutes and seconds of a total time, the minutes as wide as they need.
std::string FormatTotalTime(int64_t milliseconds) {
  // 32 bytes hold two 64-bit decimal numbers and the colon.
  char text[32];
  // Precision 2 pads each part to at least two digits: 125000 ms gives 2 and 125 % 60 = 5, so
  // "02:05"; 3725000 ms gives "62:05".
  std::snprintf(text, sizeof text, "%2.2" PRId64 ":%.2" PRId64, milliseconds / 60000, milliseconds / 1000 % 60);
  return text;
}

}  // namespace

// The base gets the ids of the track details and album art controls, in a list ending with 0; the
// three labels draw bold in the window-text colour.
CTrackListsPage::CTrackListsPage(COrganizerSheet* organizer)
    : COrganizerPage(IDD_TRACK_LISTS_PAGE, organizer,
                     {IDC_TRACK_LISTS_TITLE, IDC_TRACK_LISTS_ARTIST, IDC_TRACK_LISTS_ALBUM, IDC_TRACK_LISTS_PATH,
                      IDC_ALBUM_ART_NOT_AVAILABLE, IDC_TRACK_LISTS_ART_FRAME, 0}),
      m_listName(framework::GetSysColor(framework::COLOR_WINDOWTEXT), framework::FW_BOLD, false, false),
      m_trackCount(framework::GetSysColor(framework::COLOR_WINDOWTEXT), framework::FW_BOLD, false, false),
      m_totalTime(framework::GetSysColor(framework::COLOR_WINDOWTEXT), framework::FW_BOLD, false, false),
      m_columnNames(LoadTrackColumnNames()) {
  using H = CNSFlexHorizontalConstraint;
  using V = CNSFlexVerticalConstraint;
  // Horizontally the list spans 0 to 0.5 and the tree 0.5 to 1, so the two split any widening;
  // V(0, 1) lets both stretch with the page's height.
  AddControl(IDC_TRACK_LISTS_LIST, H(0, 0.5), V(0, 1));
  AddControl(IDC_TRACK_LISTS_TREE, H(0.5, 1), V(0, 1));
  AddControl(IDC_TRACK_LISTS_HEADING, H(0.5, 1), V(0, 0));
  // The details and art controls keep their size and follow the bottom edge.
  for (int id : {IDC_TRACK_LISTS_ART_FRAME, IDC_ALBUM_ART_NOT_AVAILABLE, IDC_TRACK_LISTS_TITLE, IDC_TRACK_LISTS_ARTIST,
                 IDC_TRACK_LISTS_ALBUM, IDC_TRACK_LISTS_PATH})
    AddControl(id, H(0, 0), V(1, 1));
  // The totals and their captions follow the right and bottom edges.
  for (int id : {IDC_TRACK_LISTS_LIST_NAME, IDC_TRACK_LISTS_TRACK_COUNT, IDC_TRACK_LISTS_TOTAL_TIME, IDC_TRACK_LISTS_TRACKS_CAPTION,
                 IDC_TRACK_LISTS_TIME_CAPTION})
    AddControl(id, H(1, 1), V(1, 1));
  // The three buttons follow the right edge and stay at the top.
  for (int id : {IDC_TRACK_LISTS_SCAN, IDC_TRACK_LISTS_NEW, IDC_TRACK_LISTS_DELETE}) AddControl(id, H(1, 1), V(0, 0));
  // The load context gets the sheet and the row queue once per page object, because the windows
  // may be made again while the object stays.
  m_load.organizer = organizer;
  m_load.rows = &m_rows;
  SetViewLoad(&m_rows, &m_load);
}

// StopThread asks both fills to stop with bounded waits; the loop below keeps serving the tree for
// up to kTreeFinalWaitMs so a fill blocked on a send can end.
CTrackListsPage::~CTrackListsPage() {
  StopThread();
  // The tree thread reads this page: it has ended before the page goes.
  const uint32_t start = platform::TickCountMs();
  while (m_treeThread.IsRunning() && platform::TickCountMs() - start < kTreeFinalWaitMs) platform::WaitAndPumpMessages(5);
  // After the pumped wait, this join has no bound, so the destructor returns only once the tree
  // thread has ended.
  m_treeThread.Join(platform::kInfinite);
  // DestroyWindow saves the columns and stops the fills again, but only if the window still
  // exists.
  if (GetSafeHwnd()) DestroyWindow();
}

// Built once as a function-local static that chains to COrganizerPage's map; Show List and Show
// Pool share OnShowList.
const framework::MessageMap* CTrackListsPage::StaticMap() {
  using P = CTrackListsPage;
  using framework::MapMessage;
  using framework::MapNotify;
  static const framework::MessageMap map(COrganizerPage::StaticMap(), {
      framework::MapCommand<P>(IDC_TRACK_LISTS_NEW, &P::OnNew),
      framework::MapCommand<P>(IDC_TRACK_LISTS_DELETE, &P::OnDelete),
      framework::MapCommand<P>(IDC_TRACK_LISTS_SCAN, &P::OnScan),
      MapNotify<P>(IDC_TRACK_LISTS_TREE, framework::NM_DBLCLK, &P::OnTreeDblClk),
      MapNotify<P>(IDC_TRACK_LISTS_TREE, framework::TVN_BEGINDRAG, &P::OnTreeBeginDrag),
      MapNotify<P>(IDC_TRACK_LISTS_TREE, framework::NM_RCLICK, &P::OnTreeRightClick),
      MapNotify<P>(IDC_TRACK_LISTS_TREE, framework::TVN_ENDLABELEDIT, &P::OnTreeEndLabelEdit),
      MapNotify<P>(IDC_TRACK_LISTS_TREE, framework::NM_CLICK, &P::OnTreeClick),
      MapNotify<P>(IDC_TRACK_LISTS_TREE, framework::TVN_KEYDOWN, &P::OnTreeKeyDown),
      MapNotify<P>(IDC_TRACK_LISTS_TREE, framework::TVN_SELCHANGED, &P::OnTreeSelChanged),
      MapNotify<P>(IDC_TRACK_LISTS_LIST, framework::LVN_BEGINDRAG, &P::OnListBeginDrag),
      MapNotify<P>(IDC_TRACK_LISTS_LIST, framework::NM_RCLICK, &P::OnListRightClick),
      MapNotify<P>(IDC_TRACK_LISTS_LIST, framework::LVN_KEYDOWN, &P::OnListKeyDown),
      MapMessage<P>(platform::WM_DESTROY, &P::OnDestroy),
      MapMessage<P>(platform::WM_LBUTTONUP, &P::OnLButtonUp),
      MapMessage<P>(platform::WM_MOUSEMOVE, &P::OnMouseMove),
      MapMessage<P>(platform::WM_CAPTURECHANGED, &P::OnCaptureChanged),
      MapMessage<P>(platform::WM_SIZE, &P::OnSize),
      MapMessage<P>(WM_ORGANIZER_TREE_FILLED, &P::OnTreeFilled),
      MapMessage<P>(WM_ORGANIZER_ITEM_CHANGED, &P::OnItemChanged),
      MapMessage<P>(WM_ORGANIZER_ITEM_DBLCLK, &P::OnItemDblClk),
      MapMessage<P>(WM_ORGANIZER_TRACK_ADDED, &P::OnTrackAdded),
      MapMessage<P>(WM_ORGANIZER_LIST_ADDED, &P::OnListAdded),
      MapMessage<P>(WM_ORGANIZER_DROP_TRACK, &P::OnDropTrack),
      MapMessage<P>(WM_ORGANIZER_DROP_LIST, &P::OnDropList),
      MapMessage<P>(WM_ORGANIZER_TRACK_UPDATED, &P::OnTrackUpdated),
      MapMessage<P>(WM_ORGANIZER_LIST_REMOVED, &P::OnListRemoved),
      MapMessage<P>(WM_ORGANIZER_LIST_CHANGED, &P::OnListChanged),
      MapMessage<P>(WM_ORGANIZER_SHOW_LIST, &P::OnShowList),
      MapMessage<P>(WM_ORGANIZER_SHOW_POOL, &P::OnShowList),
      MapMessage<P>(WM_ORGANIZER_TRACK_REMOVED, &P::OnTrackRemoved),
  });
  return &map;
}

bool CTrackListsPage::OnInitDialog() {
  COrganizerPage::OnInitDialog();
  // These are stored before StartThreads, so FillTree can tell whether it runs on this thread or
  // must post to this window.
  m_windowThread.store(platform::CurrentThreadId());
  m_treeWindow.store(GetSafeHwnd());
  // The controls are subclassed before any member of them is used below.
  m_list.SubclassDlgItem(IDC_TRACK_LISTS_LIST, this);
  m_tree.SubclassDlgItem(IDC_TRACK_LISTS_TREE, this);
  framework::SubclassDlgItem(m_scan, IDC_TRACK_LISTS_SCAN, this);
  framework::SubclassDlgItem(m_new, IDC_TRACK_LISTS_NEW, this);
  framework::SubclassDlgItem(m_delete, IDC_TRACK_LISTS_DELETE, this);
  framework::SubclassDlgItem(m_listName, IDC_TRACK_LISTS_LIST_NAME, this);
  framework::SubclassDlgItem(m_trackCount, IDC_TRACK_LISTS_TRACK_COUNT, this);
  framework::SubclassDlgItem(m_totalTime, IDC_TRACK_LISTS_TOTAL_TIME, this);
  // Files dropped from the shell: tracks onto either view, list files onto the tree.
  m_list.DragAcceptFiles(true);
  m_tree.DragAcceptFiles(true);
  // Rows the load queues are announced to this window with WM_ORGANIZER_ROWS_READY.
  m_rows.SetTarget(&m_list, GetSafeHwnd(), WM_ORGANIZER_ROWS_READY);
  if (m_pOrganizer) m_tree.SetImageList(m_pOrganizer->GetTrackImageList(), framework::TVSIL_NORMAL);
  m_tree.SetOrganizer(m_pOrganizer);
  m_tree.EnableListRename();
  // The prefix also keys the widths and order that DestroyWindow saves.
  SetUpTrackColumns(m_list, kTrackListsColumnPrefix, m_columnNames, kTrackListsColumnWidths);

  // Each button gets a 16 by 16 icon and text at y 3; Delete's text starts at x 18, the others' at
  // 19.
  const struct {
    CImageButton* button;
    framework::UINT icon;
    int textX;
  } buttons[] = {{&m_scan, IDI_ORGANIZER_SCAN, 19}, {&m_new, IDI_ORGANIZER_NEW, 19}, {&m_delete, IDI_ORGANIZER_DELETE, 18}};
  for (const auto& b : buttons) {
    b.button->SetIcon(b.icon, kListsButtonIconSize, kListsButtonIconSize);
    b.button->SetImagePos(1, kListsButtonCentred);
    b.button->SetTextPos(b.textX, 3);
  }
  // Taken after the tree is subclassed; OnSize takes it again once m_bInitialised is set.
  TakeTreeRect();

  // The page object outlives its windows: a window made again finds its menus made.
  if (m_rowMenu.GetMenuItemCount() == 0) {
    // All four menus are filled in one pass, so the row menu's count stands for all of them. The
    // track and list menus share the Remove and Play ids, because their handlers act on whichever
    // tree item is selected.
    m_treeTrackMenu.AppendMenu(framework::MF_STRING, kListsCommandPlayTreeItem, "Play Track");
    m_treeTrackMenu.AppendMenu(framework::MF_STRING, kListsCommandRemove, "Remove Track");
    m_treeTrackMenu.AppendMenu(framework::MF_SEPARATOR, 0, {});
    m_treeTrackMenu.AppendMenu(framework::MF_STRING, kListsCommandTreeTrackProperties, "Properties");
    m_treeListMenu.AppendMenu(framework::MF_STRING, kListsCommandPlayTreeItem, "Play Track List");
    m_treeListMenu.AppendMenu(framework::MF_STRING, kListsCommandRemove, "Delete Track List");
    m_treeListMenu.AppendMenu(framework::MF_SEPARATOR, 0, {});
    m_treeListMenu.AppendMenu(framework::MF_STRING, kListsCommandRename, "Rename");
    m_treeListMenu.AppendMenu(framework::MF_STRING, kListsCommandListProperties, "Properties");
    m_emptyTreeMenu.AppendMenu(framework::MF_STRING, kListsCommandNew, "New Track List");
    m_rowMenu.AppendMenu(framework::MF_STRING, kListsCommandPlayRow, "Play Track");
    m_rowMenu.AppendMenu(framework::MF_STRING, kListsCommandRowProperties, "Properties");
  }

  // The player's track is the one to select after the first load.
  auto* frame = dynamic_cast<framework::CFrameWnd*>(framework::AfxGetMainWnd());
  // FinishLoad uses this path to pick the first selected row and then clears it.
  if (framework::CDocument* document = frame ? frame->GetActiveDocument() : nullptr) m_pathToSelect = document->GetPathName();
  // The load context posts to this window; OnDestroy sets it back to null.
  m_load.pageWindow = GetSafeHwnd();
  if (m_pOrganizer) m_pOrganizer->SetPageWindow(kTrackListsPage, GetSafeHwnd());
  // Without a sheet the buttons are enabled; with one, they are enabled only while its busy count
  // is zero.
  EnableScanButtons(!m_pOrganizer || m_pOrganizer->GetBusyCount() == 0);
  StartThreads();
  // From here on, OnSize retakes the tree rectangle.
  m_bInitialised = 1;
  return true;
}

// Converts the tree's client rectangle into page client coordinates: a 200 by 300 client area
// whose corner lands at page point (310, 40) gives (310, 40, 510, 340).
void CTrackListsPage::TakeTreeRect() {
  // Before the tree has a window, m_treeRect keeps its old value.
  if (!m_tree.GetSafeHwnd()) return;
  framework::CRect client;
  m_tree.GetClientRect(client);
  framework::CPoint corner{client.left, client.top};
  m_tree.ClientToScreen(corner);
  ScreenToClient(corner);
  m_treeRect = framework::CRect{corner.x, corner.y, corner.x + client.Width(), corner.y + client.Height()};
}

// ---- The two fills ------------------------------------------------------------------------------

void CTrackListsPage::StartThreads() {
  // One fill of each view at a time: the ones before end first.
  StopLoad(m_load);
  // FinishTreeThread waits without bound, so a new tree fill never overlaps the old one on the
  // same tree.
  FinishTreeThread();
  // Reset before the start, so a stop sees the event set only once this fill has ended.
  m_treeDone.Reset();
  m_treeRunning.store(true);
  // If the thread cannot start, the flag and event go back to the idle state, so later stops do
  // not wait for it.
  if (!m_treeThread.Start([this] { TreeThreadProc(this); })) {
    m_treeRunning.store(false);
    m_treeDone.Set();
  }
  // A null list loads the organizer's current list, and force refills it even if unchanged.
  StartLoad(nullptr, true);
}

// Hands FillTree the page's own flag, so a stop's store(false) reaches the fill; the flag is
// cleared and the event set only after the fill returns.
void CTrackListsPage::TreeThreadProc(CTrackListsPage* page) {
  if (!page) return;
  page->FillTree(&page->m_treeRunning);
  page->m_treeRunning.store(false);
  page->m_treeDone.Set();
}

// Runs on the tree thread from TreeThreadProc, and on the window's thread from OnTrackRemoved with
// a local flag; a null flag fills with no stop check.
void CTrackListsPage::FillTree(const std::atomic<bool>* running) {
  if (!m_pOrganizer) return;
  // The busy count greys New and Scan (on the window's thread) while the tree fills.
  m_pOrganizer->BeginBusy();
  // The flag is checked before and after the fill, so a stop during the fill skips the final
  // selection step.
  if (!running || running->load()) {
    m_pOrganizer->FillTrackListTree(&m_tree, running, 0, 1, nullptr);
    if (!running || running->load()) {
      // On the window's thread the first list is shown at once; from the tree thread it is posted,
      // and nothing is posted once OnDestroy has nulled m_treeWindow.
      if (platform::CurrentThreadId() == m_windowThread.load()) {
        OnTreeFilled(0, 0);
      } else if (const platform::HWND window = m_treeWindow.load()) {
        // The displays belong to the window's thread.
        platform::PostMessage(window, WM_ORGANIZER_TREE_FILLED, 0, 0);
      }
    }
  }
  // EndBusy is reached whether or not the fill was stopped, keeping the busy count paired.
  m_pOrganizer->EndBusy();
}

// Selects the first list; on an empty tree the root is null and ShowTreeSelection only resets the
// current list item.
framework::LRESULT CTrackListsPage::OnTreeFilled(framework::WPARAM, framework::LPARAM) {
  const HTREEITEM root = m_tree.GetRootItem();
  m_tree.SelectItem(root);
  ShowTreeSelection(root);
  return 0;
}

// Bounded by kLoadStopWaitMs; the loop ends early when the thread ends or its done event is set.
void CTrackListsPage::StopTreeThread() {
  m_treeRunning.store(false);
  // The fill may be waiting for the tree, which this thread serves: it is served meanwhile.
  const uint32_t start = platform::TickCountMs();
  while (m_treeThread.IsRunning() && platform::TickCountMs() - start < kLoadStopWaitMs) {
    // Wait(0) only polls the event; WaitAndPumpMessages serves the tree meanwhile.
    if (m_treeDone.Wait(0) == platform::WaitResult::Signaled) break;
    platform::WaitAndPumpMessages(2);
  }
  // If the bound passes first, the thread is left running and unjoined, and the fill still sees
  // the cleared flag.
  if (m_treeDone.Wait(0) == platform::WaitResult::Signaled) m_treeThread.Join(platform::kInfinite);
}

// Used before this thread fills or empties the tree itself, as in StartThreads, OnScan and
// OnTrackRemoved.
void CTrackListsPage::FinishTreeThread() {
  StopTreeThread();
  // A fill that outlasts the stop's bound is waited for to its end before the tree is filled
  // again: it still inserts into the tree, and it may be waiting for this thread (a hand-over
  // of items, a missing track's question), which goes on serving it meanwhile.
  while (m_treeThread.IsRunning() && m_treeDone.Wait(0) != platform::WaitResult::Signaled)
    platform::WaitAndPumpMessages(kTreeWaitStepMs);
  m_treeThread.Join(platform::kInfinite);
}

// Both stops are bounded; this runs from the destructor, DestroyWindow and OnDestroy.
void CTrackListsPage::StopThread() {
  StopLoad(m_load);
  StopTreeThread();
}

// Every row is deselected first (-1), so no row of the old contents stays chosen.
void CTrackListsPage::StartLoad(TrackListPtr list, bool force) {
  m_list.DeselectItem(-1);
  // When organizer::StartLoad declines, force is cleared here, as FinishLoad clears it after a
  // load.
  if (!organizer::StartLoad(m_load, std::move(list), force)) m_load.force = 0;
}

// Guards calls made before the window exists or after it is gone; Delete is not touched.
void CTrackListsPage::EnableScanButtons(bool enable) {
  if (!GetSafeHwnd()) return;
  if (m_new.GetSafeHwnd()) m_new.EnableWindow(enable);
  if (m_scan.GetSafeHwnd()) m_scan.EnableWindow(enable);
}

void CTrackListsPage::ShowCurrentListName() {
  if (m_pOrganizer) SetDlgItemText(IDC_TRACK_LISTS_CURRENT_LIST, m_pOrganizer->GetCurrentListName());
}

// Sorts the rows, selects the track at m_pathToSelect, and otherwise falls back to the first row.
void CTrackListsPage::FinishLoad() {
  ShowCurrentListName();
  m_list.SortByColumn(-1, 1);
  // The path is looked up again whenever none is pending, as for every load after the first.
  if (m_pathToSelect.empty()) {
    auto* frame = dynamic_cast<framework::CFrameWnd*>(framework::AfxGetMainWnd());
    if (framework::CDocument* document = frame ? frame->GetActiveDocument() : nullptr) m_pathToSelect = document->GetPathName();
  }
  // Row 0 is chosen only when the path is empty or not found, the view has rows, and no row is
  // current. With an unknown path, 5 rows and no current row, row 0 is selected and shown.
  if ((m_pathToSelect.empty() || !SelectTrackByPath(m_list, m_pathToSelect)) && m_list.GetItemCount() > 0 &&
      m_list.m_nCurrentRow < 0) {
    m_list.DeselectItem(-1);
    m_list.SelectItem(0);
    ShowTrackDetails(m_list.RecordAt(0));
  }
  // Cleared so the next FinishLoad looks the path up afresh.
  m_pathToSelect.clear();
  m_load.force = 0;
}

// ---- What the tree shows ------------------------------------------------------------------------

void CTrackListsPage::ShowTreeSelection(HTREEITEM item) {
  // Set even for a null item: a track item gives its parent list, and a list item gives itself.
  m_tree.m_hCurrentListItem = m_tree.GetParentOrSelf(item);
  if (!item) return;
  if (m_tree.GetParentItem(item)) {
    m_delete.SetWindowText(kRemoveText);
    // Children hold PoolRecord pointers, and top-level items hold CatalogueList pointers (see
    // ListOfItem).
    ShowTrackDetails(reinterpret_cast<const PoolRecord*>(m_tree.GetItemData(item)));
  } else {
    m_delete.SetWindowText(kDeleteText);
  }
  ShowListTotals(m_tree.m_hCurrentListItem);
}

// The list is copied through the organizer; when it no longer holds the list, the totals are left
// as they were.
void CTrackListsPage::ShowListTotals(HTREEITEM listItem) {
  if (!listItem) {
    for (int id : {IDC_TRACK_LISTS_LIST_NAME, IDC_TRACK_LISTS_TOTAL_TIME, IDC_TRACK_LISTS_TRACK_COUNT}) SetDlgItemText(id, {});
    return;
  }
  const TrackListPtr list = ListOfItem(listItem);
  if (!list || !m_pOrganizer) return;
  // A copy: a fill's missing-track answers may change the list meanwhile.
  const std::unique_ptr<CatalogueList> copy = m_pOrganizer->CopyTrackList(list);
  if (!copy) return;
  SetDlgItemText(IDC_TRACK_LISTS_LIST_NAME, copy->GetName());
  SetDlgItemText(IDC_TRACK_LISTS_TOTAL_TIME, FormatTotalTime(copy->GetTotalTime()));
  // A list of 12 tracks lasting 125000 ms shows "12" and "02:05".
  SetDlgItemText(IDC_TRACK_LISTS_TRACK_COUNT, std::to_string(copy->GetCount()));
}

// The item's pointer is only passed to FindTrackListObject, never read here, so an item whose list
// has gone yields null.
TrackListPtr CTrackListsPage::ListOfItem(HTREEITEM listItem) const {
  if (!listItem || !m_pOrganizer) return nullptr;
  const auto* list = reinterpret_cast<const CatalogueList*>(m_tree.GetItemData(listItem));
  return list ? m_pOrganizer->FindTrackListObject(list) : nullptr;
}

// Only top-level items are searched, matched by pointer.
HTREEITEM CTrackListsPage::FindListItem(const CatalogueList* list) const {
  if (!list) return nullptr;
  for (HTREEITEM item = m_tree.GetRootItem(); item; item = m_tree.GetNextSiblingItem(item)) {
    if (m_tree.GetItemData(item) == reinterpret_cast<framework::LPARAM>(list)) return item;
  }
  return nullptr;
}

// UpdateTrackListFromTree writes the list from the item's children; on failure the children are
// rebuilt from the organizer's copy.
bool CTrackListsPage::SaveListOfItem(HTREEITEM listItem) {
  const TrackListPtr list = ListOfItem(listItem);
  if (!list) return false;
  if (!UpdateTrackListFromTree(&m_tree, list.get(), listItem)) {
    // A change that did not reach the file is not shown as made.
    ShowListAsItStands(listItem);
    return false;
  }
  ShowListTotals(listItem);
  return true;
}

// Deletes the item's children and adds the list's tracks again, so the tree matches the list as
// the organizer holds it.
void CTrackListsPage::ShowListAsItStands(HTREEITEM listItem) {
  const TrackListPtr list = ListOfItem(listItem);
  if (!list || !m_pOrganizer) return;
  m_tree.DeleteChildren(listItem);
  m_pOrganizer->AddTrackListTracksToTree(list, &m_tree, listItem);
  ShowListTotals(listItem);
}

// ---- Buttons and commands -----------------------------------------------------------------------

void CTrackListsPage::OnNew() { NewTrackList(); }

// DeleteTrackList removes a track or a whole list, depending on the selection, and returns the
// list item involved.
void CTrackListsPage::OnDelete() {
  const HTREEITEM listItem = DeleteTrackList(&m_tree);
  // The button's text and the details follow the item chosen in place of a removed track: the
  // next Delete must say whether it removes a track or deletes a whole list.
  if (const HTREEITEM selected = m_tree.GetSelectedItem()) {
    ShowTreeSelection(selected);
  } else {
    ShowListTotals(listItem);
  }
}

// Nothing happens if the folder choice is cancelled; an empty folder is passed as null.
void CTrackListsPage::OnScan() {
  if (!m_pOrganizer) return;
  std::string folder;
  if (!m_pOrganizer->ChooseScanFolder(kScanListsCaption, {}, &folder, this)) return;
  // The tree is filled here: a fill on the tree thread ends first.
  FinishTreeThread();
  // Runs on this thread with no running flag, so nothing can stop it; OnTreeFilled then selects
  // the first list.
  m_pOrganizer->FillTrackListTree(&m_tree, nullptr, 1, 1, folder.empty() ? nullptr : folder.c_str());
  OnTreeFilled(0, 0);
}

// Plays the view's rows, using m_selectionList.
void CTrackListsPage::OnPlayRow() { PlayViewRows(m_list, m_selectionList); }

// A track gets Song Properties; a list gets its dialog over a copy, which may be null if the copy
// fails.
void CTrackListsPage::ShowTreeItemProperties() {
  const HTREEITEM item = m_tree.GetSelectedItem();
  if (!item) return;
  if (m_tree.GetParentItem(item)) {
    ShowSongProperties(reinterpret_cast<const PoolRecord*>(m_tree.GetItemData(item)));
    return;
  }
  const TrackListPtr list = ListOfItem(item);
  if (!list || !m_pOrganizer) return;
  const std::unique_ptr<CatalogueList> copy = m_pOrganizer->CopyTrackList(list);
  CTrackListPropertiesDlg properties(copy.get(), this);
  properties.DoModal();
}

// The Properties commands act only when the selected item's kind matches the menu: a child for
// tracks and a top-level item for lists.
bool CTrackListsPage::OnCommand(framework::WPARAM wParam, framework::LPARAM lParam) {
  switch (framework::LOWORD(wParam)) {
    case kListsCommandNew: OnNew(); return true;
    case kListsCommandRemove: OnDelete(); return true;
    case kListsCommandRename:
      if (const HTREEITEM item = m_tree.GetSelectedItem()) m_tree.EditLabel(item);
      return true;
    case kListsCommandTreeTrackProperties:
      if (const HTREEITEM item = m_tree.GetSelectedItem(); item && m_tree.GetParentItem(item)) ShowTreeItemProperties();
      return true;
    case kListsCommandRowProperties:
      if (m_list.m_nCurrentRow >= 0) ShowSongProperties(m_list.RecordAt(m_list.m_nCurrentRow));
      return true;
    case kListsCommandPlayTreeItem: PlaySelectedTreeItem(m_tree); return true;
    case kListsCommandPlayRow: OnPlayRow(); return true;
    case kListsCommandListProperties:
      if (const HTREEITEM item = m_tree.GetSelectedItem(); item && !m_tree.GetParentItem(item)) ShowTreeItemProperties();
      return true;
    default: return COrganizerPage::OnCommand(wParam, lParam);
  }
}

// ---- The organizer's messages -------------------------------------------------------------------

framework::LRESULT CTrackListsPage::OnItemChanged(framework::WPARAM row, framework::LPARAM record) {
  // A negative row means no row, so the details are cleared; while a select-all runs
  // (m_bSelectAll), the details are not changed.
  if (static_cast<int>(row) < 0) {
    ClearTrackDetails();
  } else if (!m_bSelectAll) {
    ShowTrackDetails(reinterpret_cast<const PoolRecord*>(record));
  }
  return 0;
}

framework::LRESULT CTrackListsPage::OnItemDblClk(framework::WPARAM, framework::LPARAM record) {
  if (const auto* shown = reinterpret_cast<const PoolRecord*>(record); shown && m_pOrganizer) {
    // The converted entry lives on the stack only for the play call.
    const media::songlist_entry entry = shown->entry.ToRecord();
    m_pOrganizer->PlayTrackRecord(&entry);
  }
  return 0;
}

// Passes whether a load is running, so ShowAddedTrack can take that into account.
framework::LRESULT CTrackListsPage::OnTrackAdded(framework::WPARAM added, framework::LPARAM serial) {
  if (added) ShowAddedTrack(m_list, m_rows, m_load.columnIds, m_load.columnCount, IsLoading(), static_cast<uint64_t>(serial));
  return 0;
}

// Selects the updated track's row by path, if the organizer still knows its serial.
framework::LRESULT CTrackListsPage::OnTrackUpdated(framework::WPARAM, framework::LPARAM serial) {
  if (!m_pOrganizer) return 0;
  if (const PoolRecordPtr record = m_pOrganizer->FindPoolTrackBySerial(static_cast<uint64_t>(serial)))
    SelectTrackByPath(m_list, record->entry.path);
  return 0;
}

framework::LRESULT CTrackListsPage::OnTrackRemoved(framework::WPARAM, framework::LPARAM record) {
  // The record goes when this returns: no view keeps it, and no fill still inserts it. Both
  // views are made again here, and the panel lets go of it.
  ClearTrackDetailsOf(reinterpret_cast<const PoolRecord*>(record));
  // The load is stopped and the tree fill finished without bound before items and rows are
  // emptied, so no fill inserts the record afterwards.
  StopLoad(m_load);
  FinishTreeThread();
  m_list.DeselectItem(-1);
  m_tree.DeleteAllItems();
  m_rows.Clear();
  if (!m_pOrganizer) return 0;
  // The flag never turns false, so FillTree runs to its end and calls OnTreeFilled directly.
  const std::atomic<bool> running{true};
  FillTree(&running);
  m_pOrganizer->BeginBusy();
  const std::atomic<int> fill{1};
  m_pOrganizer->FillTrackListView(m_rows, m_load.columnIds, m_load.columnCount, nullptr, fill, true);
  // TakeQueued moves queued rows into the view and the loop body is empty: it repeats until
  // TakeQueued returns false.
  while (m_rows.TakeQueued()) {
  }
  m_pOrganizer->EndBusy();
  m_list.SortByColumn(-1, 1);
  return 0;
}

// Ignores removals and zero serials.
framework::LRESULT CTrackListsPage::OnListAdded(framework::WPARAM added, framework::LPARAM serial) {
  if (!added || !serial || !m_pOrganizer) return 0;
  // Added while the user answers a Missing Track question: this list's own wait for its end.
  if (m_pOrganizer->PostAfterMissingTrackQuestion(GetSafeHwnd(), WM_ORGANIZER_LIST_ADDED, added, serial)) return 0;
  const TrackListPtr list = m_pOrganizer->FindTrackListBySerial(static_cast<uint64_t>(serial));
  if (!list) return 0;
  // The new list's details are shown: it is what the user just made or brought in.
  if (const HTREEITEM item = m_pOrganizer->AddTrackListToTree(&m_tree, list, 1)) {
    SortTreeLikeTheCatalogue();
    m_tree.SelectItem(item);
    ShowTreeSelection(item);
  }
  return 0;
}

// The catalogue's order (by name, then by file) is taken from one snapshot: with [A, B, C], A
// sorts at 0, B at 1 and C at 2.
void CTrackListsPage::SortTreeLikeTheCatalogue() {
  if (!m_pOrganizer) return;
  // The lists' places in the catalogue's order, by object: an item's data is compared, never read.
  std::unordered_map<framework::LPARAM, size_t> places;
  const std::vector<TrackListPtr> lists = m_pOrganizer->SnapshotTrackLists();
  for (size_t i = 0; i < lists.size(); ++i) places.emplace(reinterpret_cast<framework::LPARAM>(lists[i].get()), i);
  framework::TVSORTCB sort;
  sort.hParent = framework::TVI_ROOT;
  sort.lParam = reinterpret_cast<framework::LPARAM>(&places);
  // A capture-free lambda converts to the plain function pointer the callback needs.
  sort.lpfnCompare = [](framework::LPARAM first, framework::LPARAM second, framework::LPARAM data) {
    const auto& order = *reinterpret_cast<const std::unordered_map<framework::LPARAM, size_t>*>(data);
    const auto a = order.find(first);
    const auto b = order.find(second);
    // An item missing from the snapshot takes place size() (3 in the example), so it sorts after
    // every known list and ties with other missing ones.
    const size_t placeA = a == order.end() ? order.size() : a->second;
    const size_t placeB = b == order.end() ? order.size() : b->second;
    return placeA < placeB ? -1 : placeA > placeB ? 1 : 0;
  };
  m_tree.SortChildrenCB(sort);
}

// Renames, re-sorts and refills a list changed by another page, then restores the selection.
framework::LRESULT CTrackListsPage::OnListChanged(framework::WPARAM activePage, framework::LPARAM serial) {
  // This page changed the list itself while it shows; its tree is right already.
  if (activePage == kTrackListsPage || !m_pOrganizer) return 0;
  const TrackListPtr list = m_pOrganizer->FindTrackListBySerial(static_cast<uint64_t>(serial));
  const HTREEITEM listItem = list ? FindListItem(list.get()) : nullptr;
  if (!listItem) return 0;
  const HTREEITEM selected = m_tree.GetSelectedItem();
  framework::LPARAM remembered = 0;
  // Only a selected track of this list is remembered, by its item data.
  if (selected && m_tree.GetParentItem(selected) == listItem) remembered = m_tree.GetItemData(selected);
  // Deselecting first keeps the selection off the children deleted below.
  m_tree.SelectItem(nullptr);
  m_tree.SetItemText(listItem, list->GetName());
  SortTreeLikeTheCatalogue();
  m_tree.DeleteChildren(listItem);
  m_pOrganizer->AddTrackListTracksToTree(list, &m_tree, listItem);
  HTREEITEM select = listItem;
  // The search runs only when a track was remembered; the first child with matching data wins, and
  // the list item itself is selected otherwise.
  for (HTREEITEM child = m_tree.GetChildItem(listItem); remembered && child; child = m_tree.GetNextSiblingItem(child)) {
    if (m_tree.GetItemData(child) == remembered) {
      select = child;
      break;
    }
  }
  m_tree.SelectItem(select);
  return 0;
}

// Every top-level item whose list the organizer no longer holds is deleted, not only the one named
// by serial.
framework::LRESULT CTrackListsPage::OnListRemoved(framework::WPARAM removed, framework::LPARAM serial) {
  if (!removed || !serial) return 0;
  // The list may have gone from memory already: the items of lists the organizer no longer
  // holds go, their pointers compared, never read.
  for (HTREEITEM item = m_tree.GetRootItem(); item;) {
    // The next sibling is taken before the current item may be deleted.
    const HTREEITEM next = m_tree.GetNextSiblingItem(item);
    if (!ListOfItem(item)) {
      // The totals are emptied when the shown list is the one removed.
      if (m_tree.m_hCurrentListItem == item) ShowListTotals(nullptr);
      m_tree.DeleteItem(item);
    }
    item = next;
  }
  return 0;
}

// With show and a serial, both views are refilled; otherwise only the view reloads, and the
// current list's name is shown.
framework::LRESULT CTrackListsPage::OnShowList(framework::WPARAM show, framework::LPARAM serial) {
  if (show && serial) {
    m_list.DeselectItem(-1);
    StartThreads();
    return 0;
  }
  StartLoad(nullptr, true);
  ShowCurrentListName();
  return 0;
}

// Handled the same way as on the other pages.
framework::LRESULT CTrackListsPage::OnDropTrack(framework::WPARAM wParam, framework::LPARAM path) {
  return OnDropTrackFile(wParam, path);
}

// A file that is not an M3U list is added as a list file, and 1 is returned; an M3U list is
// offered for import, and 0 is returned.
framework::LRESULT CTrackListsPage::OnDropList(framework::WPARAM, framework::LPARAM path) {
  const char* file = reinterpret_cast<const char*>(path);
  if (!file || !*file || !m_pOrganizer) return 0;
  const std::string listPath = file;
  if (!IsM3uListName(listPath)) {
    m_pOrganizer->AddTrackListFile(listPath, false);
    return 1;
  }
  std::string question = kImportQuestion;
  // Only the first "%s" is replaced, so a path that itself contains "%s" is inserted as it stands.
  question.replace(question.find("%s"), 2, listPath);
  if (framework::AfxMessageBox(question, framework::MB_YESNO | framework::MB_ICONQUESTION) != framework::IDYES) return 0;
  CImportTrackListDlg import(this);
  import.SetCatalogue(m_pOrganizer);
  import.SetSourcePath(listPath);
  import.DoModal();
  return 0;
}

// ---- Window ---------------------------------------------------------------------------------

bool CTrackListsPage::DestroyWindow() {
  // The list goes before the page hears WM_DESTROY: its columns are kept now.
  if (GetSafeHwnd() && m_list.GetSafeHwnd()) {
    // Saved under kTrackListsColumnPrefix, the same prefix used to set the columns up in
    // OnInitDialog.
    SaveColumnWidths(m_list, kTrackListsColumnPrefix, m_columnNames);
    SaveColumnOrder(m_list, kTrackListsColumnPrefix);
  }
  // Both fills are stopped before the base destroys the controls they use.
  StopThread();
  return COrganizerPage::DestroyWindow();
}

// Nulling m_treeWindow stops a tree fill still running from posting to a window that is gone.
framework::LRESULT CTrackListsPage::OnDestroy(framework::WPARAM, framework::LPARAM) {
  StopThread();
  if (m_pOrganizer) m_pOrganizer->SetPageWindow(kTrackListsPage, nullptr);
  m_load.pageWindow = nullptr;
  m_treeWindow.store(nullptr);
  // Rows are emptied, since the list view window is gone.
  m_rows.Clear();
  return 0;
}

// Before OnInitDialog has finished, the tree rectangle is not taken.
framework::LRESULT CTrackListsPage::OnSize(framework::WPARAM type, framework::LPARAM size) {
  OnPageSize(type, size);
  if (m_bInitialised) TakeTreeRect();
  return 0;
}

}  // namespace organizer
