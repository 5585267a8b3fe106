/*
 * Runs the organizer's Record Tracks page: a track tree of the pool and track lists, and a device
 * tree whose drives, discs and queued tracks a CDiscTree model keeps. OnInitDialog broadcasts the
 * drive-override open, then starts a device-list thread that leads to OnDevicesMade and a
 * track-tree thread whose end reaches OnTreeFilled. Both messages carry their thread's generation,
 * and an older generation's message is ignored. Until m_devicesReady is set, model commands return
 * early and the buttons stay disabled. Drags start in either tree, follow the mouse across the
 * page, and land only in the device tree's area. The organizer's notifications patch the track
 * tree in place or load it again.
 */
#include "cdrecord/page/record_tracks_page.h"

#include "cdrecord/drive_override_broadcast.h"
#include "cdrecord/page/install_record_tracks_page.h"

#include "foundation/app_profile.h"
#include "framework/control.h"
#include "framework/cursor.h"
#include "framework/dc.h"
#include "framework/frame_wnd.h"
#include "framework/list_tree_messages.h"
#include "framework/notify_map.h"
#include "framework/popup_menu.h"
#include "framework/sys_colors.h"
#include "framework/view.h"
#include "framework/win_app.h"
#include "organizer/organizer_messages.h"
#include "organizer/track_state.h"
#include "organizer/window/organizer_sheet.h"
#include "organizer/window/track_list_properties_dlg.h"
#include "cdrecord/recorder_maker.h"
#include "cdrecord/record_tracks_buttons.h"
#include "platform/window_messages.h"
#include "resources/organizer_ids.h"
#include "resources/record_tracks_ids.h"

namespace cdrecord {

using framework::CPoint;
using framework::CRect;
using framework::HTREEITEM;
using framework::LPARAM;
using framework::LRESULT;
using framework::NMHDR;
using framework::WPARAM;

namespace {

// Name of the root item that holds every pool track; LoadTrackTree gives it item data 0, and
// AllTracksItem finds it by that.
constexpr char kAllTracks[] = "All Tracks";
constexpr char kInitializing[] = "Initializing device list...";
constexpr char kNoDevices[] = "No devices";
// Left of this a double click on the track tree hit the item's button or lines, not the item.
constexpr int kTrackDblClkMinX = 19;
// The values are the dialog's font (8 points, as large as the screen's dots per inch make it), bold.
constexpr int kValuePointTenths = 80;
constexpr char kValueFace[] = "Liberation Sans";
// The buttons' icons and where their images and texts sit.
constexpr int kIconSize = 16;
constexpr int kCentred = -1;
constexpr int kImageX = 1, kTextX = 19, kTextY = 3;
// Items carry text, both images and item data: a pool record or list pointer that the handlers
// cast back, or 0 for All Tracks.
constexpr int kItemMask = framework::TVIF_TEXT | framework::TVIF_IMAGE | framework::TVIF_SELECTEDIMAGE | framework::TVIF_PARAM;

// The page maker that was installed before this file's; MakePage hands it every page index except
// kRecordTracksPage.
OrganizerPageMaker g_otherPages = nullptr;

// Makes a Record Tracks page for its own index and delegates every other index; with no earlier
// maker, those pages come back null.
std::unique_ptr<CNSFlexPropertyPage> MakePage(COrganizerSheet& sheet, int page) {
  if (page == kRecordTracksPage) return std::make_unique<CRecordTracksPage>(&sheet);
  return g_otherPages ? g_otherPages(sheet, page) : nullptr;
}

// Any non-zero demoMode value in the program profile's Settings section turns demo mode on; a
// missing entry reads as 0.
bool DemoModeSet() { return CAppProfile::Program().GetProfileInt("Settings", "demoMode", 0) != 0; }

// Unpacks the signed client coordinates that a mouse message packs into its lParam.
CPoint PointOf(LPARAM point) { return CPoint{framework::GET_X_LPARAM(point), framework::GET_Y_LPARAM(point)}; }

}  // namespace

void InstallRecordTracksPage() {
  const OrganizerPageMaker current = GetOrganizerPageMaker();
  // A second install changes nothing: without this check g_otherPages would become MakePage
  // itself, and other pages would recurse forever.
  if (current == &MakePage) return;
  g_otherPages = current;
  SetOrganizerPageMaker(&MakePage);
}

// ---- Labels ----

framework::CColorLabel CRecordTracksPage::ValueLabel() {
  framework::LOGFONT font;
  font.lfHeight = framework::PointTenthsCharacterHeight(kValuePointTenths);
  font.lfWeight = framework::FW_BOLD;
  font.lfFaceName = kValueFace;
  return framework::CColorLabel(framework::GetSysColor(framework::COLOR_WINDOWTEXT), font);
}

// ---- The page ----

CRecordTracksPage::CRecordTracksPage(COrganizerSheet* organizer)
    : COrganizerPage(IDD_RECORD_TRACKS_PAGE, organizer,
                     {IDC_RECORD_TITLE, IDC_RECORD_ARTIST, IDC_RECORD_ALBUM, IDC_RECORD_PATH, IDC_ALBUM_ART_NOT_AVAILABLE,
                      IDC_RECORD_ART_FRAME, 0}),
      m_discs(std::make_unique<CDiscTree>(nullptr, &m_deviceTree, organizer)) {
  using H = CNSFlexHorizontalConstraint;
  using V = CNSFlexVerticalConstraint;
  // The two trees meet at half the width and both stretch over the full height; the other controls
  // keep their size and move with the edges their constraints name.
  AddControl(IDC_RECORD_TRACK_TREE, H(0, 0.5), V(0, 1));
  AddControl(IDC_RECORD_DEVICE_TREE, H(0.5, 1), V(0, 1));
  AddControl(IDC_RECORD_DEVICES_CAPTION, H(0.5, 1), V(0, 0));
  for (int id : {IDC_RECORD_ART_FRAME, IDC_ALBUM_ART_NOT_AVAILABLE, IDC_RECORD_TITLE, IDC_RECORD_ARTIST, IDC_RECORD_ALBUM, IDC_RECORD_PATH})
    AddControl(id, H(0, 0), V(1, 1));
  for (int id : {IDC_RECORD_RECORD, IDC_RECORD_SCAN, IDC_RECORD_FINALIZE, IDC_RECORD_REMOVE}) AddControl(id, H(1, 1), V(0, 0));
  for (int id : {IDC_RECORD_TRACKS_CAPTION, IDC_RECORD_TOTAL_CAPTION, IDC_RECORD_BURN_CAPTION, IDC_RECORD_AVAILABLE_CAPTION,
                 IDC_RECORD_TRACK_COUNT, IDC_RECORD_TOTAL_TIME, IDC_RECORD_BURN_TIME, IDC_RECORD_AVAILABLE_TIME, IDC_RECORD_STATUS})
    AddControl(id, H(1, 1), V(1, 1));
  // The model's labels are wired to m_values before any window exists; OnInitDialog subclasses
  // those same labels later.
  SetUpDiscTree();
  m_trackTree.SetOrganizer(organizer);
  m_deviceTree.SetOrganizer(organizer);
}

void CRecordTracksPage::SetUpDiscTree() {
  const CDiscTree::Label labels[] = {CDiscTree::kTrackCountLabel, CDiscTree::kTotalTimeLabel, CDiscTree::kBurnTimeLabel,
                                     CDiscTree::kAvailableTimeLabel};
  // OnInitDialog subclasses m_values[0] to m_values[kLabelCount-1] against the count, total, burn
  // and available ids, in that order, so each Label value must index the matching control.
  for (CDiscTree::Label label : labels) m_discs->SetLabel(label, &m_values[label]);
}

CRecordTracksPage::~CRecordTracksPage() {
  // Both threads stop first, so neither one posts to or fills a page that is being torn down;
  // DestroyWindow runs only if a window is still there.
  StopThreads();
  if (GetSafeHwnd()) DestroyWindow();
  // The model's recorder lets its drives go before the page's windows are gone.
  m_discs.reset();
}

// A single static map is chained to COrganizerPage's, so messages it does not list fall through to
// the base page; each button and its menu command share one handler.
const framework::MessageMap* CRecordTracksPage::StaticMap() {
  using P = CRecordTracksPage;
  using framework::MapCommand;
  using framework::MapMessage;
  using framework::MapNotify;
  static const framework::MessageMap map(COrganizerPage::StaticMap(), {
      MapCommand<P>(IDC_RECORD_RECORD, &P::OnRecord),
      MapCommand<P>(IDC_RECORD_SCAN, &P::OnScan),
      MapCommand<P>(IDC_RECORD_FINALIZE, &P::OnFinalize),
      MapCommand<P>(IDC_RECORD_REMOVE, &P::OnRemove),
      MapCommand<P>(ID_RECORD_RECORD, &P::OnRecord),
      MapCommand<P>(ID_RECORD_SCAN, &P::OnScan),
      MapCommand<P>(ID_RECORD_FINALIZE, &P::OnFinalize),
      MapCommand<P>(ID_RECORD_REMOVE, &P::OnRemove),
      MapCommand<P>(ID_RECORD_OPTIONS, &P::OnOptions),
      MapCommand<P>(ID_RECORD_PLAY, &P::OnPlay),
      MapCommand<P>(ID_RECORD_RENAME, &P::OnRename),
      MapCommand<P>(ID_RECORD_DELETE, &P::OnDeleteTrackOrList),
      MapCommand<P>(ID_RECORD_TRACK_PROPERTIES, &P::OnTrackProperties),
      MapCommand<P>(ID_RECORD_LIST_PROPERTIES, &P::OnListProperties),
      MapNotify<P>(IDC_RECORD_DEVICE_TREE, framework::NM_DBLCLK, &P::OnDeviceDblClk),
      MapNotify<P>(IDC_RECORD_TRACK_TREE, framework::NM_DBLCLK, &P::OnTrackDblClk),
      MapNotify<P>(IDC_RECORD_TRACK_TREE, framework::TVN_SELCHANGED, &P::OnTrackSelChanged),
      MapNotify<P>(IDC_RECORD_DEVICE_TREE, framework::NM_CLICK, &P::OnDeviceClick),
      MapNotify<P>(IDC_RECORD_DEVICE_TREE, framework::TVN_SELCHANGED, &P::OnDeviceSelChanged),
      MapNotify<P>(IDC_RECORD_DEVICE_TREE, framework::NM_RCLICK, &P::OnDeviceRClick),
      MapNotify<P>(IDC_RECORD_TRACK_TREE, framework::NM_RCLICK, &P::OnTrackRClick),
      MapNotify<P>(IDC_RECORD_TRACK_TREE, framework::TVN_BEGINDRAG, &P::OnTrackBeginDrag),
      MapNotify<P>(IDC_RECORD_DEVICE_TREE, framework::TVN_BEGINDRAG, &P::OnDeviceBeginDrag),
      MapNotify<P>(IDC_RECORD_TRACK_TREE, framework::TVN_ENDLABELEDIT, &P::OnTrackEndLabelEdit),
      MapNotify<P>(IDC_RECORD_TRACK_TREE, framework::TVN_KEYDOWN, &P::OnTrackKeyDown),
      MapNotify<P>(IDC_RECORD_DEVICE_TREE, framework::TVN_KEYDOWN, &P::OnDeviceKeyDown),
      MapMessage<P>(platform::WM_MOUSEMOVE, &P::OnMouseMove),
      MapMessage<P>(platform::WM_LBUTTONUP, &P::OnLButtonUp),
      MapMessage<P>(platform::WM_CAPTURECHANGED, &P::OnCaptureChanged),
      MapMessage<P>(platform::WM_SIZE, &P::OnSize),
      MapMessage<P>(platform::WM_DESTROY, &P::OnDestroy),
      MapMessage<P>(WM_RECORD_DEVICES_MADE, &P::OnDevicesMade),
      MapMessage<P>(WM_RECORD_TREE_FILLED, &P::OnTreeFilled),
      MapMessage<P>(organizer::WM_ORGANIZER_TRACK_ADDED, &P::OnTrackAdded),
      MapMessage<P>(organizer::WM_ORGANIZER_LIST_ADDED, &P::OnListAdded),
      MapMessage<P>(organizer::WM_ORGANIZER_LIST_REMOVED, &P::OnListRemoved),
      MapMessage<P>(organizer::WM_ORGANIZER_LIST_CHANGED, &P::OnListChanged),
      MapMessage<P>(organizer::WM_ORGANIZER_SHOW_LIST, &P::OnShowListOrPool),
      MapMessage<P>(organizer::WM_ORGANIZER_SHOW_POOL, &P::OnShowListOrPool),
      MapMessage<P>(organizer::WM_ORGANIZER_TRACK_REMOVED, &P::OnTrackRemoved),
  });
  return &map;
}

bool CRecordTracksPage::OnInitDialog() {
  COrganizerPage::OnInitDialog();
  // The trees are subclassed before anything fills them or sets their image lists.
  m_trackTree.SubclassDlgItem(IDC_RECORD_TRACK_TREE, this);
  m_deviceTree.SubclassDlgItem(IDC_RECORD_DEVICE_TREE, this);
  const struct {
    organizer::CImageButton* button;
    int id;
    framework::UINT icon;
  } buttons[] = {{&m_record, IDC_RECORD_RECORD, IDI_RECORD_RECORD},
                 {&m_scan, IDC_RECORD_SCAN, IDI_ORGANIZER_SCAN},
                 {&m_finalize, IDC_RECORD_FINALIZE, IDI_RECORD_FINALIZE},
                 {&m_remove, IDC_RECORD_REMOVE, IDI_ORGANIZER_DELETE}};
  // Each button gets a 16 by 16 icon at x 1, centred vertically, with its text at (19, 3).
  for (const auto& b : buttons) {
    framework::SubclassDlgItem(*b.button, static_cast<framework::UINT>(b.id), this);
    b.button->SetIcon(b.icon, kIconSize, kIconSize);
    b.button->SetImagePos(kImageX, kCentred);
    b.button->SetTextPos(kTextX, kTextY);
  }
  const int values[] = {IDC_RECORD_TRACK_COUNT, IDC_RECORD_TOTAL_TIME, IDC_RECORD_BURN_TIME, IDC_RECORD_AVAILABLE_TIME};
  // The values array is indexed by label number, so its order must match CDiscTree's Label values.
  for (int label = 0; label < CDiscTree::kLabelCount; ++label)
    framework::SubclassDlgItem(m_values[label], static_cast<framework::UINT>(values[label]), this);
  framework::SubclassDlgItem(m_status, IDC_RECORD_STATUS, this);
  // Without an organizer the trees get no images, and no page window is registered; OnDestroy
  // clears this registration again.
  if (m_pOrganizer) {
    m_trackTree.SetImageList(m_pOrganizer->GetTrackImageList(), framework::TVSIL_NORMAL);
    m_deviceTree.SetImageList(m_pOrganizer->GetTrackImageList(), framework::TVSIL_NORMAL);
    m_pOrganizer->SetPageWindow(kRecordTracksPage, GetSafeHwnd());
  }

  // The page object outlives its windows: a window made again finds its menus made.
  if (m_menus[kDeviceMenu].GetMenuItemCount() == 0) {
    // Id 0 appends a separator and ignores the text, so nullptr is fine there.
    auto add = [](framework::CMenu& menu, framework::UINT id, const char* text) {
      if (id == 0) {
        menu.AppendMenu(framework::MF_SEPARATOR, 0, {});
      } else {
        menu.AppendMenu(framework::MF_STRING, id, text);
      }
    };
    add(m_menus[kDeviceMenu], ID_RECORD_SCAN, "Scan");
    add(m_menus[kDeviceMenu], 0, nullptr);
    add(m_menus[kDeviceMenu], ID_RECORD_RECORD, "Record");
    add(m_menus[kDeviceMenu], ID_RECORD_FINALIZE, "Finalize");
    add(m_menus[kDeviceMenu], 0, nullptr);
    add(m_menus[kDeviceMenu], ID_RECORD_OPTIONS, "Options");
    add(m_menus[kQueuedTrackMenu], ID_RECORD_REMOVE, "Remove");
    add(m_menus[kTrackMenu], ID_RECORD_PLAY, "Play Track");
    add(m_menus[kTrackMenu], ID_RECORD_DELETE, "Remove Track");
    add(m_menus[kTrackMenu], 0, nullptr);
    add(m_menus[kTrackMenu], ID_RECORD_TRACK_PROPERTIES, "Properties");
    add(m_menus[kTrackListMenu], ID_RECORD_PLAY, "Play Track List");
    add(m_menus[kTrackListMenu], ID_RECORD_DELETE, "Delete Track List");
    add(m_menus[kTrackListMenu], 0, nullptr);
    add(m_menus[kTrackListMenu], ID_RECORD_RENAME, "Rename");
    add(m_menus[kTrackListMenu], ID_RECORD_LIST_PROPERTIES, "Properties");
  }
  // The drop area is measured once the device tree exists; OnSize measures it again after each
  // resize.
  TakeDropArea();
  m_trackTree.EnableListRename();
  // All four buttons start off; UpdateButtons turns them on once the device list is in.
  DisableButtons();

  // A window made again lists the drives again: the model of the window before had its items.
  // What the user queued stays queued for the drives that are listed again.
  if (m_discs->HasRecorder()) {
    // The queues are taken before the old model is replaced, because the new model starts empty.
    std::vector<DriveQueue> queues = m_discs->Queues();
    m_discs = std::make_unique<CDiscTree>(nullptr, &m_deviceTree, m_pOrganizer);
    m_discs->KeepQueues(std::move(queues));
    // The new model has no labels until SetUpDiscTree points it at m_values again.
    SetUpDiscTree();
    // The tree control starts empty, for the new model to fill.
    m_deviceTree.DeleteAllItems();
  }
  // Demo mode is read again each time a window is made, and it reaches both the thread and any
  // recorder made on this thread.
  m_demoMode = DemoModeSet();
  // Cleared, so that OnDevicesMade accepts the coming result and the model commands wait for it.
  m_devicesReady = false;
  SetStatus(kInitializing);
  // This busy count is given back by OnDevicesMade, or by StopThreads if the list never arrives.
  if (m_pOrganizer) m_pOrganizer->BeginBusy();
  // Other programs let the drives go before the device-list thread makes the recorder.
  BroadcastDriveOverride(kDriveOverrideOpen);
  // The message is posted rather than handled at once, so initialising finishes first; the current
  // generation passes OnDevicesMade's check.
  if (!m_deviceThread.Start(GetSafeHwnd(), m_pOrganizer ? m_pOrganizer->GetSafeHwnd() : nullptr, m_demoMode)) {
    // Without the thread the recorder is made here.
    platform::PostMessage(GetSafeHwnd(), WM_RECORD_DEVICES_MADE, m_deviceThread.Generation(), 0);
  }
  StartTrackTreeThread();
  m_bInitialised = 1;
  return true;
}

LRESULT CRecordTracksPage::OnDevicesMade(WPARAM generation, LPARAM) {
  // A stop dispatches while it waits: the page that is going takes no recorder.
  if (generation != m_deviceThread.Generation() || m_devicesReady || m_stopping) return 0;
  std::unique_ptr<CCDRecorder> made = m_deviceThread.Take();
  // The thread is stopped after its recorder is taken, so the recorder now belongs to the
  // user-interface thread.
  m_deviceThread.Stop();
  // The thread made its recorder without a word: made again here, a failure says why.
  if (!made) made = CDiscTree::MakeRecorder(m_pOrganizer ? m_pOrganizer->GetSafeHwnd() : nullptr, m_demoMode, false);
  // Init takes the recorder whether or not it is null; when a disc item is selected, the tree
  // selects it and the status names its drive.
  if (m_discs->Init(m_demoMode, std::move(made)) && m_discs->SelectedDiscItem()) {
    m_deviceTree.SelectItem(m_discs->SelectedDiscItem());
    SetStatus(DeviceTextOf(m_discs->SelectedDiscItem()));
  } else {
    // No recorder, or one that lists no drive.
    SetStatus(kNoDevices);
  }
  // Set only after Init, so commands and UpdateButtons never reach a half-made model.
  m_devicesReady = true;
  if (m_pOrganizer) m_pOrganizer->EndBusy();
  // The model starts at device 0 even when Init failed.
  m_discs->SetCurrentDevice(0);
  UpdateButtons();
  return 0;
}

void CRecordTracksPage::StartTrackTreeThread() {
  // Record and Finalize stay off while the track tree is loaded again; OnTreeFilled's
  // UpdateButtons gives them back their states.
  EnableButton(IDC_RECORD_RECORD, false);
  EnableButton(IDC_RECORD_FINALIZE, false);
  // LoadTrackTree checks the thread's running flag between steps, and a cleared flag skips the
  // steps that remain.
  const bool started = m_treeThread.Start(GetSafeHwnd(), [this](const std::atomic<bool>& running) { LoadTrackTree(running, true); });
  // Without a thread the tree loads here at once, with a flag that never clears.
  if (!started) LoadTrackTree(std::atomic<bool>{true}, true);
}

void CRecordTracksPage::LoadTrackTree(const std::atomic<bool>& running, bool clearFirst) {
  // Without an organizer there is no catalogue to show, and the tree is left as it is.
  if (!m_pOrganizer) return;
  m_pOrganizer->BeginBusy();
  // clearFirst is false when the caller has already emptied the tree.
  if (running.load() && clearFirst) m_trackTree.DeleteAllItems();
  if (running.load()) {
    // All Tracks goes in first, with item data 0, and every pool track goes under it, sorted.
    const HTREEITEM all = m_trackTree.InsertItem(kItemMask, kAllTracks, organizer::kStateTrackList, organizer::kStateTrackList, 0, 0, 0, framework::TVI_ROOT,
                                                 framework::TVI_LAST);
    m_pOrganizer->AddPoolTracksToTree(&m_trackTree, all, &running, 0);
    m_trackTree.SortChildren(all);
  }
  if (running.load()) m_pOrganizer->FillTrackListTree(&m_trackTree, &running, 0, 0, nullptr);
  // The repaint and the EndBusy run even when a stop cut the load short, so the busy count always
  // balances the BeginBusy above.
  m_trackTree.Invalidate();
  m_pOrganizer->EndBusy();
}

LRESULT CRecordTracksPage::OnTreeFilled(WPARAM generation, LPARAM) {
  // Only the current load's end updates the buttons, and none does during a stop.
  if (generation == m_treeThread.Generation() && !m_stopping) UpdateButtons();
  return 0;
}

void CRecordTracksPage::StopThreads() {
  // m_stopping makes OnDevicesMade and OnTreeFilled drop the messages that are dispatched while
  // the stops below wait.
  m_stopping = true;
  m_treeThread.Stop();
  // Measured before Stop: a thread that is running, or one that ran (generation above 0) whose
  // list never came in, still holds OnInitDialog's BeginBusy.
  const bool waiting = m_deviceThread.IsRunning() || (!m_devicesReady && m_deviceThread.Generation() > 0);
  m_deviceThread.Stop();
  // The device list never came in: the busy count it held is given back.
  if (waiting && !m_devicesReady) {
    // Marked ready, so that StopThreads, which runs from DestroyWindow, OnDestroy and the
    // destructor, gives the count back only once.
    m_devicesReady = true;
    if (m_pOrganizer) m_pOrganizer->EndBusy();
  }
  m_stopping = false;
}

bool CRecordTracksPage::DestroyWindow() {
  // The threads stop and any drag ends before the base destroys the windows they use.
  StopThreads();
  EndDrag();
  return COrganizerPage::DestroyWindow();
}

LRESULT CRecordTracksPage::OnDestroy(WPARAM, LPARAM) {
  // This also covers a window destroyed without DestroyWindow; the organizer then forgets the
  // page's window.
  StopThreads();
  if (m_pOrganizer) m_pOrganizer->SetPageWindow(kRecordTracksPage, nullptr);
  return 0;
}

LRESULT CRecordTracksPage::OnSize(WPARAM type, LPARAM size) {
  OnPageSize(type, size);
  // The drop area follows the device tree's new position.
  TakeDropArea();
  return 0;
}

void CRecordTracksPage::TakeDropArea() {
  if (!m_deviceTree.GetSafeHwnd()) return;
  CRect screen;
  m_deviceTree.GetWindowRect(screen);
  // Both corners go from screen to page client coordinates, which are the ones that mouse messages
  // give to DragOver and Drop.
  CPoint topLeft{screen.left, screen.top}, bottomRight{screen.right, screen.bottom};
  ScreenToClient(topLeft);
  ScreenToClient(bottomRight);
  m_dropArea = CRect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

// ---- Status and buttons ----

void CRecordTracksPage::SetStatus(const std::string& text) {
  // Before the status label is subclassed, nothing is shown and the text is lost.
  if (m_status.GetSafeHwnd()) m_status.SetWindowText(text);
}

std::string CRecordTracksPage::StatusText() const { return m_status.GetSafeHwnd() ? m_status.GetWindowText() : std::string(); }

void CRecordTracksPage::EnableButton(int id, bool enable) {
  // With no window or no such control, nothing happens.
  if (framework::CWnd* button = GetSafeHwnd() ? GetDlgItem(static_cast<framework::UINT>(id)) : nullptr) button->EnableWindow(enable);
}

void CRecordTracksPage::DisableButtons() {
  for (int id : {IDC_RECORD_RECORD, IDC_RECORD_SCAN, IDC_RECORD_FINALIZE, IDC_RECORD_REMOVE}) EnableButton(id, false);
}

void CRecordTracksPage::UpdateButtons() {
  // No model (the destructor resets it) or no window: there is nothing to update.
  if (!m_discs || !GetSafeHwnd()) return;
  // Until the device list is in, the model is not the user-interface thread's to ask.
  if (!m_devicesReady) {
    DisableButtons();
    return;
  }
  // The states are worked out from the model and the device tree together.
  const RecordTracksButtons states = RecordTracksButtonStates(m_discs.get(), m_deviceTree);
  EnableButton(IDC_RECORD_RECORD, states.record);
  EnableButton(IDC_RECORD_SCAN, states.scan);
  EnableButton(IDC_RECORD_FINALIZE, states.finalize);
  EnableButton(IDC_RECORD_REMOVE, states.remove);
}

std::string CRecordTracksPage::DeviceTextOf(HTREEITEM item) const {
  if (!item) return std::string();
  const HTREEITEM parent = m_deviceTree.GetParentItem(item);
  // A child item is named by its parent's text and a root item by its own, so the status line
  // names the device.
  return m_deviceTree.GetItemText(parent ? parent : item);
}

// ---- Commands ----

void CRecordTracksPage::OnRecord() {
  // Ignored until the device list is in; the same holds for Scan, Finalize, Remove and Options.
  if (!m_devicesReady) return;
  m_discs->Record();
  UpdateButtons();
}

void CRecordTracksPage::OnScan() {
  if (!m_devicesReady) return;
  // Scan is off while the refresh runs, and UpdateButtons gives it its state back afterwards.
  EnableButton(IDC_RECORD_SCAN, false);
  m_discs->RefreshDiscs(false);
  SetStatus(DeviceTextOf(m_deviceTree.GetSelectedItem()));
  UpdateButtons();
}

void CRecordTracksPage::OnFinalize() {
  if (!m_devicesReady) return;
  m_discs->FinalizeDisc();
  UpdateButtons();
}

void CRecordTracksPage::OnRemove() {
  if (!m_devicesReady) return;
  m_discs->RemoveSelected();
  UpdateButtons();
}

void CRecordTracksPage::OnOptions() {
  // The options page makes a recorder of its own over the one device library, which the
  // device-list thread is using until the list is in: one thread at a time.
  if (!m_devicesReady) return;
  OpenRecordingOptions(m_discs->FindDeviceIndex());
}

void CRecordTracksPage::OnPlay() { PlaySelectedTreeItem(m_trackTree); }

void CRecordTracksPage::OnDeleteTrackOrList() {
  // Neither All Tracks nor a pool track under it is deleted; a list, or a track in a list, goes to
  // DeleteTrackList.
  if (!BelongsToAllTracks(m_trackTree.GetSelectedItem())) DeleteTrackList(&m_trackTree);
}

void CRecordTracksPage::OnRename() {
  const HTREEITEM item = m_trackTree.GetSelectedItem();
  // All Tracks keeps its name.
  if (item && item != AllTracksItem()) m_trackTree.EditLabel(item);
}

void CRecordTracksPage::OnTrackProperties() {
  const HTREEITEM item = m_trackTree.GetSelectedItem();
  // Only child items hold a track record in their data; root items are All Tracks or lists.
  if (item && m_trackTree.GetParentItem(item))
    ShowSongProperties(reinterpret_cast<const organizer::PoolRecord*>(m_trackTree.GetItemData(item)));
}

void CRecordTracksPage::OnListProperties() {
  const HTREEITEM item = m_trackTree.GetSelectedItem();
  // Only root items are lists.
  if (!item || m_trackTree.GetParentItem(item)) return;
  const organizer::TrackListPtr list = ListOfItem(item);
  if (!list) return;
  organizer::CTrackListPropertiesDlg dialog(list.get(), this);
  dialog.DoModal();
}

// ---- Trees ----

HTREEITEM CRecordTracksPage::AllTracksItem() const {
  // A linear scan of the roots; the first root whose data is 0 counts as All Tracks.
  for (HTREEITEM item = m_trackTree.GetRootItem(); item; item = m_trackTree.GetNextSiblingItem(item))
    if (m_trackTree.GetItemData(item) == 0) return item;
  return nullptr;
}

bool CRecordTracksPage::BelongsToAllTracks(HTREEITEM item) const {
  const HTREEITEM all = AllTracksItem();
  // True for All Tracks itself and its direct children; a null item never belongs.
  return item && (item == all || m_trackTree.GetParentItem(item) == all);
}

organizer::TrackListPtr CRecordTracksPage::ListOfItem(HTREEITEM item) const {
  if (!item || !m_pOrganizer || m_trackTree.GetParentItem(item)) return nullptr;
  const auto* list = reinterpret_cast<const organizer::CatalogueList*>(m_trackTree.GetItemData(item));
  // The item data is only a pointer, and it counts only while the organizer still finds that list,
  // so a removed list yields null.
  return list ? m_pOrganizer->FindTrackListObject(list) : nullptr;
}

organizer::PoolRecordPtr CRecordTracksPage::RecordOfItem(const organizer::CTrackTreeCtrl& tree, HTREEITEM item) const {
  // Only child items hold a record.
  if (!item || !m_pOrganizer || !tree.GetParentItem(item)) return nullptr;
  const auto* shown = reinterpret_cast<const organizer::PoolRecord*>(tree.GetItemData(item));
  if (!shown) return nullptr;
  // The record the catalogue holds: a track that left the pool since is no longer offered.
  organizer::PoolRecordPtr record = m_pOrganizer->FindPoolTrackBySerial(shown->serial);
  // A record found by serial at a different address yields null, so the item's stale pointer is
  // never handed on.
  return record && record.get() == shown ? record : nullptr;
}

HTREEITEM CRecordTracksPage::FindListItem(uint64_t serial) const {
  const organizer::TrackListPtr list = m_pOrganizer ? m_pOrganizer->FindTrackListBySerial(serial) : nullptr;
  for (HTREEITEM item = m_trackTree.GetRootItem(); item; item = m_trackTree.GetNextSiblingItem(item)) {
    // With no list for the serial, nothing matches and the loop ends with null.
    if (list && m_trackTree.GetItemData(item) == reinterpret_cast<LPARAM>(list.get())) return item;
  }
  return nullptr;
}

HTREEITEM CRecordTracksPage::ItemAt(organizer::CTrackTreeCtrl& tree, CPoint pagePoint) const {
  CPoint point = pagePoint;
  // The page point goes to the screen and then to the tree's client coordinates, which are the
  // ones HitTest uses.
  ClientToScreen(point);
  tree.ScreenToClient(point);
  framework::UINT flags = 0;
  const HTREEITEM item = tree.HitTest(point, &flags);
  // Only a hit on the item itself (icon, label or state icon) counts; the indent, the button and
  // empty row space give null.
  return (flags & framework::TVHT_ONITEM) ? item : nullptr;
}

HTREEITEM CRecordTracksPage::ItemUnderCursor(organizer::CTrackTreeCtrl& tree) const {
  CPoint point;
  framework::GetCursorPos(&point);
  // The cursor is put into page coordinates, so ItemAt can also serve the drag points.
  ScreenToClient(point);
  return ItemAt(tree, point);
}

void CRecordTracksPage::PlaySelectedDeviceChild() {
  // A drive plays nothing; its disc's and queued tracks do.
  const HTREEITEM item = m_deviceTree.GetSelectedItem();
  // Only children play; a root drive item does nothing.
  if (item && m_deviceTree.GetParentItem(item)) PlaySelectedTreeItem(m_deviceTree);
}

void CRecordTracksPage::OnDeviceDblClk(NMHDR*, LRESULT* result) {
  *result = 0;
  // Only a double press on the selected item itself plays it: not one on empty space, nor on a
  // drive's expand button.
  const HTREEITEM item = ItemUnderCursor(m_deviceTree);
  // NM_DBLCLK carries no point, so the cursor's current position stands in for it.
  if (item && item == m_deviceTree.GetSelectedItem()) PlaySelectedDeviceChild();
}

void CRecordTracksPage::OnTrackDblClk(NMHDR*, LRESULT* result) {
  *result = 0;
  CPoint point;
  framework::GetCursorPos(&point);
  m_trackTree.ScreenToClient(point);
  // Measured in the tree's own coordinates: a double click at x 12 hits the button or lines and
  // plays nothing, while one at x 19 or more can play.
  if (point.x < kTrackDblClkMinX) return;
  // Unlike ItemAt, this HitTest accepts any part of the row.
  const HTREEITEM item = m_trackTree.HitTest(point);
  if (item && item == m_trackTree.GetSelectedItem()) OnPlay();
}

void CRecordTracksPage::OnTrackSelChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* change = reinterpret_cast<const framework::NMTREEVIEW*>(header);
  const HTREEITEM item = change->itemNew.hItem;
  // Selecting a root item leaves the details as they were.
  if (item && m_trackTree.GetParentItem(item))
    ShowTrackDetails(reinterpret_cast<const organizer::PoolRecord*>(m_trackTree.GetItemData(item)));
}

void CRecordTracksPage::OnDeviceClick(NMHDR*, LRESULT* result) {
  *result = 0;
  // A click on a queued track shows its details even when the click does not change the selection,
  // which SELCHANGED would miss.
  if (const organizer::PoolRecord* record = CDiscTree::ItemRecord(m_deviceTree, ItemUnderCursor(m_deviceTree))) ShowTrackDetails(record);
}

void CRecordTracksPage::OnDeviceSelChanged(NMHDR* header, LRESULT* result) {
  *result = 0;
  const HTREEITEM item = reinterpret_cast<const framework::NMTREEVIEW*>(header)->itemNew.hItem;
  // The status follows the selection even while the list is initialising; the model hears of it
  // only once the list is in.
  SetStatus(DeviceTextOf(item));
  if (!m_devicesReady) return;
  m_discs->OnSelectDevice(item);
  UpdateButtons();
  // Remove follows the clicked item: only a queued track can be removed, whatever UpdateButtons
  // chose.
  EnableButton(IDC_RECORD_REMOVE, CDiscTree::ItemRecord(m_deviceTree, item) != nullptr);
}

framework::CMenu* CRecordTracksPage::MenuForDeviceTreeItem(HTREEITEM item) {
  if (item && m_deviceTree.GetParentItem(item)) {
    // A disc's own track gets the same menu, with Remove greyed.
    const bool queued = CDiscTree::ItemRecord(m_deviceTree, item) != nullptr;
    m_menus[kQueuedTrackMenu].EnableMenuItem(ID_RECORD_REMOVE, framework::MF_BYCOMMAND | (queued ? framework::MF_ENABLED : framework::MF_GRAYED));
    return &m_menus[kQueuedTrackMenu];
  }
  // A drive, or no item at all, gets the device menu; Options stays greyed until the device list
  // is in, like OnOptions.
  m_menus[kDeviceMenu].EnableMenuItem(ID_RECORD_OPTIONS,
                                      framework::MF_BYCOMMAND | (m_devicesReady ? framework::MF_ENABLED : framework::MF_GRAYED));
  return &m_menus[kDeviceMenu];
}

framework::CMenu* CRecordTracksPage::MenuForTrackTreeItem(HTREEITEM item) {
  // A right click on empty space in the track tree shows no menu.
  if (!item) return nullptr;
  const HTREEITEM parent = m_trackTree.GetParentItem(item);
  if (parent) {
    const bool inPool = parent == AllTracksItem();
    // Pool tracks cannot be removed from All Tracks; tracks in a list can.
    m_menus[kTrackMenu].EnableMenuItem(ID_RECORD_DELETE, framework::MF_BYCOMMAND | (inPool ? framework::MF_GRAYED : framework::MF_ENABLED));
    return &m_menus[kTrackMenu];
  }
  // All Tracks has no menu.
  if (item == AllTracksItem()) return nullptr;
  // A root without a list pointer keeps Rename greyed.
  const bool hasList = m_trackTree.GetItemData(item) != 0;
  m_menus[kTrackListMenu].EnableMenuItem(ID_RECORD_RENAME, framework::MF_BYCOMMAND | (hasList ? framework::MF_ENABLED : framework::MF_GRAYED));
  return &m_menus[kTrackListMenu];
}

void CRecordTracksPage::OnDeviceRClick(NMHDR*, LRESULT* result) {
  *result = 0;
  const HTREEITEM item = ItemUnderCursor(m_deviceTree);
  // The item under the cursor is selected first, so the menu's commands act on the item that was
  // clicked.
  if (item) m_deviceTree.SelectItem(item);
  ShowMenuAtCursor(MenuForDeviceTreeItem(item));
}

void CRecordTracksPage::OnTrackRClick(NMHDR*, LRESULT* result) {
  *result = 0;
  const HTREEITEM item = ItemUnderCursor(m_trackTree);
  if (item) m_trackTree.SelectItem(item);
  ShowMenuAtCursor(MenuForTrackTreeItem(item));
}

void CRecordTracksPage::ShowMenuAtCursor(framework::CMenu* menu) {
  if (!menu) return;
  framework::CPoint screen;
  framework::GetCursorPos(&screen);
  // The chosen command goes to this page's message map.
  framework::TrackPopupMenu(*menu, framework::TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

void CRecordTracksPage::OnTrackEndLabelEdit(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* info = reinterpret_cast<const framework::NMTVDISPINFO*>(header);
  const HTREEITEM item = info->item.hItem;
  // A cancelled edit (no text), or a notice for an item other than the one being edited, changes
  // nothing.
  if (!info->item.pszText || !item || item != m_trackTree.m_hEditedItem) return;
  const std::string text = info->item.pszText;
  // Unchanged text is not a rename.
  if (text == m_trackTree.m_strOldLabel) return;
  const organizer::TrackListPtr list = ListOfItem(item);
  // The item shows the name the list holds after the rename, which may differ from the typed text.
  if (list && RenameTrackList(list.get(), text)) m_trackTree.SetItemText(item, list->GetName());
}

void CRecordTracksPage::HandleTrackTreeKey(unsigned key, bool alt) {
  // Delete or Backspace deletes; Enter plays, and Alt+Enter opens the properties instead.
  if (key == framework::VK_DELETE || key == framework::VK_BACK) {
    OnDeleteTrackOrList();
  } else if (key == framework::VK_RETURN) {
    alt ? OnTrackProperties() : OnPlay();
  }
}

void CRecordTracksPage::HandleDeviceTreeKey(unsigned key) {
  // Delete or Backspace unqueues; Enter plays the selected child.
  if (key == framework::VK_DELETE || key == framework::VK_BACK) {
    OnRemove();
  } else if (key == framework::VK_RETURN) {
    PlaySelectedDeviceChild();
  }
}

void CRecordTracksPage::OnTrackKeyDown(NMHDR* header, LRESULT* result) {
  *result = 0;
  // Enter typed in the window comes through TranslatePageKey, which knows of Alt; an Enter that
  // reaches the tree itself plays.
  HandleTrackTreeKey(reinterpret_cast<const framework::NMTVKEYDOWN*>(header)->wVKey, false);
}

void CRecordTracksPage::OnDeviceKeyDown(NMHDR* header, LRESULT* result) {
  *result = 0;
  HandleDeviceTreeKey(reinterpret_cast<const framework::NMTVKEYDOWN*>(header)->wVKey);
}

bool CRecordTracksPage::TranslatePageKey(unsigned virtualKey, bool, bool, bool alt) {
  // A hidden page leaves keys to the other pages.
  if (!GetSafeHwnd() || !IsWindowVisible()) return false;
  if (virtualKey == framework::VK_RETURN || virtualKey == framework::VK_ESCAPE) {
    // Enter and Escape end a track list's rename; else Enter is the focused tree's, which the
    // window's default-button rule would otherwise take before the tree hears of it.
    if (m_trackTree.IsEditingLabel()) {
      // The key is consumed, so it reaches neither the dialog nor the tree.
      m_trackTree.EndEditLabelNow(virtualKey == framework::VK_ESCAPE);
      return true;
    }
    if (m_trackTree.HasFocus()) {
      HandleTrackTreeKey(virtualKey, alt);
      return true;
    }
    // Escape in the device tree still ends the window.
    if (virtualKey == framework::VK_RETURN && m_deviceTree.HasFocus()) {
      HandleDeviceTreeKey(virtualKey);
      return true;
    }
    return false;
  }
  // Outside a rename, Space is sent to the main frame's active view as a key-down with repeat
  // count 1, even while a tree has focus.
  if (virtualKey == framework::VK_SPACE && !m_trackTree.IsEditingLabel()) {
    auto* frame = dynamic_cast<framework::CFrameWnd*>(framework::AfxGetMainWnd());
    // With no frame or view, Space stays with the focused control.
    if (framework::CView* view = frame ? frame->GetActiveView() : nullptr) {
      view->SendMessage(platform::WM_KEYDOWN, virtualKey, 1);
      return true;
    }
  }
  return false;
}

// ---- Drag and drop ----

bool CRecordTracksPage::StartTreeDrag(organizer::CTrackTreeCtrl& tree, HTREEITEM item, CPoint pagePoint) {
  // Any earlier drag ends first, so its drop highlight and image do not linger.
  EndDrag();
  // The notice is built as if the tree had sent TVN_BEGINDRAG, with the point in that tree's
  // client coordinates.
  framework::NMTREEVIEW notice{};
  notice.itemNew.hItem = item;
  CPoint point = pagePoint;
  ClientToScreen(point);
  tree.ScreenToClient(point);
  notice.ptDrag = point;
  const bool fromTrackTree = &tree == &m_trackTree;
  if (fromTrackTree) tree.SelectItem(item);
  // When the drag cannot begin, no drag state is set.
  if (!BeginDragTreeItem(&notice, tree, fromTrackTree)) return false;
  m_dragFrom = fromTrackTree ? DragFrom::kTrackTree : DragFrom::kDeviceTree;
  // Only a track-tree drag keeps its item; a device-tree drag's source is the tree's own
  // m_hDragSource, which Drop reads.
  if (fromTrackTree) m_hDraggedTrack = item;
  return true;
}

bool CRecordTracksPage::BeginTrackTreeDrag(HTREEITEM item, CPoint pagePoint) {
  // Only items that carry a track or a list: not "All Tracks", not a missing track.
  if (!item || m_trackTree.GetItemData(item) == 0) return false;
  return StartTreeDrag(m_trackTree, item, pagePoint);
}

bool CRecordTracksPage::BeginDeviceTreeDrag(HTREEITEM item, CPoint pagePoint) {
  // Drives and a disc's own tracks cannot be dragged; only queued tracks can.
  if (!CDiscTree::ItemRecord(m_deviceTree, item)) return false;
  return StartTreeDrag(m_deviceTree, item, pagePoint);
}

void CRecordTracksPage::OnTrackBeginDrag(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* drag = reinterpret_cast<const framework::NMTREEVIEW*>(header);
  // The tree gives the drag point in its own coordinates; it moves into page coordinates, which
  // StartTreeDrag expects.
  CPoint point = drag->ptDrag;
  m_trackTree.ClientToScreen(point);
  ScreenToClient(point);
  BeginTrackTreeDrag(drag->itemNew.hItem, point);
}

void CRecordTracksPage::OnDeviceBeginDrag(NMHDR* header, LRESULT* result) {
  *result = 0;
  const auto* drag = reinterpret_cast<const framework::NMTREEVIEW*>(header);
  CPoint point = drag->ptDrag;
  m_deviceTree.ClientToScreen(point);
  ScreenToClient(point);
  BeginDeviceTreeDrag(drag->itemNew.hItem, point);
}

// A drop needs both the device tree's area and a recorder in the model.
bool CRecordTracksPage::InDropArea(CPoint point) const { return m_dropArea.PtInRect(point) && m_discs->HasRecorder(); }

void CRecordTracksPage::DragOver(CPoint point) {
  if (!IsTreeDragging()) return;
  MoveDragImage(point);
  if (InDropArea(point)) {
    // The target is the item under the point, or null over empty space; the tree keeps the same
    // target and shows it highlighted.
    m_hDropTarget = ItemAt(m_deviceTree, point);
    m_deviceTree.m_hDropTarget = m_hDropTarget;
    m_deviceTree.SelectDropTarget(m_hDropTarget);
    framework::SetCursor(framework::LoadStandardCursor(framework::IDC_ARROW));
  } else {
    framework::SetCursor(framework::LoadStandardCursor(framework::IDC_NO));
  }
}

void CRecordTracksPage::Drop(CPoint point, bool copy) {
  if (!IsTreeDragging()) return;
  // The drag state is copied before EndDrag clears it.
  const DragFrom from = m_dragFrom;
  const HTREEITEM dragged = m_hDraggedTrack;
  HTREEITEM target = m_hDropTarget;
  EndDrag();
  // A drop outside the area, on no item, or before the device list is in only ends the drag.
  if (!InDropArea(point) || !target || !m_devicesReady) return;
  if (from == DragFrom::kTrackTree && dragged) {
    if (m_trackTree.GetParentItem(dragged)) {
      // A child item carries a track, which the model takes only while the catalogue still holds
      // that record.
      if (const organizer::PoolRecordPtr record = RecordOfItem(m_trackTree, dragged)) m_discs->DropTrack(target, record);
    } else if (const organizer::TrackListPtr list = ListOfItem(dragged)) {
      // A root item's list is copied by the organizer, and the model receives the copy.
      if (std::unique_ptr<organizer::CatalogueList> copyOfList = m_pOrganizer->CopyTrackList(list))
        m_discs->DropTrackList(target, *copyOfList);
    }
  } else if (from == DragFrom::kDeviceTree) {
    // A device item is a place on that disc; a disc's own track is no place at all.
    if (m_deviceTree.GetParentItem(target) && !CDiscTree::ItemRecord(m_deviceTree, target)) return;
    m_deviceTree.m_hDropTarget = target;
    // A move to another disc is made as a copy; the disc tree takes the source away once that
    // disc took the track, so that a refusal leaves it queued where it was.
    const HTREEITEM source = m_deviceTree.m_hDragSource;
    const bool otherDisc = m_deviceTree.GetParentOrSelf(source) != m_deviceTree.GetParentOrSelf(target);
    using Drop = CDiscTree::QueuedDrop;
    // Ctrl wins: Ctrl gives a copy; without it, a track dropped under another drive moves to that
    // disc, and one dropped under its own drive moves within the disc.
    const Drop drop = copy ? Drop::kCopy : otherDisc ? Drop::kMoveToOtherDisc : Drop::kMoveWithinDisc;
    HTREEITEM sourceList = nullptr;
    // The second argument is true for every drop except a move within the disc, and only a move to
    // another disc hands OnDropOnDisc the source as well.
    const HTREEITEM moved = m_deviceTree.InsertDroppedItem(&sourceList, drop != Drop::kMoveWithinDisc);
    if (moved) m_discs->OnDropOnDisc(moved, drop, drop == Drop::kMoveToOtherDisc ? source : nullptr);
  }
  // Buttons update after any drop that got this far, whether or not anything moved.
  UpdateButtons();
}

void CRecordTracksPage::EndDrag() {
  const bool dragging = m_dragFrom != DragFrom::kNone;
  m_dragFrom = DragFrom::kNone;
  m_hDraggedTrack = nullptr;
  m_hDropTarget = nullptr;
  // The highlight is cleared only while the tree window exists; EndDrag also runs from
  // DestroyWindow.
  if (m_deviceTree.GetSafeHwnd()) m_deviceTree.SelectDropTarget(nullptr);
  // Only a drag changed the cursor, so only a drag resets it.
  if (dragging) framework::SetCursor(nullptr);
  EndDragImage();
}

LRESULT CRecordTracksPage::OnMouseMove(WPARAM, LPARAM point) {
  DragOver(PointOf(point));
  return 0;
}

LRESULT CRecordTracksPage::OnLButtonUp(WPARAM keys, LPARAM point) {
  // Ctrl as it was at the release, however late the program takes the button up.
  Drop(PointOf(point), (keys & framework::MK_CONTROL) != 0);
  return 0;
}

LRESULT CRecordTracksPage::OnCaptureChanged(WPARAM, LPARAM) {
  // Escape, another window or a modal box took the mouse: the drag ends without a drop.
  if (IsTreeDragging() && framework::CWnd::GetCapture() != this) EndDrag();
  return 0;
}

// ---- The organizer's changes ----

LRESULT CRecordTracksPage::OnTrackAdded(WPARAM added, LPARAM serial) {
  // Nothing is done for a zero flag or serial, without an organizer, while a track list is
  // current, or while the tree is being filled.
  if (!added || !serial || !m_pOrganizer || m_pOrganizer->IsTrackListCurrent() || IsTrackTreeFilling()) return 0;
  const organizer::PoolRecordPtr record = m_pOrganizer->FindPoolTrackBySerial(static_cast<uint64_t>(serial));
  const HTREEITEM all = AllTracksItem();
  if (!record || !all) return 0;
  // A tree made again since the track joined (a removal taken in at the same save) has it.
  for (HTREEITEM item = m_trackTree.GetChildItem(all); item; item = m_trackTree.GetNextSiblingItem(item))
    if (m_trackTree.GetItemData(item) == reinterpret_cast<LPARAM>(record.get())) return 0;
  if (const HTREEITEM item = m_pOrganizer->InsertTrackTreeItem(&m_trackTree, all, record, 0)) {
    // The new track is selected, and its details are shown.
    m_trackTree.SelectItem(item);
    ShowTrackDetails(record.get());
  }
  return 0;
}

LRESULT CRecordTracksPage::OnListAdded(WPARAM added, LPARAM serial) {
  if (!m_pOrganizer || IsTrackTreeFilling()) return 0;
  // Added while the user answers a Missing Track question: this list's own wait for its end.
  if (m_pOrganizer->PostAfterMissingTrackQuestion(GetSafeHwnd(), organizer::WM_ORGANIZER_LIST_ADDED, added, serial)) return 0;
  const organizer::TrackListPtr list = m_pOrganizer->FindTrackListBySerial(static_cast<uint64_t>(serial));
  // An unknown serial adds nothing.
  if (const HTREEITEM item = list ? m_pOrganizer->AddTrackListToTree(&m_trackTree, list, 0) : nullptr) m_trackTree.SelectItem(item);
  return 0;
}

LRESULT CRecordTracksPage::OnListRemoved(WPARAM, LPARAM serial) {
  // The list has left the catalogue: its item is the one whose list the catalogue no longer has.
  (void)serial;
  if (!m_pOrganizer || IsTrackTreeFilling()) return 0;
  for (HTREEITEM item = m_trackTree.GetRootItem(); item; item = m_trackTree.GetNextSiblingItem(item)) {
    const auto* list = reinterpret_cast<const organizer::CatalogueList*>(m_trackTree.GetItemData(item));
    // Only the first item whose list is gone is removed, one per message.
    if (list && !m_pOrganizer->FindTrackListObject(list)) {
      m_trackTree.DeleteItem(item);
      break;
    }
  }
  return 0;
}

LRESULT CRecordTracksPage::OnListChanged(WPARAM activePage, LPARAM serial) {
  // Skipped when this page is the active page, without an organizer, or while the tree is being
  // filled.
  if (activePage == kRecordTracksPage || !m_pOrganizer || IsTrackTreeFilling()) return 0;
  const HTREEITEM item = FindListItem(static_cast<uint64_t>(serial));
  const organizer::TrackListPtr list = m_pOrganizer->FindTrackListBySerial(static_cast<uint64_t>(serial));
  if (!item || !list) return 0;
  // The item's name and tracks are replaced from the list the catalogue holds now.
  m_trackTree.SetItemText(item, list->GetName());
  m_trackTree.DeleteChildren(item);
  m_pOrganizer->AddTrackListTracksToTree(list, &m_trackTree, item);
  return 0;
}

LRESULT CRecordTracksPage::OnShowListOrPool(WPARAM show, LPARAM serial) {
  if (!m_pOrganizer) return 0;
  // While a track list is current, a message with a serial and a show other than 1 is ignored:
  // show 0 with serial 5 does nothing, while show 1 with serial 5 loads the tree again.
  if (m_pOrganizer->IsTrackListCurrent() && show != 1 && serial) return 0;
  if (show && serial) {
    // With both show and serial set, the whole tree loads again on the tree thread.
    StartTrackTreeThread();
    return 0;
  }
  const HTREEITEM all = AllTracksItem();
  if (!all || IsTrackTreeFilling()) return 0;
  // Otherwise only All Tracks' children are rebuilt here, with show passed on and a flag that
  // never clears.
  m_trackTree.DeleteChildren(all);
  const std::atomic<bool> running{true};
  m_pOrganizer->AddPoolTracksToTree(&m_trackTree, all, &running, static_cast<int>(show));
  m_trackTree.SortChildren(all);
  return 0;
}

LRESULT CRecordTracksPage::OnTrackRemoved(WPARAM, LPARAM record) {
  // The removed record is still named by the tree's items: the tree is made again at once. A
  // track gone from the pool is no track to record either: it leaves every disc's queue, and
  // the panel lets go of it.
  const auto* removed = reinterpret_cast<const organizer::PoolRecord*>(record);
  ClearTrackDetailsOf(removed);
  if (m_discs) m_discs->DropRemovedTrack(removed);
  // The tree thread stops first, so it is not filling the tree that is being cleared; the load
  // then runs here, synchronously.
  m_treeThread.Stop();
  m_trackTree.DeleteAllItems();
  // clearFirst is false because the tree was just emptied.
  LoadTrackTree(std::atomic<bool>{true}, false);
  return 0;
}

}  // namespace cdrecord
