/*
 * Shared helpers for the organizer's pages: a details panel (title, artist, album and path labels,
 * plus a picture taken from the track file's first embedded image), a filter combo of track lists,
 * and routines that work on a track list view or tree passed in. Those routines remove, play,
 * select and drag rows, take dropped files and set up columns whose widths and order live in the
 * application profile. Rows of a background load arrive in batches through TakeRows, driven by a
 * rows-ready message or a zero-delay timer. The load's done message, matched by generation against
 * m_viewLoad, finishes the load only once the queue is empty; SetViewLoad supplies both before any
 * of this can run.
 */
#include "organizer/pages/organizer_page.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "engine/file_source.h"
#include "engine/media_kinds.h"
#include "media/local_file_reader.h"
#include "faceplate/gdi_helpers.h"
#include "faceplate/gif_image.h"
#include "foundation/user_texts.h"
#include "framework/control.h"
#include "framework/cursor.h"
#include "framework/dc.h"
#include "framework/frame_wnd.h"
#include "framework/key_state.h"
#include "framework/list_tree_messages.h"
#include "framework/message_box.h"
#include "framework/resource/resource_module.h"
#include "framework/sys_colors.h"
#include "framework/view.h"
#include "framework/win_app.h"
#include "organizer/organizer_messages.h"
#include "organizer/pages/organizer_load_thread.h"
#include "organizer/pages/page_messages.h"
#include "organizer/track_title.h"
#include "organizer/window/delete_confirm_dlg.h"
#include "organizer/window/organizer_sheet.h"
#include "organizer/window/track_ctrl_messages.h"
#include "organizer/window/track_list_ctrl.h"
#include "organizer/window/track_tree_ctrl.h"
#include "platform/ansi_text.h"
#include "platform/ascii_case.h"
#include "resources/organizer_ids.h"
#include "resources/resource.h"

namespace organizer {

using framework::CRect;

namespace {

// Profile section holding the column widths and orders.
constexpr char kSettings[] = "Settings";
constexpr char kAllTracks[] = "All tracks";
constexpr char kInvalidTrack[] = "Invalid or Missing Track";
constexpr char kIconColumnName[] = "Icon";
// The single-space name given to lists built from selected rows.
constexpr char kSelectionListName[] = " ";
// Titles of this many characters or more show no playing time after them.
constexpr size_t kTitleRoomForTime = 48;
// The palette flags the picture is prepared with.
constexpr int kPicturePaletteFlags = 2;
// Column 0 is the icon column; its name comes from kIconColumnName, so its caption id is never
// loaded.
constexpr uint32_t kColumnCaptions[kTrackColumnCount] = {0, IDS_COLUMN_TITLE, IDS_COLUMN_ARTIST, IDS_COLUMN_ALBUM,
                                                         IDS_COLUMN_GENRE, IDS_COLUMN_TIME, IDS_COLUMN_DOWNLOAD_DATE};
// Sort kind for each column position, passed to AddColumn in SetUpTrackColumns.
constexpr int kColumnSorts[kTrackColumnCount] = {kSortIcon, kSortText, kSortText, kSortText, kSortText, kSortText, kSortDownloadDate};

std::string LoadText(uint32_t id) {
  std::string text;
  framework::LoadString(id, text);
  return text;
}

}  // namespace

// The names also serve as profile value suffixes for column widths: column 0 uses a fixed name,
// the others their loaded captions.
TrackColumnNames LoadTrackColumnNames() {
  TrackColumnNames names;
  names[0] = kIconColumnName;
  for (int column = 1; column < kTrackColumnCount; ++column) names[static_cast<size_t>(column)] = LoadText(kColumnCaptions[column]);
  return names;
}

// m_missingTitle is the title text that marks a missing file; ShowTrackDetails reads no picture
// for a record with that title.
COrganizerPage::COrganizerPage(framework::UINT templateId, COrganizerSheet* organizer, const PanelIds& ids)
    : CNSFlexPropertyPage(templateId),
      m_pOrganizer(organizer),
      m_missingTitle(LoadText(IDS_MISSING_FILE)),
      m_ids(ids),
      m_titleLabel(framework::GetSysColor(framework::COLOR_WINDOWTEXT), framework::kLabelEndEllipsis, framework::FW_BOLD, false, false),
      m_artistLabel(framework::GetSysColor(framework::COLOR_WINDOWTEXT), framework::kLabelEndEllipsis, framework::FW_NORMAL, true, false),
      m_pathLabel(framework::GetSysColor(framework::COLOR_WINDOWTEXT), framework::kLabelPathEllipsis, framework::FW_NORMAL, false, false),
      m_albumLabel(framework::GetSysColor(framework::COLOR_WINDOWTEXT), framework::kLabelEndEllipsis, framework::FW_NORMAL, false, false) {}

COrganizerPage::~COrganizerPage() = default;

namespace {

// Takes the next batch of a load's rows.
constexpr uintptr_t kLoadRowsTimer = 1;

}  // namespace

const framework::MessageMap* COrganizerPage::StaticMap() {
  // The batch timer only: a page's other timers are its own.
  static const framework::MessageMapEntry RowsTimerEntry = [] {
    framework::MessageMapEntry entry = framework::MapMessage<COrganizerPage>(platform::WM_TIMER, &COrganizerPage::OnRowsTimer);
    // Only timer kLoadRowsTimer is routed to OnRowsTimer through this entry.
    entry.accepts = [](framework::WPARAM id, framework::LPARAM) { return id == kLoadRowsTimer; };
    return entry;
  }();
  static const framework::MessageMap map(CNSFlexPropertyPage::StaticMap(), {
      framework::MapMessage<COrganizerPage>(platform::WM_PAINT, &COrganizerPage::OnPaint),
      framework::MapMessage<COrganizerPage>(WM_ORGANIZER_ROWS_READY, &COrganizerPage::OnRowsReady),
      framework::MapMessage<COrganizerPage>(WM_ORGANIZER_LOAD_DONE, &COrganizerPage::OnLoadDone),
      RowsTimerEntry,
  });
  return &map;
}

bool COrganizerPage::OnInitDialog() {
  CNSFlexPropertyPage::OnInitDialog();
  // Binds the four label objects to their dialog controls; a filter id of zero leaves the combo
  // unattached.
  for (auto [label, id] : {std::pair{&m_titleLabel, m_ids.title}, std::pair{&m_artistLabel, m_ids.artist},
                           std::pair{&m_pathLabel, m_ids.path}, std::pair{&m_albumLabel, m_ids.album}})
    framework::SubclassDlgItem(*label, static_cast<framework::UINT>(id), this);
  if (m_ids.filter) m_filterCombo.Attach(GetDlgItem(static_cast<framework::UINT>(m_ids.filter)));
  return true;
}

void COrganizerPage::SetPanelText(int id, const std::string& text) {
  SetDlgItemText(static_cast<framework::UINT>(id), text);
}

namespace {

// Image 1 of the file when it has 1 to kLargestPanelArt bytes and reads whole.
std::vector<uint8_t> ReadPanelArt(const std::string& path) {
  constexpr int kAlbumArt = 1, kOpenPlain = 0;
  std::unique_ptr<engine::CFileSource> reader = media::MakeLocalFileReader(media::LocalFileKindOf(path));
  if (reader->Open(path, kOpenPlain) != 0) return {};
  reader->SelectBestSongFile(engine::kSongFileEntireOrClip);
  std::vector<uint8_t> art;
  // The first call, with no buffer, gives the blob's size; a size that is not positive or exceeds
  // kLargestPanelArt leaves art empty. A nonzero result from the second call discards what was
  // read.
  const int size = reader->GetBlob(kAlbumArt, nullptr, 0);
  if (size > 0 && static_cast<size_t>(size) <= kLargestPanelArt) {
    art.resize(static_cast<size_t>(size));
    if (reader->GetBlob(kAlbumArt, art.data(), art.size()) != 0) art.clear();
  }
  reader->Close();
  return art;
}

}  // namespace

// Gives the art frame control's bounds in page client coordinates: its top-left corner is
// converted from screen, its size is kept. Returns an empty rectangle when the page has no such
// control.
CRect COrganizerPage::ArtFrameRect() const {
  framework::CWnd* frame = GetDlgItem(static_cast<framework::UINT>(m_ids.artFrame));
  if (!frame) return {};
  CRect place;
  frame->GetWindowRect(place);
  framework::CPoint corner{place.left, place.top};
  ScreenToClient(corner);
  return CRect{corner.x, corner.y, corner.x + place.Width(), corner.y + place.Height()};
}

// The frame and the no-art control are shown or hidden together; ids without a control are
// skipped.
void COrganizerPage::ShowNoArt(bool show) {
  for (int id : {m_ids.artFrame, m_ids.noArt}) {
    if (framework::CWnd* control = GetDlgItem(static_cast<framework::UINT>(id)))
      control->ShowWindow(show ? framework::SW_SHOW : framework::SW_HIDE);
  }
}

void COrganizerPage::DropPicture() {
  m_picture.reset();
  m_pictureRect = CRect();
}

// The shown record is forgotten even before the window exists, so ClearTrackDetailsOf no longer
// matches it.
void COrganizerPage::ClearTrackDetails() {
  m_shownRecord = nullptr;
  if (!GetSafeHwnd()) return;
  DropPicture();
  for (int id : {m_ids.title, m_ids.artist, m_ids.album, m_ids.path}) SetPanelText(id, std::string());
  ShowNoArt(true);
  Invalidate(true);
}

// Clears only when record is the one shown; a null record never clears.
void COrganizerPage::ClearTrackDetailsOf(const PoolRecord* record) {
  if (record && record == m_shownRecord) ClearTrackDetails();
}

// The record is kept even without a window, matching ClearTrackDetails.
void COrganizerPage::ShowTrackDetails(const PoolRecord* record) {
  m_shownRecord = record;
  if (!GetSafeHwnd()) return;
  DropPicture();
  CRect frame = ArtFrameRect();
  // One pixel larger than the art frame on every side; this is the area repainted at the end.
  frame = CRect{frame.left - 1, frame.top - 1, frame.right + 1, frame.bottom + 1};
  if (!record) {
    SetPanelText(m_ids.title, kInvalidTrack);
    SetPanelText(m_ids.artist, std::string());
    SetPanelText(m_ids.album, std::string());
    SetPanelText(m_ids.path, std::string());
    ShowNoArt(true);
    Invalidate(true);
    return;
  }
  const PoolEntry& entry = record->entry;
  const bool local = entry.kind == media::kEntryLocal;
  SetPanelText(m_ids.path, local ? entry.path : foundation::LoadUserText(foundation::kIdsRemoteFile));
  std::string title = MakeTrackTitleFromRecord(*record);
  // A 47-character title gets " (time)" appended; a title of 48 characters or more is left as it
  // is.
  if (platform::AnsiCharCount(title) < kTitleRoomForTime) title += " (" + FormatPlayingTime(entry.duration) + ")";
  SetPanelText(m_ids.title, title);
  SetPanelText(m_ids.artist, entry.artist);
  SetPanelText(m_ids.album, entry.album);

  // A picture is read only from a local file whose title is not the missing-file text; remote and
  // missing tracks show the no-art controls.
  if (entry.title != m_missingTitle && local) {
    const std::vector<uint8_t> art = ReadPanelArt(entry.path);
    if (!art.empty()) {
      // image and screen last only for this block; the bitmap made from them is held by m_picture.
      app::CGifImage image(art.data(), art.size());
      framework::CScreenDC screen;
      // A picture without pixels, or one that does not decode, is no picture.
      if (image.IsValid() && image.GetWidth() > 0 && image.GetHeight() > 0)
        m_picture = image.CreateBitmap(&screen, kPicturePaletteFlags, m_pOrganizer ? m_pOrganizer->GetPalette() : nullptr,
                                       &m_pictureTransparent, &m_pictureKey);
      if (m_picture && !m_picture->IsNull()) {
        m_pictureSize = {image.GetWidth(), image.GetHeight()};
        // Fits the picture's own size into the frame, keeping its aspect; DrawPicture stretches
        // the picture into the resulting client rectangle.
        app::FitRectKeepAspect(CRect{0, 0, m_pictureSize.cx, m_pictureSize.cy}, ArtFrameRect(), m_pictureRect);
      } else {
        DropPicture();
      }
    }
  }
  // With no picture left, the no-art controls show in its place.
  ShowNoArt(!m_picture);
  InvalidateRect(&frame, true);
}

// Draws nothing when there is no picture or the fitted rectangle is empty. A transparent picture
// goes through DrawTransparentBitmap with the key colour from CreateBitmap; any other is stretched
// from a memory DC, which gets its previous bitmap back afterwards.
void COrganizerPage::DrawPicture(framework::CDC* dc) const {
  if (!m_picture || m_pictureRect.Width() <= 0 || m_pictureRect.Height() <= 0) return;
  if (m_pictureTransparent) {
    app::DrawTransparentBitmap(dc, m_picture.get(), m_pictureRect.left, m_pictureRect.top, m_pictureRect.Width(),
                               m_pictureRect.Height(), m_pictureKey, nullptr, true);
    return;
  }
  framework::CDC memory;
  memory.CreateCompatibleDC(dc);
  framework::CBitmap* previous = memory.SelectObject(m_picture.get());
  dc->StretchBlt(m_pictureRect.left, m_pictureRect.top, m_pictureRect.Width(), m_pictureRect.Height(), &memory, 0, 0,
                 m_pictureSize.cx, m_pictureSize.cy, framework::SRCCOPY);
  memory.SelectObject(previous);
  // A black one-pixel frame on the picture's edge, its right and bottom one pixel in.
  const CRect edge{m_pictureRect.left, m_pictureRect.top, m_pictureRect.right - 1, m_pictureRect.bottom - 1};
  app::Draw3DFrame(dc, edge, framework::RGB(0, 0, 0), framework::RGB(0, 0, 0), 1);
}

framework::LRESULT COrganizerPage::OnPaint(framework::WPARAM, framework::LPARAM) {
  framework::CPaintDC dc(this);
  DrawPicture(&dc);
  return 0;
}

// Refits the picture to the frame's new place after the base class has sized the page; skipped
// before initialisation and when no picture is held.
void COrganizerPage::OnPageSize(framework::WPARAM type, framework::LPARAM size) {
  CNSFlexPropertyPage::OnSize(type, size);
  if (!m_bInitialised || !m_picture) return;
  const CRect frame = ArtFrameRect();
  app::FitRectKeepAspect(CRect{0, 0, m_pictureSize.cx, m_pictureSize.cy}, frame, m_pictureRect);
  Invalidate(true);
}

// After a reset the combo holds only the all-tracks entry, with item data 0.
void COrganizerPage::ResetFilterCombo() {
  if (!m_filterCombo.GetControl()) return;
  m_filterCombo.ResetContent();
  const int index = m_filterCombo.AddString(kAllTracks);
  if (index >= 0) m_filterCombo.SetItemData(index, 0);
}

// The selection is restored by index, not by list; selectFirst picks index 0, the all-tracks
// entry.
void COrganizerPage::RefillFilterCombo(bool selectFirst) {
  if (!m_filterCombo.GetControl()) return;
  const int selected = m_filterCombo.GetCurSel();
  ResetFilterCombo();
  if (m_pOrganizer) m_pOrganizer->FillTrackListCombo(&m_filterCombo, false);
  m_filterCombo.SetCurSel(selectFirst ? 0 : selected);
}

void COrganizerPage::ShowSongProperties(const PoolRecord* record) {
  // The Song Properties sheet belongs to the player; the page asks its main window for it.
  if (!record) return;
  // entry lives in this frame; SendMessage returns only after the player has handled it, so the
  // pointer stays valid for the whole call.
  const media::songlist_entry entry = record->entry.ToRecord();
  if (framework::CWnd* player = framework::AfxGetMainWnd(); player && player->GetSafeHwnd())
    player->SendMessage(WM_SHOW_TRACK_PROPERTIES, reinterpret_cast<framework::WPARAM>(static_cast<framework::CWnd*>(this)),
                        reinterpret_cast<framework::LPARAM>(&entry));
}

// Null records are skipped; the result is owned by the caller.
std::unique_ptr<media::COrganizerSongList> COrganizerPage::BuildTrackList(const std::vector<const PoolRecord*>& records) {
  auto list = std::make_unique<media::COrganizerSongList>();
  list->SetName(kSelectionListName);
  for (const PoolRecord* record : records) {
    if (record) AppendRecordTrack(*list, *record);
  }
  return list;
}

// A local track is inserted by path, any other as a full entry; either way its duration is added
// to the list's total time.
void COrganizerPage::AppendRecordTrack(media::COrganizerSongList& list, const PoolRecord& record) {
  if (record.entry.kind == media::kEntryLocal) {
    list.InsertPath(list.GetCount(), record.entry.path);
  } else {
    const media::songlist_entry entry = record.entry.ToRecord();
    list.InsertEntry(list.GetCount(), &entry);
  }
  list.AddToTotalTime(record.entry.duration);
}

// Searches from the last row upwards, comparing paths without regard to ASCII case. The match
// becomes the only selected row and fills the details panel.
bool COrganizerPage::SelectTrackByPath(CTrackListCtrl& view, const std::string& path) {
  for (int row = view.GetItemCount() - 1; row >= 0; --row) {
    const PoolRecord* record = view.RecordAt(row);
    if (!record || !platform::EqualsIgnoringAsciiCase(record->entry.path, path)) continue;
    view.DeselectItem(-1);
    view.SelectItem(row);
    ShowTrackDetails(record);
    return true;
  }
  return false;
}

// removeRow returns true when it took the row away. Rows it declined are remembered by serial, so
// the walk never asks about them again.
bool COrganizerPage::WalkSelectedRows(CTrackListCtrl& view, const std::function<bool(const PoolRecordPtr& shown, int row)>& removeRow) {
  if (!m_pOrganizer) return false;
  bool removed = false;
  std::set<decltype(PoolRecord::serial)> kept;
  int row = view.GetNextItem(-1, framework::LVNI_SELECTED);
  // Whether the walk has looked from the first selected row since it last handled a track.
  bool fromTop = true;
  for (;;) {
    // A pass from the top that handles nothing ends the walk; a pass that handled a track is
    // always followed by one more from the top.
    if (row < 0) {
      if (fromTop) break;
      // Rows may have moved under a question: once more from the top, passing over the tracks
      // kept, for a selected row the walk went past.
      fromTop = true;
      row = view.GetNextItem(-1, framework::LVNI_SELECTED);
      continue;
    }
    // The pool's own hold on the row's record: another program's change taken in while a
    // question is open may take the row, and the rows' hold, away.
    const PoolRecord* at = view.RecordAt(row);
    const PoolRecordPtr shown = at ? m_pOrganizer->FindPoolTrackBySerial(at->serial) : nullptr;
    if (!shown || kept.contains(shown->serial)) {
      row = view.GetNextItem(row, framework::LVNI_SELECTED);
      continue;
    }
    // Worked example: rows 3, 4 and 5 are selected and row 3 is removed. Rows 4 and 5 become 3 and
    // 4, and the next call, GetNextItem(2), returns 3. After a keep, the same row is found again
    // and passed over by its serial.
    if (removeRow(shown, row))
      removed = true;
    else
      kept.insert(shown->serial);
    fromTop = false;
    // The row's successors moved up into its place when it went; a restart from the first
    // selected row for each of thousands of tracks made the walk's time grow with their square.
    row = view.GetNextItem(row - 1, framework::LVNI_SELECTED);
  }
  return removed;
}

// One dialog object is reused for every question, its three lines rewritten for each track.
void COrganizerPage::RemoveFromPool(CTrackListCtrl& view) {
  if (!m_pOrganizer) return;
  CDeleteConfirmDlg ask(CDeleteConfirmDlg::kRemovePoolTracksKey, this);
  const PoolBatch batch(*m_pOrganizer);
  const bool removed = WalkSelectedRows(view, [&](const PoolRecordPtr& shown, int foundAt) {
    ask.m_strTopLine = "Are you sure you want to remove track";
    ask.m_strMiddleLine = "'" + MakeTrackTitleFromRecord(*shown) + "'";
    ask.m_strBottomLine = "from the Track Pool?";
    if (ask.DoModal() != framework::IDOK) return false;
    // A track that left the pool while the question was open has left its rows already.
    const int row = view.RowShowing(shown.get(), foundAt);
    if (row < 0) return false;
    DeleteRowsOfTrack(view, row);
    m_pOrganizer->RemovePoolTrack(shown);
    return true;
  });
  // The leftover selection is cleared only when something was removed.
  if (removed) view.DeselectItem(-1);
}

// Outside a track list only the given row is deleted. In a track list every row showing that
// record goes, starting with the one at row.
void COrganizerPage::DeleteRowsOfTrack(CTrackListCtrl& view, int row) {
  if (!m_pOrganizer || !m_pOrganizer->IsTrackListCurrent()) {
    view.DeleteItem(row);
    return;
  }
  // A track list may hold the track more than once.
  const PoolRecord* record = view.RecordAt(row);
  if (!record) {
    view.DeleteItem(row);
    return;
  }
  // The first search starts from the known row; the later calls pass no row and repeat until none
  // is found.
  for (int found = view.RowShowing(record, row); found >= 0; found = view.RowShowing(record)) view.DeleteItem(found);
}

// With fewer than two selected rows, the current row's track plays directly. Two or more become a
// list built here, handed to the player and kept alive in played, which the caller owns.
void COrganizerPage::PlayViewRows(CTrackListCtrl& view, std::unique_ptr<media::COrganizerSongList>& played) {
  if (view.m_nCurrentRow < 0 || !m_pOrganizer) return;
  std::vector<const PoolRecord*> records;
  for (int row = view.GetNextItem(-1, framework::LVNI_SELECTED); row >= 0; row = view.GetNextItem(row, framework::LVNI_SELECTED))
    records.push_back(view.RecordAt(row));
  if (records.size() < 2) {
    if (const PoolRecord* record = view.RecordAt(view.m_nCurrentRow)) {
      const media::songlist_entry entry = record->entry.ToRecord();
      m_pOrganizer->PlayTrackRecord(&entry);
    }
    return;
  }
  // Assigning to played frees the list from the previous call.
  played = BuildTrackList(records);
  if (framework::CWnd* player = framework::AfxGetMainWnd(); player && player->GetSafeHwnd())
    player->SendMessage(WM_PLAY_TRACK_LIST, 1, reinterpret_cast<framework::LPARAM>(played.get()));
}

// selectAll reads 1 while the rows change and 0 afterwards. The current row is selected again and
// shown in the panel.
void COrganizerPage::SelectAllViewRows(CTrackListCtrl& view, int& selectAll) {
  selectAll = 1;
  const int current = view.m_nCurrentRow;
  view.DeselectItem(-1);
  // Item -1 applies the selected state to every row.
  view.SetItemState(-1, framework::LVIS_SELECTED, framework::LVIS_SELECTED);
  if (current >= 0) view.SelectItem(current);
  selectAll = 0;
  if (current >= 0) ShowTrackDetails(view.RecordAt(current));
}

// The key reaches the player's active view as a WM_KEYDOWN with a repeat count of 1. Returns false
// when the main window is not a frame or has no active view.
bool COrganizerPage::SendKeyToPlayer(unsigned virtualKey) {
  auto* frame = dynamic_cast<framework::CFrameWnd*>(framework::AfxGetMainWnd());
  framework::CView* view = frame ? frame->GetActiveView() : nullptr;
  if (!view) return false;
  view->SendMessage(platform::WM_KEYDOWN, virtualKey, 1);
  return true;
}

// m_pathToSelect is set even when nothing is shown now. A current track list, or a running load,
// returns before any row is added.
void COrganizerPage::ShowAddedTrack(CTrackListCtrl& view, TrackViewRows& rows, const int* columnIds, int columnCount, bool loading,
                                    uint64_t serial) {
  if (!m_pOrganizer) return;
  const PoolRecordPtr record = m_pOrganizer->FindPoolTrackBySerial(serial);
  if (!record) return;
  m_pathToSelect = record->entry.path;
  // A track list shows only its own tracks; a load in progress lists the new track itself.
  if (m_pOrganizer->IsTrackListCurrent() || loading) return;
  // A view made again since the track joined (a removal taken in at the same save) shows it.
  int row = view.RowShowing(record.get());
  // A negative row from either call leaves the selection and the panel as they were.
  if (row < 0) row = m_pOrganizer->FormatTrackProperty(rows, columnIds, columnCount, record);
  if (row >= 0) {
    view.DeselectItem(-1);
    view.SelectItem(row);
    ShowTrackDetails(record.get());
  }
  // The sort runs even when no row was found or added.
  view.SortByColumn(-1, 1);
}

// Either pointer may be null; then TakeRows and OnLoadDone do nothing.
void COrganizerPage::SetViewLoad(TrackViewRows* rows, const OrganizerLoadContext* load) {
  m_viewRows = rows;
  m_viewLoad = load;
}

framework::LRESULT COrganizerPage::OnRowsReady(framework::WPARAM, framework::LPARAM) {
  TakeRows();
  return 0;
}

framework::LRESULT COrganizerPage::OnRowsTimer(framework::WPARAM, framework::LPARAM) {
  TakeRows();
  return 0;
}

// Each call takes one batch. If more are queued, a zero-delay timer brings the next batch, so
// other messages are handled in between. An empty queue kills the timer and finishes the load only
// if its end was waiting.
void COrganizerPage::TakeRows() {
  if (!m_viewRows) return;
  if (m_viewRows->TakeQueued()) {
    SetTimer(kLoadRowsTimer, 0);
    return;
  }
  KillTimer(kLoadRowsTimer);
  // exchange reads and clears the flag in one step, so a load's end finishes it once.
  if (!std::exchange(m_loadEndWaiting, false)) return;
  FinishLoad();
}

framework::LRESULT COrganizerPage::OnLoadDone(framework::WPARAM generation, framework::LPARAM) {
  // The end of a load that another has replaced since says nothing.
  if (!m_viewRows || !m_viewLoad || generation != m_viewLoad->generation) return 0;
  // Rows still queued belong to the load that just ended: the end waits for the last of them,
  // so that the window answers between batches and the sort sees every row.
  if (m_viewRows->HasQueued()) {
    m_loadEndWaiting = true;
    TakeRows();
    return 0;
  }
  FinishLoad();
  return 0;
}

// A child item's data is a PoolRecord pointer and a top-level item's data a list pointer; an item
// with zero data plays nothing.
bool COrganizerPage::PlaySelectedTreeItem(CTrackTreeCtrl& tree) {
  const framework::HTREEITEM item = tree.GetSelectedItem();
  const framework::LPARAM data = item ? tree.GetItemData(item) : 0;
  if (!data || !m_pOrganizer) return false;
  if (tree.GetParentItem(item)) {
    const media::songlist_entry entry = reinterpret_cast<const PoolRecord*>(data)->entry.ToRecord();
    m_pOrganizer->PlayTrackRecord(&entry);
    return true;
  }
  // The list as the catalogue holds it: an item whose list has gone plays nothing.
  const TrackListPtr list = m_pOrganizer->FindTrackListObject(reinterpret_cast<const CatalogueList*>(data));
  if (!list) return false;
  m_pOrganizer->PlayTrackList(list->FilePath().c_str());
  return true;
}

// m_hDragSource is set even when the drag is refused; a top-level item drags only when
// allowTopLevel is set.
bool COrganizerPage::BeginDragTreeItem(const framework::NMTREEVIEW* notice, CTrackTreeCtrl& tree, bool allowTopLevel) {
  m_dragImage.reset();
  if (!notice) return false;
  const framework::HTREEITEM item = notice->itemNew.hItem;
  tree.m_hDragSource = item;
  if (!item || (!allowTopLevel && !tree.GetParentItem(item))) return false;
  tree.m_hDropTarget = nullptr;
  tree.SelectDropTarget(nullptr);
  return StartDragImage(std::unique_ptr<framework::CImageList>(tree.CreateDragImage(item)), tree, notice->ptDrag);
}

bool COrganizerPage::BeginDragListItem(const framework::NMLISTVIEW* notice, CTrackListCtrl& view) {
  m_dragImage.reset();
  if (!notice || notice->iItem < 0) return false;
  // The row is imaged in its plain colours, then gets its selection back.
  constexpr framework::UINT kShownStates = framework::LVIS_SELECTED | framework::LVIS_FOCUSED;
  const framework::UINT former = view.GetItemState(notice->iItem, kShownStates);
  view.SetItemState(notice->iItem, 0, kShownStates);
  // The image list is owned here and handed on to StartDragImage.
  std::unique_ptr<framework::CImageList> image(view.CreateDragImage(notice->iItem));
  view.SetItemState(notice->iItem, former, kShownStates);
  return StartDragImage(std::move(image), view, notice->ptAction);
}

// Returns false without starting a drag when the image is empty or the page has no window; on
// success the page owns the image until EndDragImage.
bool COrganizerPage::StartDragImage(std::unique_ptr<framework::CImageList> image, framework::CWnd& source, framework::CPoint dragPoint) {
  if (!image || image->GetImageCount() < 1 || !GetSafeHwnd()) return false;
  // The drag calls place the image in the page's window rectangle, the mouse speaks of its
  // client area: the hot spot takes the difference, so that the image's middle height stays
  // under the mouse.
  CRect window;
  GetWindowRect(window);
  framework::CPoint client{0, 0};
  ClientToScreen(client);
  const int half = image->GetIconSize().cy / 2;
  // Worked example: window left at 100, client origin at screen x 104, icon 16 high. That gives
  // half 8 and a hot spot x of 8 - 4 = 4.
  const framework::CPoint hotSpot{half - (client.x - window.left), half - (client.y - window.top)};
  if (!image->BeginDrag(0, hotSpot)) return false;
  m_dragImage = std::move(image);
  // dragPoint arrives in the source control's client coordinates and is converted into the page's.
  source.ClientToScreen(dragPoint);
  ScreenToClient(dragPoint);
  framework::CImageList::DragEnter(this, dragPoint);
  framework::CImageList::DragMove(dragPoint);
  // The capture keeps mouse messages with the page until EndDragImage releases it.
  SetCapture();
  return true;
}

void COrganizerPage::MoveDragImage(framework::CPoint point) {
  if (m_dragImage) framework::CImageList::DragMove(point);
}

void COrganizerPage::EndDragImage() {
  if (!m_dragImage) return;
  // The image goes first: the capture's release tells the page, which then sees no drag.
  framework::CImageList::DragLeave(this);
  framework::CImageList::EndDrag();
  m_dragImage.reset();
  // Released only while this page still holds the capture.
  if (framework::CWnd::GetCapture() == this) framework::ReleaseCapture();
}

// Adds the dropped file to the pool and remembers its path in m_pathToSelect; a current track list
// gives way to the pool.
framework::LRESULT COrganizerPage::OnDropTrackFile(framework::WPARAM, framework::LPARAM path) {
  if (!m_pOrganizer) return 0;
  if (const char* file = reinterpret_cast<const char*>(path)) {
    PoolRecordPtr record;
    if (m_pOrganizer->AddTrackFile(file, &record) && record) m_pathToSelect = record->entry.path;
  }
  if (m_pOrganizer->IsTrackListCurrent()) m_pOrganizer->SelectPoolAsCurrent();
  return 0;
}

// Reads the width under the value prefix plus column name in Settings. Returns 0 when it is
// missing or there is no app; SetUpTrackColumns then uses the default width.
int COrganizerPage::GetColumnWidth(const std::string& prefix, const std::string& columnName) {
  framework::CWinApp* app = framework::AfxGetApp();
  return app ? app->GetProfileInt(kSettings, prefix + columnName, 0) : 0;
}

// At most kTrackColumnCount widths are written, since names holds no more.
void COrganizerPage::SaveColumnWidths(const CTrackListCtrl& view, const std::string& prefix, const TrackColumnNames& names) {
  framework::CWinApp* app = framework::AfxGetApp();
  if (!app) return;
  const int count = std::min(view.GetColumnCount(), kTrackColumnCount);
  for (int column = 0; column < count; ++column)
    app->WriteProfileInt(kSettings, prefix + names[static_cast<size_t>(column)], view.GetColumnWidth(column));
}

// Written only when the order array can be read; FormatColumnOrder turns it into the stored text.
void COrganizerPage::SaveColumnOrder(const CTrackListCtrl& view, const std::string& valueName) {
  framework::CWinApp* app = framework::AfxGetApp();
  const int count = view.GetColumnCount();
  if (!app || count <= 0) return;
  std::vector<int> order(static_cast<size_t>(count));
  if (!view.GetColumnOrderArray(order.data(), count)) return;
  app->WriteProfileString(kSettings, valueName, FormatColumnOrder(order));
}

// An empty value, or one that ParseColumnOrder rejects for the view's column count, leaves the
// order unchanged.
void COrganizerPage::LoadColumnOrder(CTrackListCtrl& view, const std::string& valueName) {
  framework::CWinApp* app = framework::AfxGetApp();
  if (!app) return;
  const std::string text = app->GetProfileString(kSettings, valueName, {});
  if (text.empty()) return;
  if (const std::optional<std::vector<int>> order = ParseColumnOrder(text, view.GetColumnCount()))
    view.SetColumnOrderArray(static_cast<int>(order->size()), order->data());
}

// The order is stored under the prefix itself, each width under the prefix plus that column's
// name.
void COrganizerPage::SetUpTrackColumns(CTrackListCtrl& view, const std::string& prefix, const TrackColumnNames& names,
                                       const std::array<int, kTrackColumnCount>& defaultWidths) {
  // A page's window made again finds its control object holding the former window's columns.
  while (view.GetColumnCount() > 0) view.DeleteColumn(0);
  view.SetExtendedStyle(view.GetExtendedStyle() | framework::LVS_EX_FULLROWSELECT | framework::LVS_EX_HEADERDRAGDROP);
  if (m_pOrganizer) view.SetImageList(m_pOrganizer->GetTrackImageList(), framework::LVSIL_SMALL);
  for (int column = 0; column < kTrackColumnCount; ++column) {
    const size_t at = static_cast<size_t>(column);
    int width = GetColumnWidth(prefix, names[at]);
    if (width <= 0) width = defaultWidths[at];
    // Column 0 shows no caption; its name is used only for the profile.
    std::string caption = column == 0 ? std::string() : names[at];
    framework::LVCOLUMN description;
    description.mask = framework::LVCF_FMT | framework::LVCF_WIDTH | framework::LVCF_TEXT | framework::LVCF_SUBITEM;
    description.fmt = framework::LVCFMT_LEFT;
    description.cx = width;
    // caption outlives the AddColumn call, so pszText points at live text while the column is
    // added.
    description.pszText = caption.data();
    description.iSubItem = column;
    view.AddColumn(description, kColumnSorts[column]);
  }
  LoadColumnOrder(view, prefix);
  // Sorting starts on column 1, ascending.
  view.SetSortColumn(1);
  view.m_bAscending = 1;
}

}  // namespace organizer
