// The list view's rows and columns, and the messages that read and change them.
#include "framework/list_ctrl.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "framework/image_list.h"

namespace framework {

namespace {

// Messages of this framework's own, for operations that carry what no standard message does.
constexpr UINT kLvmSortByKey = LVM_FIRST + 0xF0;  // lParam: the key function; wParam: descending

// Carries a pointer to the caller's key function through lParam of kLvmSortByKey; SortItemsByKey
// builds it in its own frame around its Call.
struct KeyedSort {
  const std::function<ListSortKey(int, LPARAM)>* keyOf;
};


// Compares the first prefix.size() bytes of text with the collated comparison, so case handling is
// that of platform::CompareCollated. A prefix longer than text never matches.
bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  return platform::CompareCollated(std::string_view(text).substr(0, prefix.size()), prefix) == 0;
}

}  // namespace

// Sub-items below kInline live in the fixed array, later ones in m_more. A sub-item that was never
// set reads as the shared empty kNone, so the returned reference stays valid after the call.
const std::string& CListCtrl::RowTexts::Get(size_t subItem) const {
  static const std::string kNone;
  if (subItem < kInline) return m_inline[subItem];
  return subItem - kInline < m_more.size() ? m_more[subItem - kInline] : kNone;
}

// Grows m_more just enough to hold subItem and leaves the skipped slots empty: setting sub-item
// kInline + 3 on an empty m_more resizes it to 4 and fills index 3.
void CListCtrl::RowTexts::Set(size_t subItem, const char* text) {
  if (subItem < kInline) {
    m_inline[subItem] = text;
    return;
  }
  if (m_more.size() <= subItem - kInline) m_more.resize(subItem - kInline + 1);
  m_more[subItem - kInline] = text;
}

CListCtrl::CListCtrl() : CCommonCtrl("SysListView32") {}
CListCtrl::~CListCtrl() {
  // The rows' texts go with the window (WM_DESTROY); the blocks with the object.
  if (m_hWnd) DestroyWindow();
}

// Reuses a slot given back by GiveBackTexts first; otherwise it hands out the next unused slot of
// the last block. Each block is a separate array, so slots never move once handed out and a Row
// can hold a plain pointer.
CListCtrl::RowTexts* CListCtrl::TakeTexts() {
  if (!m_freeTexts.empty()) {
    RowTexts* texts = m_freeTexts.back();
    m_freeTexts.pop_back();
    return texts;
  }
  // This also holds after FreeAllTexts, which leaves no block at all, so the first take allocates
  // before back() is used.
  if (m_textsUsedInLastBlock == kTextBlockRows) {
    m_textBlocks.push_back(std::make_unique<RowTexts[]>(kTextBlockRows));
    m_textsUsedInLastBlock = 0;
  }
  return &m_textBlocks.back()[m_textsUsedInLastBlock++];
}

// Resets the slot to empty texts before pooling it, so the next row that takes it starts with no
// sub-item texts.
void CListCtrl::GiveBackTexts(RowTexts* texts) {
  *texts = RowTexts();
  m_freeTexts.push_back(texts);
}

// Drops every block at once. Both callers clear m_rows first (WM_DESTROY, DoDeleteAll), so no row
// still points into a block.
void CListCtrl::FreeAllTexts() {
  m_freeTexts.clear();
  m_textBlocks.clear();
  // Marks the absent last block as full, so TakeTexts allocates before indexing
  // m_textBlocks.back().
  m_textsUsedInLastBlock = kTextBlockRows;
}

// ---- Calls: each one a message to the handle ----------------------------------------------------

int CListCtrl::InsertColumn(int column, const std::string& heading, int format, int width, int subItem) {
  // Text and format are always sent; width and subItem only when they are non-negative. With -1
  // the handler's defaults apply: width 60, and a sub-item equal to the column's position.
  LVCOLUMN description;
  description.mask = LVCF_TEXT | LVCF_FMT;
  description.pszText = const_cast<char*>(heading.c_str());
  description.fmt = format;
  if (width >= 0) description.mask |= LVCF_WIDTH, description.cx = width;
  if (subItem >= 0) description.mask |= LVCF_SUBITEM, description.iSubItem = subItem;
  return InsertColumn(column, description);
}
int CListCtrl::InsertColumn(int column, const LVCOLUMN& d) {
  return static_cast<int>(Call(LVM_INSERTCOLUMN, column, reinterpret_cast<LPARAM>(&d)));
}
bool CListCtrl::DeleteColumn(int column) { return Call(LVM_DELETECOLUMN, column) != 0; }
bool CListCtrl::GetColumn(int column, LVCOLUMN& d) const {
  return Call(LVM_GETCOLUMN, column, reinterpret_cast<LPARAM>(&d)) != 0;
}
bool CListCtrl::SetColumn(int column, const LVCOLUMN& d) { return Call(LVM_SETCOLUMN, column, reinterpret_cast<LPARAM>(&d)) != 0; }
int CListCtrl::GetColumnWidth(int column) const {
  return static_cast<int>(Call(LVM_GETCOLUMNWIDTH, column));
}
bool CListCtrl::SetColumnWidth(int column, int width) { return Call(LVM_SETCOLUMNWIDTH, column, width) != 0; }
// Counts by asking for columns 0, 1, ... until LVM_GETCOLUMN fails, which happens at the first
// index past the last column.
int CListCtrl::GetColumnCount() const {
  int count = 0;
  LVCOLUMN probe;
  probe.mask = LVCF_WIDTH;
  while (GetColumn(count, probe)) ++count;
  return count;
}
bool CListCtrl::GetColumnOrderArray(int* order, int count) const {
  return Call(LVM_GETCOLUMNORDERARRAY, count, reinterpret_cast<LPARAM>(order)) != 0;
}
bool CListCtrl::SetColumnOrderArray(int count, const int* order) {
  return Call(LVM_SETCOLUMNORDERARRAY, count, reinterpret_cast<LPARAM>(order)) != 0;
}

int CListCtrl::InsertItem(const LVITEM& item) { return static_cast<int>(Call(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item))); }
int CListCtrl::InsertItem(int row, const std::string& text, int image) {
  LVITEM item;
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = row;
  item.pszText = const_cast<char*>(text.c_str());
  item.iImage = image;
  return InsertItem(item);
}
bool CListCtrl::SetItem(const LVITEM& item) { return Call(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item)) != 0; }
bool CListCtrl::GetItem(LVITEM& item) const {
  return Call(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)) != 0;
}
bool CListCtrl::DeleteItem(int row) { return Call(LVM_DELETEITEM, row) != 0; }
bool CListCtrl::DeleteAllItems() { return Call(LVM_DELETEALLITEMS) != 0; }
int CListCtrl::GetItemCount() const { return static_cast<int>(Call(LVM_GETITEMCOUNT)); }

// ReadText calls the lambda with a buffer and its size. LVM_GETITEMTEXT answers with the number of
// characters it reports copied, capped at size - 1.
std::string CListCtrl::GetItemText(int row, int subItem) const {
  return ReadText([&](char* buffer, int size) {
    LVITEM item;
    item.iSubItem = subItem;
    item.pszText = buffer;
    item.cchTextMax = size;
    return static_cast<int>(Call(LVM_GETITEMTEXT, row, reinterpret_cast<LPARAM>(&item)));
  });
}
bool CListCtrl::SetItemText(int row, int subItem, const std::string& text) {
  LVITEM item;
  item.iSubItem = subItem;
  item.pszText = const_cast<char*>(text.c_str());
  return Call(LVM_SETITEMTEXT, row, reinterpret_cast<LPARAM>(&item)) != 0;
}
// 0 both for a row whose data is 0 and for a row that does not exist.
LPARAM CListCtrl::GetItemData(int row) const {
  LVITEM item;
  item.mask = LVIF_PARAM;
  item.iItem = row;
  return GetItem(item) ? item.lParam : 0;
}
bool CListCtrl::SetItemData(int row, LPARAM data) {
  LVITEM item;
  item.mask = LVIF_PARAM;
  item.iItem = row;
  item.lParam = data;
  return SetItem(item);
}
UINT CListCtrl::GetItemState(int row, UINT mask) const {
  return static_cast<UINT>(Call(LVM_GETITEMSTATE, row, mask));
}
// Row -1 applies the state to every row (see the LVM_SETITEMSTATE handler).
bool CListCtrl::SetItemState(int row, UINT state, UINT mask) {
  LVITEM item;
  item.state = state;
  item.stateMask = mask;
  return Call(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)) != 0;
}
int CListCtrl::GetNextItem(int start, UINT flags) const {
  return static_cast<int>(Call(LVM_GETNEXTITEM, static_cast<WPARAM>(start), flags));
}
int CListCtrl::GetSelectedCount() const { return static_cast<int>(Call(LVM_GETSELECTEDCOUNT)); }
int CListCtrl::GetSelectionMark() const { return static_cast<int>(Call(LVM_GETSELECTIONMARK)); }
// The new mark travels in lParam; the answer is the previous mark.
int CListCtrl::SetSelectionMark(int row) { return static_cast<int>(Call(LVM_SETSELECTIONMARK, 0, row)); }
int CListCtrl::FindItem(const LVFINDINFO& find, int start) const {
  return static_cast<int>(Call(LVM_FINDITEM, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(&find)));
}
int CListCtrl::HitTest(LVHITTESTINFO& info) const {
  return static_cast<int>(Call(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
}
int CListCtrl::HitTest(CPoint point, UINT* flags) const {
  LVHITTESTINFO info;
  info.pt = point;
  const int row = HitTest(info);
  if (flags) *flags = info.flags;
  return row;
}
int CListCtrl::SubItemHitTest(LVHITTESTINFO& info) const {
  return static_cast<int>(Call(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&info)));
}
// LVM_GETITEMRECT takes the rectangle code in rect->left on the way in, and the result then
// overwrites the rectangle.
bool CListCtrl::GetItemRect(int row, CRect* rect, int code) const {
  if (!rect) return false;
  rect->left = code;
  return Call(LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(rect)) != 0;
}
// The sub-item goes in on top and the code on left; both are overwritten by the result.
bool CListCtrl::GetSubItemRect(int row, int subItem, int code, CRect* rect) const {
  if (!rect) return false;
  rect->top = subItem;
  rect->left = code;
  return Call(LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(rect)) != 0;
}
bool CListCtrl::EnsureVisible(int row, bool partialOk) { return Call(LVM_ENSUREVISIBLE, row, partialOk) != 0; }
int CListCtrl::GetTopIndex() const { return static_cast<int>(Call(LVM_GETTOPINDEX)); }
int CListCtrl::GetCountPerPage() const { return static_cast<int>(Call(LVM_GETCOUNTPERPAGE)); }
uint32_t CListCtrl::SetExtendedStyle(uint32_t style) { return static_cast<uint32_t>(Call(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style)); }
uint32_t CListCtrl::GetExtendedStyle() const {
  return static_cast<uint32_t>(Call(LVM_GETEXTENDEDLISTVIEWSTYLE));
}
// Returns the list the slot held before. LVSIL_NORMAL selects the large slot; any other value
// selects the small one.
CImageList* CListCtrl::SetImageList(CImageList* list, int which) {
  return reinterpret_cast<CImageList*>(Call(LVM_SETIMAGELIST, which, reinterpret_cast<LPARAM>(list)));
}
CImageList* CListCtrl::GetImageList(int which) const {
  return reinterpret_cast<CImageList*>(Call(LVM_GETIMAGELIST, which));
}
// sortData rides in wParam and the compare function in lParam, the reverse of this call's argument
// order.
bool CListCtrl::SortItems(PFNLVCOMPARE compare, LPARAM sortData) {
  return Call(LVM_SORTITEMS, static_cast<WPARAM>(sortData), reinterpret_cast<LPARAM>(compare)) != 0;
}
bool CListCtrl::SortItemsByKey(const std::function<ListSortKey(int, LPARAM)>& keyOf, bool descending) {
  KeyedSort sort{&keyOf};
  return Call(kLvmSortByKey, descending, reinterpret_cast<LPARAM>(&sort)) != 0;
}
bool CListCtrl::SortItemsByColumnText(int subItem, bool descending) {
  // The texts are read on the control's thread, inside the sort.
  return SortItemsByKey(
      [this, subItem](int row, LPARAM) {
        // row is the row's position while keys are gathered, before any reordering, so m_rows[row]
        // is the row being keyed. The number part is 0 for every row, so equal texts keep their
        // order in the stable sort.
        const Row& r = m_rows[static_cast<size_t>(row)];
        return ListSortKey{platform::MakeCollationKey(r.texts().Get(static_cast<size_t>(subItem))), 0};
      },
      descending);
}
bool CListCtrl::EditLabel(int row) { return Call(LVM_EDITLABEL, row) != 0; }
bool CListCtrl::CancelEditLabel() {
  if (!IsEditingLabel()) return false;
  EndLabelEditor(true);
  return true;
}
CImageList* CListCtrl::CreateDragImage(int row, CPoint* upperLeft) {
  return reinterpret_cast<CImageList*>(Call(LVM_CREATEDRAGIMAGE, row, reinterpret_cast<LPARAM>(upperLeft)));
}

// ---- Messages --------------------------------------------------------------------------------

LRESULT CListCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages HandleListMessage leaves unhandled go on to CCommonCtrl's default handling.
  bool handled = true;
  const LRESULT result = HandleListMessage(message, wParam, lParam, handled);
  return handled ? result : CCommonCtrl::DefWindowProc(message, wParam, lParam);
}

LRESULT CListCtrl::HandleListMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  // wParam is read as a signed int, so a row or column of -1 sent as WPARAM arrives as -1. Most
  // list messages carry a row or column index there.
  const int row = static_cast<int>(static_cast<intptr_t>(wParam));
  switch (message) {
    case platform::WM_PAINT: Paint(); return 0;
    case platform::WM_ERASEBKGND: return 1;  // painting covers everything
    // A size change marks the cached ranges stale, as the row, column and image-list changes below
    // also do.
    case platform::WM_SIZE: m_rangesDirty = true; RequestRepaint(); return 0;
    case platform::WM_LBUTTONDOWN:
    case platform::WM_RBUTTONDOWN:
      OnButtonDown({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, wParam, message == platform::WM_RBUTTONDOWN);
      return 0;
    case platform::WM_LBUTTONUP:
    case platform::WM_RBUTTONUP: OnButtonUp({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, message == platform::WM_RBUTTONUP); return 0;
    case platform::WM_MOUSEMOVE: OnMouseMove({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, wParam); return 0;
    case platform::WM_LBUTTONDBLCLK: OnDoubleClick({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case platform::WM_KEYDOWN: OnKeyDown(static_cast<UINT>(wParam)); return 0;
    case platform::WM_CHAR: OnChar(static_cast<char16_t>(wParam)); return 0;
    // Losing the capture ends any press in progress, so a later button-up does not act on it.
    case platform::WM_CAPTURECHANGED: m_press = Press::None; return 0;
    // Ends the editor and frees the rows' texts, then clears handled so WM_DESTROY still goes on
    // to the default handling.
    case platform::WM_DESTROY:
      EndLabelEditor(true);
      m_rows.clear();
      FreeAllTexts();
      handled = false;
      return 0;

    case LVM_GETITEMCOUNT: return static_cast<LRESULT>(m_rows.size());
    case LVM_INSERTITEM: return lParam ? DoInsertItem(*reinterpret_cast<const LVITEM*>(lParam)) : -1;
    // A null LVITEM answers 0 (for LVM_INSERTITEM -1); the boolean handlers answer 0 or 1.
    case LVM_SETITEM: return lParam && DoSetItem(*reinterpret_cast<const LVITEM*>(lParam));
    case LVM_GETITEM: return lParam && DoGetItem(*reinterpret_cast<LVITEM*>(lParam));
    case LVM_DELETEITEM: return DoDeleteItem(row);
    case LVM_DELETEALLITEMS: return DoDeleteAll();
    case LVM_GETITEMTEXT: {
      auto* item = reinterpret_cast<LVITEM*>(lParam);
      // A row out of range, or a negative sub-item, copies nothing and answers 0.
      if (!item || row < 0 || row >= static_cast<int>(m_rows.size()) || item->iSubItem < 0) return 0;
      const Row& r = m_rows[static_cast<size_t>(row)];
      const auto sub = static_cast<size_t>(item->iSubItem);
      const std::string& text = r.texts().Get(sub);
      CopyToBuffer(text, item->pszText, item->cchTextMax);
      // Answers the text's length capped at cchTextMax - 1, which leaves room for the terminator.
      // For example, a 10-character text into a buffer of 6 answers 5. With no buffer it answers
      // 0.
      return item->pszText && item->cchTextMax > 0 ? static_cast<LRESULT>(std::min<size_t>(text.size(), static_cast<size_t>(item->cchTextMax - 1))) : 0;
    }
    case LVM_SETITEMTEXT: {
      auto* item = reinterpret_cast<const LVITEM*>(lParam);
      if (!item) return 0;
      // Only the text changes: the mask is forced to LVIF_TEXT and the row is taken from wParam,
      // not from the item's own iItem and mask.
      LVITEM change = *item;
      change.mask = LVIF_TEXT;
      change.iItem = row;
      return DoSetItem(change);
    }
    case LVM_GETITEMSTATE:
      // The row's state masked by lParam; 0 for a row outside the list.
      return row >= 0 && row < static_cast<int>(m_rows.size()) ? static_cast<LRESULT>(m_rows[static_cast<size_t>(row)].state & static_cast<UINT>(lParam)) : 0;
    case LVM_SETITEMSTATE: {
      auto* item = reinterpret_cast<const LVITEM*>(lParam);
      if (!item) return 0;
      // Row -1 applies the state to every row, each change notified on its own; the answer is 1
      // even if the parent refuses some of them.
      if (row == -1) {
        for (int r = 0; r < static_cast<int>(m_rows.size()); ++r) DoSetState(r, item->state, item->stateMask);
        return 1;
      }
      return DoSetState(row, item->state, item->stateMask);
    }
    case LVM_GETNEXTITEM: return NextItem(row, static_cast<UINT>(lParam));
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(m_rows.begin(), m_rows.end(), [](const Row& r) { return (r.state & LVIS_SELECTED) != 0; });
    case LVM_GETSELECTIONMARK: return m_selectionMark;
    // Answers the mark it replaces.
    case LVM_SETSELECTIONMARK: return std::exchange(m_selectionMark, static_cast<int>(lParam));
    case LVM_FINDITEM: return lParam ? DoFindItem(row, *reinterpret_cast<const LVFINDINFO*>(lParam)) : -1;
    case LVM_HITTEST: return lParam ? DoHitTest(*reinterpret_cast<LVHITTESTINFO*>(lParam), false) : -1;
    case LVM_SUBITEMHITTEST: return lParam ? DoHitTest(*reinterpret_cast<LVHITTESTINFO*>(lParam), true) : -1;
    case LVM_GETITEMRECT: {
      auto* rect = reinterpret_cast<CRect*>(lParam);
      return rect && DoItemRect(row, rect->left, *rect);
    }
    case LVM_GETSUBITEMRECT: {
      auto* rect = reinterpret_cast<CRect*>(lParam);
      return rect && DoSubItemRect(row, rect->top, rect->left, *rect);
    }
    case LVM_ENSUREVISIBLE: return DoEnsureVisible(row, lParam != 0);
    case LVM_GETTOPINDEX: return VerticalPosition();
    // The whole rows that fit below the header, never negative. For example, a view 200 high with
    // a header of 20 and rows 18 high gives 180 / 18 = 10.
    case LVM_GETCOUNTPERPAGE: return std::max(0, (ViewRect().Height() - HeaderHeight()) / RowHeight());

    case LVM_INSERTCOLUMN: return lParam ? DoInsertColumn(row, *reinterpret_cast<const LVCOLUMN*>(lParam)) : -1;
    case LVM_DELETECOLUMN: return DoDeleteColumn(row);
    case LVM_GETCOLUMN:
    case LVM_SETCOLUMN: {
      auto* d = reinterpret_cast<LVCOLUMN*>(lParam);
      if (!d || row < 0 || row >= static_cast<int>(m_columns.size())) return 0;
      Column& c = m_columns[static_cast<size_t>(row)];
      if (message == LVM_GETCOLUMN) {
        if (d->mask & LVCF_TEXT) CopyToBuffer(c.text, d->pszText, d->cchTextMax);
        if (d->mask & LVCF_WIDTH) d->cx = c.width;
        if (d->mask & LVCF_FMT) d->fmt = c.format;
        if (d->mask & LVCF_SUBITEM) d->iSubItem = c.subItem;
        // The column's position in m_order, which is the display order.
        if (d->mask & LVCF_ORDER) d->iOrder = static_cast<int>(std::find(m_order.begin(), m_order.end(), row) - m_order.begin());
        return 1;
      }
      // LVCF_TEXT without a text pointer keeps the old heading. Widths below 0 are stored as 0.
      if ((d->mask & LVCF_TEXT) && d->pszText) c.text = d->pszText;
      if (d->mask & LVCF_WIDTH) c.width = std::max(d->cx, 0);
      if (d->mask & LVCF_FMT) c.format = d->fmt;
      if (d->mask & LVCF_SUBITEM) c.subItem = d->iSubItem;
      m_rangesDirty = true;
      RequestRepaint();
      return 1;
    }
    case LVM_GETCOLUMNWIDTH: return row >= 0 && row < static_cast<int>(m_columns.size()) ? m_columns[static_cast<size_t>(row)].width : 0;
    case LVM_SETCOLUMNWIDTH: {
      if (row < 0 || row >= static_cast<int>(m_columns.size())) return 0;
      m_columns[static_cast<size_t>(row)].width = std::max(static_cast<int>(lParam), 0);
      m_rangesDirty = true;
      RequestRepaint();
      return 1;
    }
    case LVM_GETCOLUMNORDERARRAY: {
      auto* order = reinterpret_cast<int*>(lParam);
      // Copies the count asked for in wParam, but no more than the number of columns. For example,
      // 5 asked with 3 columns copies 3 and leaves the rest of the caller's array untouched.
      if (!order || row < 0) return 0;
      std::copy_n(m_order.begin(), std::min<size_t>(static_cast<size_t>(row), m_order.size()), order);
      return 1;
    }
    // A null array is accepted only with count 0, which keeps the current order.
    case LVM_SETCOLUMNORDERARRAY: return (lParam || row == 0) && DoSetColumnOrder(row, reinterpret_cast<const int*>(lParam));
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      // wParam is the mask of styles to change, and 0 means every bit, so SetExtendedStyle (wParam
      // 0) replaces the whole style. For example, mask 0x4 with lParam 0x4 sets only that bit and
      // keeps the rest.
      const uint32_t mask = wParam ? static_cast<uint32_t>(wParam) : 0xFFFFFFFFu;
      const uint32_t old = m_extendedStyle;
      m_extendedStyle = (m_extendedStyle & ~mask) | (static_cast<uint32_t>(lParam) & mask);
      RequestRepaint();
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return m_extendedStyle;
    case LVM_SETIMAGELIST: {
      // LVSIL_NORMAL picks the large slot; every other value picks the small one. A new list can
      // change the geometry, so the ranges are marked stale.
      CImageList*& slot = row == LVSIL_NORMAL ? m_normalImages : m_smallImages;
      CImageList* old = std::exchange(slot, reinterpret_cast<CImageList*>(lParam));
      m_rangesDirty = true;
      RequestRepaint();
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST: return reinterpret_cast<LRESULT>(row == LVSIL_NORMAL ? m_normalImages : m_smallImages);
    case LVM_SORTITEMS: {
      auto compare = reinterpret_cast<PFNLVCOMPARE>(lParam);
      if (!compare) return 0;
      // Sorts positions rather than rows: the compare function still sees each row's item data,
      // and each row is moved only once, in DoSort. stable_sort keeps equal rows in their old
      // order.
      std::vector<size_t> order(m_rows.size());
      std::iota(order.begin(), order.end(), 0);
      const auto data = static_cast<LPARAM>(wParam);
      std::stable_sort(order.begin(), order.end(),
                       [&](size_t a, size_t b) { return compare(m_rows[a].data, m_rows[b].data, data) < 0; });
      return DoSort(order);
    }
    case kLvmSortByKey: {
      auto* sort = reinterpret_cast<const KeyedSort*>(lParam);
      if (!sort || !sort->keyOf || !*sort->keyOf) return 0;
      std::vector<ListSortKey> keys;
      keys.reserve(m_rows.size());
      // Each key is computed once per row, up front, rather than in every comparison.
      for (size_t r = 0; r < m_rows.size(); ++r) keys.push_back((*sort->keyOf)(static_cast<int>(r), m_rows[r].data));
      std::vector<size_t> order(m_rows.size());
      std::iota(order.begin(), order.end(), 0);
      const bool descending = wParam != 0;
      std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        // Descending swaps the operands rather than inverting the result, so equal keys still keep
        // their original order in the stable sort.
        const ListSortKey &x = keys[descending ? b : a], &y = keys[descending ? a : b];
        const int text = platform::CompareCollationKeys(x.text, y.text);
        // The text keys decide first; the number only breaks ties.
        return text != 0 ? text < 0 : x.number < y.number;
      });
      return DoSort(order);
    }
    case LVM_EDITLABEL: return DoEditLabel(row);
    case LVM_CREATEDRAGIMAGE: return reinterpret_cast<LRESULT>(DoCreateDragImage(row, reinterpret_cast<CPoint*>(lParam)));
    default: handled = false; return 0;
  }
}

// Takes only whole items (iSubItem 0) at a non-negative index; an index past the end appends, so
// iItem 99 in a 3-row list inserts at 3. Focus and selection are kept out of the first state and
// applied after the insert through DoSetState, so their notices and the one-focus rule apply to
// them.
int CListCtrl::DoInsertItem(const LVITEM& item) {
  if (item.iSubItem != 0 || item.iItem < 0) return -1;
  const int at = std::min(item.iItem, static_cast<int>(m_rows.size()));
  Row row;
  row.textsSlot = TakeTexts();
  if (item.mask & LVIF_PARAM) row.data = item.lParam;
  if (item.mask & LVIF_IMAGE) row.image = item.iImage;
  if (item.mask & LVIF_STATE) row.state = item.state & item.stateMask & ~LVIS_FOCUSED & ~LVIS_SELECTED;
  if ((item.mask & LVIF_TEXT) && item.pszText) row.texts().Set(0, item.pszText);
  m_rows.insert(m_rows.begin() + at, std::move(row));
  // The mark and the edited row shift along with the rows after the insert point; -1 stays -1
  // because at is never negative.
  if (m_selectionMark >= at) ++m_selectionMark;
  if (m_editRow >= at) ++m_editRow;
  m_rangesDirty = true;
  RequestRepaint();
  NotifyItem(LVN_INSERTITEM, at);
  // Selected and focused states arrive as changes, as the parent expects to hear of them.
  if ((item.mask & LVIF_STATE) && (item.state & item.stateMask & (LVIS_FOCUSED | LVIS_SELECTED)))
    DoSetState(at, item.state, item.stateMask & (LVIS_FOCUSED | LVIS_SELECTED));
  return at;
}

// Text goes to any sub-item, a null text becoming empty. Data, image and state belong to the item
// itself and are taken only for sub-item 0. When a state is set, the answer is DoSetState's, so a
// refused change reports false although the text and data are already stored.
bool CListCtrl::DoSetItem(const LVITEM& item) {
  if (item.iItem < 0 || item.iItem >= static_cast<int>(m_rows.size()) || item.iSubItem < 0) return false;
  Row& row = m_rows[static_cast<size_t>(item.iItem)];
  if (item.mask & LVIF_TEXT) {
    const auto sub = static_cast<size_t>(item.iSubItem);
    row.texts().Set(sub, item.pszText ? item.pszText : "");
  }
  if (item.iSubItem == 0) {
    if (item.mask & LVIF_PARAM) row.data = item.lParam;
    if (item.mask & LVIF_IMAGE) row.image = item.iImage;
  }
  RequestRepaint();
  if (item.iSubItem == 0 && (item.mask & LVIF_STATE)) return DoSetState(item.iItem, item.state, item.stateMask);
  return true;
}

// Text comes from any sub-item, while data, image and state always come from the row whatever
// iSubItem is. The state is masked by stateMask.
bool CListCtrl::DoGetItem(LVITEM& item) const {
  if (item.iItem < 0 || item.iItem >= static_cast<int>(m_rows.size()) || item.iSubItem < 0) return false;
  const Row& row = m_rows[static_cast<size_t>(item.iItem)];
  if (item.mask & LVIF_TEXT) {
    const auto sub = static_cast<size_t>(item.iSubItem);
    CopyToBuffer(row.texts().Get(sub), item.pszText, item.cchTextMax);
  }
  if (item.mask & LVIF_PARAM) item.lParam = row.data;
  if (item.mask & LVIF_IMAGE) item.iImage = row.image;
  if (item.mask & LVIF_STATE) item.state = row.state & item.stateMask;
  return true;
}

// Merges state into the row's bits under mask: row 0x3, state 0x0 and mask 0x2 give 0x1. When
// nothing changes there are no notices and the answer is true.
bool CListCtrl::DoSetState(int index, UINT state, UINT mask) {
  if (index < 0 || index >= static_cast<int>(m_rows.size())) return false;
  Row& row = m_rows[static_cast<size_t>(index)];
  const UINT wanted = (row.state & ~mask) | (state & mask);
  if (wanted == row.state) return true;
  // One focused row; a single-selection list has one selected row.
  if ((wanted & LVIS_FOCUSED) && !(row.state & LVIS_FOCUSED)) {
    // Taking the focus first clears it from the other row through a recursive DoSetState, which
    // sends its own notices for that change.
    for (int other = 0; other < static_cast<int>(m_rows.size()); ++other)
      if (other != index && (m_rows[static_cast<size_t>(other)].state & LVIS_FOCUSED)) DoSetState(other, 0, LVIS_FOCUSED);
  }
  // Only with LVS_SINGLESEL does selecting a row clear the others; otherwise any number of rows
  // stay selected.
  if ((GetStyle() & LVS_SINGLESEL) && (wanted & LVIS_SELECTED) && !(row.state & LVIS_SELECTED)) {
    for (int other = 0; other < static_cast<int>(m_rows.size()); ++other)
      if (other != index && (m_rows[static_cast<size_t>(other)].state & LVIS_SELECTED)) DoSetState(other, 0, LVIS_SELECTED);
  }
  NMLISTVIEW change;
  change.iItem = index;
  change.uChanged = LVIF_STATE;
  change.uOldState = row.state;
  change.uNewState = wanted;
  change.lParam = row.data;
  // A non-zero answer to LVN_ITEMCHANGING refuses the change, and the call answers false.
  if (SendNotify(change.hdr, LVN_ITEMCHANGING) != 0) return false;
  // The parent may have changed the rows while it was told.
  if (index >= static_cast<int>(m_rows.size())) return false;
  // Indexed again rather than through row, since the parent's handler may have inserted rows and
  // moved the vector's storage.
  m_rows[static_cast<size_t>(index)].state = wanted;
  RequestRepaint();
  NMLISTVIEW changed = change;
  SendNotify(changed.hdr, LVN_ITEMCHANGED);
  return true;
}

// The editor on this row is closed first. LVN_DELETEITEM goes out while the row still exists, so
// the parent can still read its data.
bool CListCtrl::DoDeleteItem(int index) {
  if (index < 0 || index >= static_cast<int>(m_rows.size())) return false;
  if (m_editRow == index) EndLabelEditor(true);
  NotifyItem(LVN_DELETEITEM, index);
  // The parent may have deleted rows while it handled the notice.
  if (index >= static_cast<int>(m_rows.size())) return false;
  // The row's text slot goes back to the pool before the row goes; otherwise it would stay out of
  // use until FreeAllTexts.
  GiveBackTexts(m_rows[static_cast<size_t>(index)].textsSlot);
  m_rows.erase(m_rows.begin() + index);
  // The mark is dropped if it named the deleted row and shifted down if it came after it: mark 5
  // with row 2 deleted leaves mark 4.
  if (m_selectionMark == index) m_selectionMark = -1;
  else if (m_selectionMark > index) --m_selectionMark;
  if (m_editRow > index) --m_editRow;
  if (m_pressRow == index) m_press = Press::None;
  m_rangesDirty = true;
  RequestRepaint();
  return true;
}

// The notices go out with all rows still in place. Then the rows and every text block are dropped
// together, the mark and any press are reset, and the view is scrolled to the top.
bool CListCtrl::DoDeleteAll() {
  EndLabelEditor(true);
  NMLISTVIEW all;
  all.iItem = -1;
  // A parent that answers non-zero does not want one LVN_DELETEITEM per row.
  const bool perRow = SendNotify(all.hdr, LVN_DELETEALLITEMS) == 0;
  if (perRow)
    for (int index = 0; index < static_cast<int>(m_rows.size()); ++index) NotifyItem(LVN_DELETEITEM, index);
  m_rows.clear();
  FreeAllTexts();
  m_selectionMark = -1;
  m_press = Press::None;
  m_rangesDirty = true;
  SetVerticalPosition(0);
  RequestRepaint();
  return true;
}

// A column past the end appends. The defaults are width 60, left alignment and a sub-item equal to
// the new position. In m_order, indices at or after the new one shift up. The new column is placed
// right after the column stored before it, at the front when it comes first, or at iOrder when
// LVCF_ORDER gives one.
int CListCtrl::DoInsertColumn(int column, const LVCOLUMN& d) {
  if (column < 0) return -1;
  const int at = std::min(column, static_cast<int>(m_columns.size()));
  Column c;
  if ((d.mask & LVCF_TEXT) && d.pszText) c.text = d.pszText;
  c.width = (d.mask & LVCF_WIDTH) ? std::max(d.cx, 0) : 60;
  c.format = (d.mask & LVCF_FMT) ? d.fmt : LVCFMT_LEFT;
  c.subItem = (d.mask & LVCF_SUBITEM) ? d.iSubItem : at;
  m_columns.insert(m_columns.begin() + at, c);
  for (int& index : m_order)
    if (index >= at) ++index;
  // For example, m_order {2,0,1} with a column inserted at 1 shifts to {3,0,2}. Column 0 stands at
  // position 1, so the new column goes to position 2, giving {3,0,1,2}.
  int position = static_cast<int>(std::find(m_order.begin(), m_order.end(), at - 1) - m_order.begin()) + 1;
  if (at == 0) position = 0;
  if ((d.mask & LVCF_ORDER) && d.iOrder >= 0) position = d.iOrder;
  // Clamped, so an iOrder past the end appends.
  m_order.insert(m_order.begin() + std::min<size_t>(static_cast<size_t>(position), m_order.size()), at);
  m_rangesDirty = true;
  RequestRepaint();
  return at;
}

// Removes the column from storage and from the display order, then renumbers the larger indices
// down, so m_order keeps naming storage positions.
bool CListCtrl::DoDeleteColumn(int column) {
  if (column < 0 || column >= static_cast<int>(m_columns.size())) return false;
  m_columns.erase(m_columns.begin() + column);
  std::erase(m_order, column);
  for (int& index : m_order)
    if (index > column) --index;
  m_rangesDirty = true;
  RequestRepaint();
  return true;
}

bool CListCtrl::DoSetColumnOrder(int count, const int* order) {
  // The given columns come first in that order, the others after them as they stood; an
  // array naming a column twice or one that does not exist changes nothing.
  const int columns = static_cast<int>(m_columns.size());
  if (count < 0 || count > columns) return false;
  std::vector<bool> named(static_cast<size_t>(columns), false);
  std::vector<int> result;
  for (int i = 0; i < count; ++i) {
    // For example, with 4 columns in order {3,2,1,0}, count 2 and order {1,3} give {1,3,2,0}.
    if (order[i] < 0 || order[i] >= columns || named[static_cast<size_t>(order[i])]) return false;
    named[static_cast<size_t>(order[i])] = true;
    result.push_back(order[i]);
  }
  for (int index : m_order)
    if (!named[static_cast<size_t>(index)]) result.push_back(index);
  m_order = std::move(result);
  RequestRepaint();
  return true;
}

// Searches from the row after start (from 0 when start is negative) to the end. With LVFI_WRAP it
// goes round through all count rows, so count 5 and start 3 visit rows 4, 0, 1, 2, 3. LVFI_PARAM
// matches the item data and takes precedence over the string flags. LVFI_STRING compares the whole
// label collated, and LVFI_PARTIAL compares a prefix.
int CListCtrl::DoFindItem(int start, const LVFINDINFO& find) const {
  const int count = static_cast<int>(m_rows.size());
  const int first = start < 0 ? 0 : start + 1;
  const int span = (find.flags & LVFI_WRAP) ? count : count - first;
  for (int k = 0; k < span; ++k) {
    // std::max keeps the modulus non-zero; with no rows the span is never positive anyway.
    const int index = (first + k) % std::max(count, 1);
    if (index >= count) break;
    const Row& row = m_rows[static_cast<size_t>(index)];
    if (find.flags & LVFI_PARAM) {
      if (row.data == find.lParam) return index;
    } else if ((find.flags & (LVFI_STRING | LVFI_PARTIAL)) && find.psz) {
      const std::string wanted = find.psz;
      if ((find.flags & LVFI_PARTIAL) ? StartsWithIgnoringCase(row.texts().Get(0), wanted) : platform::CompareCollated(row.texts().Get(0), wanted) == 0)
        return index;
    }
  }
  return -1;
}

// Only LVNI_FOCUSED and LVNI_SELECTED filter, and with neither every row matches. LVNI_ABOVE
// searches backwards from start - 1; otherwise the search runs forwards from start + 1 (from 0
// when start is negative). For example, with rows 1 and 4 selected, start 1 and LVNI_SELECTED give
// 4.
int CListCtrl::NextItem(int start, UINT flags) const {
  const int count = static_cast<int>(m_rows.size());
  const UINT states = flags & (LVNI_FOCUSED | LVNI_SELECTED);
  auto matches = [&](int index) {
    const UINT state = m_rows[static_cast<size_t>(index)].state;
    return ((states & LVNI_FOCUSED) == 0 || (state & LVIS_FOCUSED)) && ((states & LVNI_SELECTED) == 0 || (state & LVIS_SELECTED));
  };
  if (flags & LVNI_ABOVE) {
    // min clamps a start past the end, so the search begins at the last row.
    for (int index = std::min(start, count) - 1; index >= 0; --index)
      if (matches(index)) return index;
    return -1;
  }
  for (int index = start < 0 ? 0 : start + 1; index < count; ++index)
    if (matches(index)) return index;
  return -1;
}

// The storage position of the column that shows subItem, or -1; when two columns share a sub-item,
// the first wins.
int CListCtrl::ColumnOfSubItem(int subItem) const {
  for (size_t c = 0; c < m_columns.size(); ++c)
    if (m_columns[c].subItem == subItem) return static_cast<int>(c);
  return -1;
}

// order lists the old row positions in their new sequence. Rows are moved, so their text slots go
// with them, and the selection mark follows its row to its new position. The editor and any press
// are ended, because their row indices would no longer fit.
bool CListCtrl::DoSort(std::vector<size_t>& order) {
  EndLabelEditor(true);
  std::vector<Row> sorted;
  sorted.reserve(m_rows.size());
  int mark = -1;
  for (size_t i = 0; i < order.size(); ++i) {
    if (static_cast<int>(order[i]) == m_selectionMark) mark = static_cast<int>(i);
    sorted.push_back(std::move(m_rows[order[i]]));
  }
  m_rows = std::move(sorted);
  m_selectionMark = mark;
  m_press = Press::None;
  RequestRepaint();
  return true;
}

// Any open editor is ended first, even for an invalid row. The row is scrolled into view and the
// parent receives LVN_BEGINLABELEDIT, where a non-zero answer refuses the edit. The editor then
// opens over the label rectangle, and its callback sends LVN_ENDLABELEDIT.
bool CListCtrl::DoEditLabel(int index) {
  if (index < 0 || index >= static_cast<int>(m_rows.size())) {
    EndLabelEditor(true);
    return false;
  }
  EndLabelEditor(true);
  DoEnsureVisible(index, false);
  NMLVDISPINFO begin;
  begin.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
  begin.item.iItem = index;
  // A copy, so the pszText pointer handed to the parent does not point into the row's storage.
  std::string label = m_rows[static_cast<size_t>(index)].texts().Get(0);
  begin.item.pszText = label.data();
  begin.item.cchTextMax = static_cast<int>(label.size()) + 1;
  begin.item.lParam = m_rows[static_cast<size_t>(index)].data;
  begin.item.state = m_rows[static_cast<size_t>(index)].state;
  if (SendNotify(begin.hdr, LVN_BEGINLABELEDIT) != 0) return false;
  // The parent may have removed rows while it was asked.
  if (index >= static_cast<int>(m_rows.size())) return false;
  CRect rect;
  DoItemRect(index, LVIR_LABEL, rect);
  m_editRow = index;
  BeginLabelEditor(rect, m_rows[static_cast<size_t>(index)].texts().Get(0), [this](const std::string* text) {
    // m_editRow, shifted by any inserts and deletes in the meantime, names the row now; it is
    // cleared before the notice goes out.
    const int edited = std::exchange(m_editRow, -1);
    if (edited < 0 || edited >= static_cast<int>(m_rows.size())) return;
    NMLVDISPINFO end;
    end.item.mask = LVIF_TEXT | LVIF_PARAM;
    end.item.iItem = edited;
    end.item.lParam = m_rows[static_cast<size_t>(edited)].data;
    std::string typed = text ? *text : std::string();
    // A cancelled edit (null text) sends a null pszText.
    end.item.pszText = text ? typed.data() : nullptr;
    end.item.cchTextMax = static_cast<int>(typed.size()) + 1;
    // A non-zero answer keeps the new text; zero (or a cancelled edit) keeps the old label.
    const bool accepted = SendNotify(end.hdr, LVN_ENDLABELEDIT) != 0;
    if (text && accepted && edited < static_cast<int>(m_rows.size())) {
      m_rows[static_cast<size_t>(edited)].texts().Set(0, typed.c_str());
      RequestRepaint();
    }
  });
  // True only when BeginLabelEditor left an editor open.
  return IsEditingLabel();
}

// lParam carries the row's data when the row exists; for -1 or a row out of range this code leaves
// it unset.
void CListCtrl::NotifyItem(UINT code, int row, CPoint point) {
  NMLISTVIEW notice;
  notice.iItem = row;
  notice.ptAction = point;
  if (row >= 0 && row < static_cast<int>(m_rows.size())) notice.lParam = m_rows[static_cast<size_t>(row)].data;
  SendNotify(notice.hdr, code);
}

}  // namespace framework
