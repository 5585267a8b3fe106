/*
 * Implements the track report list. Its message map reflects the list's own notifications back to
 * handlers that keep m_nCurrentRow, the page's current row, and tell the parent through
 * SendMessage. Sorting makes one key per row from the column's sort type, then finds the current
 * row again by its record. SelectItem, DeselectItem and OnItemDeleted keep m_nCurrentRow in step
 * with the rows. The drag image is painted by DrawRowImage with the row font made in the
 * constructor.
 */
#include "organizer/window/track_list_ctrl.h"

#include <cstdio>
#include <string>

#include "framework/cursor.h"
#include "framework/dc.h"
#include "framework/sys_colors.h"
#include "organizer/pool_record.h"
#include "organizer/track_columns.h"
#include "organizer/window/track_ctrl_messages.h"
#include "organizer/window/track_drop.h"
#include "platform/ansi_text.h"

namespace organizer {

namespace {

// kTitleMax counts bytes; kTitleGap is the pixels between the icon and the title.
constexpr int kRowFontHeight = 14;
constexpr int kTitleColumn = 1;
constexpr size_t kTitleMax = 260;
constexpr int kTitleGap = 2;

// A download date as the records keep it: seconds in hexadecimal; 0 when it is not one.
int64_t DownloadDateOf(const PoolRecord* record) {
  // A null record and extra text that does not parse both give 0, so such rows sort as the
  // earliest date.
  return record ? ParseDownloadDate(record->entry.extra).value_or(0) : 0;
}

}  // namespace

const framework::MessageMap* CTrackListCtrl::StaticMap() {
  // Built once and chained to the base list's map. The entries reflect the list's notifications,
  // so the control handles its own LVN_* and NM_DBLCLK.
  static const framework::MessageMap map(
      framework::CListCtrl::StaticMap(),
      {framework::MapNotifyReflect<CTrackListCtrl>(framework::LVN_COLUMNCLICK, &CTrackListCtrl::OnColumnHeader),
       framework::MapNotifyReflect<CTrackListCtrl>(framework::LVN_ITEMCHANGED, &CTrackListCtrl::OnItemChanged),
       framework::MapNotifyReflect<CTrackListCtrl>(framework::LVN_DELETEITEM, &CTrackListCtrl::OnItemDeleted),
       framework::MapNotifyReflect<CTrackListCtrl>(framework::NM_DBLCLK, &CTrackListCtrl::OnDblClk),
       framework::MapMessage<CTrackListCtrl>(platform::WM_DROPFILES, &CTrackListCtrl::OnDropFiles)});
  return &map;
}

CTrackListCtrl::CTrackListCtrl() {
  m_rowFont.CreateFont(kRowFontHeight, 0, 0, 0, framework::FW_NORMAL, false, false, false, 0, 0, 0, 0, 0, "MS Sans Serif");
}

CTrackListCtrl::~CTrackListCtrl() = default;

void CTrackListCtrl::AddColumn(const framework::LVCOLUMN& column, int sortType) {
  // Sort types are pushed in the order the columns are appended, so m_columnTypes[i] belongs to
  // column i while every column comes through AddColumn.
  m_columnTypes.push_back(sortType);
  InsertColumn(GetColumnCount(), column);
}

// Both are set, so a later SortByColumn(-1, ...) sorts this column.
void CTrackListCtrl::SetSortColumn(int column) { m_nSortColumn = m_nLastSortColumn = column; }

int CTrackListCtrl::SortTypeOf(int column) const {
  // An unknown column gives kSortNone, whose keys are all empty, so the rows keep their order.
  if (column < 0 || static_cast<size_t>(column) >= m_columnTypes.size()) return kSortNone;
  return m_columnTypes[static_cast<size_t>(column)];
}

PoolRecord* CTrackListCtrl::RecordAt(int row) const {
  // The item data holds the record's pointer; a negative row gives null without asking the
  // control.
  return row < 0 ? nullptr : reinterpret_cast<PoolRecord*>(GetItemData(row));
}

int CTrackListCtrl::RowShowing(const PoolRecord* record, int likely) const {
  if (!record) return -1;
  // The likely row is used only when it is in range and still holds the record. Otherwise FindItem
  // searches the item data for the pointer.
  if (likely >= 0 && likely < GetItemCount() && RecordAt(likely) == record) return likely;
  framework::LVFINDINFO find;
  find.flags = framework::LVFI_PARAM;
  find.lParam = reinterpret_cast<framework::LPARAM>(record);
  return FindItem(find);
}

framework::ListSortKey CTrackListCtrl::SortKeyOf(int row, int column) const {
  switch (SortTypeOf(column)) {
    case kSortText:
      // A text key is the cell's collation key. A date key is the record's seconds, and an icon
      // key is the image index, or -1 when the item cannot be read.
      return {platform::MakeCollationKey(GetItemText(row, column)), 0};
    case kSortDownloadDate:
      return {{}, DownloadDateOf(RecordAt(row))};
    case kSortIcon: {
      framework::LVITEM item;
      item.mask = framework::LVIF_IMAGE;
      item.iItem = row;
      return {{}, GetItem(item) ? item.iImage : -1};
    }
    default:
      return {};
  }
}

void CTrackListCtrl::SortKeepingCurrent() {
  // The record is taken before sorting, because sorting changes which row holds it.
  PoolRecord* current = m_nCurrentRow >= 0 ? RecordAt(m_nCurrentRow) : nullptr;
  const int column = m_nSortColumn;
  // Keys are made once per row; equal keys keep their order in either direction.
  SortItemsByKey([this, column](int row, framework::LPARAM) { return SortKeyOf(row, column); }, m_bAscending == 0);
  // If the record is no longer shown after the sort, m_nCurrentRow becomes -1 and nothing is
  // scrolled.
  if (m_nCurrentRow < 0) return;
  m_nCurrentRow = RowShowing(current);
  if (m_nCurrentRow >= 0) EnsureVisible(m_nCurrentRow, false);
}

void CTrackListCtrl::SortByColumn(int column, int ascending) {
  // After SetSortColumn(2), SortByColumn(-1, 0) sorts column 2 with m_bAscending 0.
  // m_nLastSortColumn is not changed here.
  if (column == -1) column = m_nLastSortColumn;
  if (column < 0) return;
  m_nSortColumn = column;
  m_bAscending = ascending;
  SortKeepingCurrent();
}

void CTrackListCtrl::OnColumnHeader(framework::NMHDR* header, framework::LRESULT* result) {
  const int column = reinterpret_cast<framework::NMLISTVIEW*>(header)->iSubItem;
  // Clicking the same column flips the direction, and a new column starts ascending. Two clicks on
  // column 3 sort it ascending, then the other way.
  m_bAscending = column == m_nSortColumn ? !m_bAscending : 1;
  m_nSortColumn = m_nLastSortColumn = column;
  SortKeepingCurrent();
  *result = 0;
}

void CTrackListCtrl::SelectItem(int row) {
  if (row >= 0) {
    const framework::UINT both = framework::LVIS_SELECTED | framework::LVIS_FOCUSED;
    // The same flags are passed as mask and state, so both are set.
    SetItemState(row, both, both);
    EnsureVisible(row, false);
  }
  m_nCurrentRow = row;
}

void CTrackListCtrl::DeselectItem(int row) {
  m_nCurrentRow = -1;
  // m_nCurrentRow is cleared before the state changes, so no row is current during them.
  SetItemState(row, 0, framework::LVIS_SELECTED | framework::LVIS_FOCUSED);
}

void CTrackListCtrl::OnItemChanged(framework::NMHDR* header, framework::LRESULT* result) {
  *result = 0;
  const auto* change = reinterpret_cast<framework::NMLISTVIEW*>(header);
  // Only a row that becomes selected or focused is news: a keyboard move first takes the
  // selection from the row it leaves, which keeps its focus for a moment.
  const framework::UINT gained = change->uNewState & ~change->uOldState;
  // Only flags newly set count, so a change that just clears selection or focus is ignored.
  if (!(gained & (framework::LVIS_SELECTED | framework::LVIS_FOCUSED))) return;
  framework::CPoint mouse;
  framework::GetCursorPos(&mouse);
  ScreenToClient(mouse);
  // A change away from the pointer is passed on only after SetKeyboardSelect. Such a change made
  // by SelectItem, with the mouse elsewhere, does not reach the page.
  if (HitTest(mouse) != change->iItem && !m_bKeyboardSelect) return;
  m_nCurrentRow = change->iItem;
  if (framework::CWnd* parent = GetParent())
    parent->SendMessage(WM_ORGANIZER_ITEM_CHANGED, static_cast<framework::WPARAM>(m_nCurrentRow),
                        reinterpret_cast<framework::LPARAM>(RecordAt(m_nCurrentRow)));
  // The keyboard flag is cleared only once a change has been passed on.
  m_bKeyboardSelect = 0;
}

void CTrackListCtrl::OnItemDeleted(framework::NMHDR* header, framework::LRESULT* result) {
  *result = 0;
  const int row = reinterpret_cast<framework::NMLISTVIEW*>(header)->iItem;
  // A deleted row with no current row, or a negative row, changes nothing.
  if (row < 0 || m_nCurrentRow < 0) return;
  // A deletion above the current row moves it up: current 5, row 2 deleted, current 4. A deletion
  // below it changes nothing.
  if (row < m_nCurrentRow) {
    --m_nCurrentRow;
    return;
  }
  if (row > m_nCurrentRow) return;
  m_nCurrentRow = -1;
  if (framework::CWnd* parent = GetParent()) parent->SendMessage(WM_ORGANIZER_ITEM_CHANGED, static_cast<framework::WPARAM>(-1), 0);
}

void CTrackListCtrl::OnDblClk(framework::NMHDR* header, framework::LRESULT* result) {
  *result = 0;
  // A double press on empty space below the rows plays nothing.
  if (reinterpret_cast<framework::NMLISTVIEW*>(header)->iItem < 0) return;
  // The current row and its record are sent, not the row under the double press.
  if (framework::CWnd* parent = GetParent())
    parent->SendMessage(WM_ORGANIZER_ITEM_DBLCLK, static_cast<framework::WPARAM>(m_nCurrentRow),
                        reinterpret_cast<framework::LPARAM>(RecordAt(m_nCurrentRow)));
}

framework::LRESULT CTrackListCtrl::OnDropFiles(framework::WPARAM drop, framework::LPARAM) {
  // The track list takes no track lists, so ".QSL" and ".M3U" files are refused with a message.
  DispatchDroppedFiles(*this, reinterpret_cast<framework::HDROP>(drop), false);
  return 0;
}

framework::CImageList* CTrackListCtrl::CreateDragImage(int row) {
  framework::CRect bounds;
  // No row, no rectangle or an empty one gives null before anything is made.
  if (row < 0 || !GetItemRect(row, &bounds, framework::LVIR_BOUNDS) || bounds.Width() <= 0 || bounds.Height() <= 0)
    return nullptr;
  // The image's rectangle starts at the origin with the row's size; DrawRowImage shifts the row's
  // rectangles onto it.
  const framework::CRect rect{0, 0, bounds.Width(), bounds.Height()};
  framework::CClientDC window(this);
  framework::CBitmap image, mask;
  image.CreateCompatibleBitmap(&window, rect.Width(), rect.Height());
  mask.CreateCompatibleBitmap(&window, rect.Width(), rect.Height());
  // Both bitmaps get the same drawing, each through a memory DC made and dropped within its pass.
  for (framework::CBitmap* bitmap : {&image, &mask}) {
    framework::CDC memory;
    memory.CreateCompatibleDC(&window);
    memory.SelectObject(bitmap);
    memory.FillSolidRect(rect, framework::GetSysColor(framework::COLOR_WINDOW));
    DrawRowImage(memory, row, rect);
  }
  auto list = std::make_unique<framework::CImageList>();
  // On failure the unique_ptr frees the list; on success the caller owns it.
  if (!list->Create(rect.Width(), rect.Height(), framework::ILC_COLOR24 | framework::ILC_MASK, 1, 1)) return nullptr;
  if (list->Add(&image, &mask) < 0) return nullptr;
  return list.release();
}

void CTrackListCtrl::DrawRowImage(framework::CDC& dc, int row, const framework::CRect& rect) {
  framework::CRect bounds, icon, label;
  GetItemRect(row, &bounds, framework::LVIR_BOUNDS);
  GetItemRect(row, &icon, framework::LVIR_ICON);
  GetItemRect(row, &label, framework::LVIR_LABEL);
  // Into the image's coordinates, whose top-left is the row's.
  const int dx = rect.left - bounds.left, dy = rect.top - bounds.top;
  icon = framework::CRect{icon.left + dx, icon.top + dy, icon.right + dx, icon.bottom + dy};
  label = framework::CRect{label.left + dx, label.top + dy, label.right + dx, label.bottom + dy};

  const framework::UINT state = GetItemState(row, framework::LVIS_SELECTED | framework::LVIS_DROPHILITED | framework::LVIS_FOCUSED);
  framework::COLORREF ink = framework::GetSysColor(framework::COLOR_WINDOWTEXT);
  framework::COLORREF back = framework::GetSysColor(framework::COLOR_WINDOW);
  if (state & (framework::LVIS_SELECTED | framework::LVIS_DROPHILITED)) {
    // Highlight colours are used only when the row is focused and the control has focus; otherwise
    // the button face with ordinary text.
    const bool focused = (state & framework::LVIS_FOCUSED) && HasFocus();
    ink = framework::GetSysColor(focused ? framework::COLOR_HIGHLIGHTTEXT : framework::COLOR_WINDOWTEXT);
    back = framework::GetSysColor(focused ? framework::COLOR_HIGHLIGHT : framework::COLOR_BTNFACE);
  }
  // Only the part right of the icon is filled; the icon's area keeps the window colour filled by
  // CreateDragImage.
  dc.FillSolidRect(framework::CRect{icon.right, rect.top, rect.right, rect.bottom}, back);

  framework::LVITEM item;
  item.mask = framework::LVIF_IMAGE;
  item.iItem = row;
  // Without a small image list, or when the item cannot be read, no icon is drawn.
  if (framework::CImageList* images = GetImageList(framework::LVSIL_SMALL); images && GetItem(item))
    images->Draw(&dc, item.iImage, framework::CPoint{icon.left, icon.top}, framework::ILD_TRANSPARENT);

  std::string title = GetItemText(row, kTitleColumn);
  // Cut at a letter's end, so that no half letter is drawn.
  if (title.size() > kTitleMax) title.resize(platform::AnsiCutLength(title, kTitleMax));
  framework::LVCOLUMN column;
  column.mask = framework::LVCF_FMT;
  GetColumn(kTitleColumn, column);
  // The label of the narrow first column is no bound: the title runs on over the row.
  unsigned format = framework::DT_SINGLELINE | framework::DT_VCENTER | framework::DT_NOPREFIX | framework::DT_NOCLIP;
  // The title follows the column's alignment; any other format draws left-aligned.
  format |= column.fmt == framework::LVCFMT_RIGHT ? framework::DT_RIGHT
            : column.fmt == framework::LVCFMT_CENTER ? framework::DT_CENTER
                                                     : framework::DT_LEFT;
  // The previous font is put back after drawing, so the caller's DC is left as it was given.
  framework::CFont* previous = dc.SelectObject(&m_rowFont);
  dc.SetTextColor(ink);
  dc.SetBkColor(back);
  dc.SetBkMode(framework::TRANSPARENT);
  // The title starts kTitleGap pixels right of the icon, across the label's height.
  framework::CRect text{icon.right + kTitleGap, label.top, label.right, label.bottom};
  dc.DrawText(title, text, format);
  dc.SelectObject(previous);
}

}  // namespace organizer
