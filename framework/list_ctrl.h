#pragma once
// The report list view ("SysListView32"): rows of an item text, an image, item data and
// sub-item texts under column headers. A header click is LVN_COLUMNCLICK; with
// LVS_EX_HEADERDRAGDROP headers are dragged into another order (column order arrays); rows are
// selected singly or several at once (unless LVS_SINGLESEL), found by item data or text, hit
// tested, scrolled into view, sorted, dragged (LVN_BEGINDRAG) and their labels edited in place
// (LVN_BEGINLABELEDIT and LVN_ENDLABELEDIT decide). The parent hears of changes through
// WM_NOTIFY (LVN_*, NM_CLICK, NM_DBLCLK, NM_RCLICK, NM_CUSTOMDRAW).
//
// Keys move the focused row and select it alone: arrows, Home and End, Page Up and Page Down by
// the rows in sight, and typed text (WM_CHAR) to the next row whose text in the first column
// shown starts with it (type-ahead, type_ahead.h), a first column that holds no text (icons
// alone) passed over. Each move is told as LVN_ITEMCHANGING and LVN_ITEMCHANGED after the key's
// LVN_KEYDOWN.
//
// Every operation is a message (LVM_*) to the control's handle; see common_ctrl.h for threads.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/common_ctrl.h"
#include "framework/type_ahead.h"
#include "platform/collation.h"

namespace framework {

class CImageList;

// A row's place in a keyed sort: by its text key first, then its number.
struct ListSortKey {
  platform::CollationKey text;
  int64_t number = 0;
};

class CListCtrl : public CCommonCtrl {
 public:
  CListCtrl();
  ~CListCtrl() override;

  // ---- Columns
  int InsertColumn(int column, const std::string& heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  int InsertColumn(int column, const LVCOLUMN& description);
  bool DeleteColumn(int column);
  bool GetColumn(int column, LVCOLUMN& description) const;
  bool SetColumn(int column, const LVCOLUMN& description);
  int GetColumnWidth(int column) const;
  bool SetColumnWidth(int column, int width);
  int GetColumnCount() const;
  bool GetColumnOrderArray(int* order, int count) const;
  bool SetColumnOrderArray(int count, const int* order);

  // ---- Rows
  int InsertItem(const LVITEM& item);
  int InsertItem(int row, const std::string& text, int image = 0);
  bool SetItem(const LVITEM& item);
  bool GetItem(LVITEM& item) const;
  bool DeleteItem(int row);
  bool DeleteAllItems();
  int GetItemCount() const;
  std::string GetItemText(int row, int subItem) const;
  bool SetItemText(int row, int subItem, const std::string& text);
  LPARAM GetItemData(int row) const;
  bool SetItemData(int row, LPARAM data);
  UINT GetItemState(int row, UINT mask) const;
  // row -1: every row.
  bool SetItemState(int row, UINT state, UINT mask);
  int GetNextItem(int start, UINT flags) const;
  int GetSelectedCount() const;
  int GetSelectionMark() const;
  int SetSelectionMark(int row);
  // The row with this item data after start (-1: from the first), or -1.
  int FindItem(const LVFINDINFO& find, int start = -1) const;
  int HitTest(LVHITTESTINFO& info) const;
  int HitTest(CPoint point, UINT* flags = nullptr) const;
  int SubItemHitTest(LVHITTESTINFO& info) const;
  bool GetItemRect(int row, CRect* rect, int code) const;
  bool GetSubItemRect(int row, int subItem, int code, CRect* rect) const;
  bool EnsureVisible(int row, bool partialOk);
  int GetTopIndex() const;
  int GetCountPerPage() const;

  // ---- Look
  uint32_t SetExtendedStyle(uint32_t style);
  uint32_t GetExtendedStyle() const;
  // LVSIL_SMALL or LVSIL_NORMAL (one list serves both); not owned. The previous one.
  CImageList* SetImageList(CImageList* list, int which);
  CImageList* GetImageList(int which) const;

  // ---- Sorting, editing, drags
  // Sorts by the caller's comparison of two rows' item data (stable).
  bool SortItems(PFNLVCOMPARE compare, LPARAM sortData);
  // Sorts by keys computed once per row (stable); descending reverses the order.
  bool SortItemsByKey(const std::function<ListSortKey(int row, LPARAM data)>& keyOf, bool descending);
  // Sorts by a column's texts without regard to case, character width and accents.
  bool SortItemsByColumnText(int subItem, bool descending);
  // Starts editing row's label (LVN_BEGINLABELEDIT may refuse); false when it did not start.
  bool EditLabel(int row);
  bool CancelEditLabel();
  // An image list (owned by the caller) holding the row's icon and label; null for no row.
  CImageList* CreateDragImage(int row, CPoint* upperLeft);

 protected:
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnScrolled() override;

 private:
  struct Column {
    std::string text;
    int width = 0;
    int format = LVCFMT_LEFT;
    int subItem = 0;
  };
  // A row's texts by sub-item ([0] is the item text): the first ones inside the row itself, so
  // that a row of the organizer's seven columns needs no allocation beyond its long texts.
  class RowTexts {
   public:
    const std::string& Get(size_t subItem) const;
    void Set(size_t subItem, const char* text);

   private:
    static constexpr size_t kInline = 8;
    std::array<std::string, kInline> m_inline;
    std::vector<std::string> m_more;
  };
  // Rows stay small so that growing and sorting the row table moves little; their texts live
  // in blocks of the control's own (m_textBlocks), taken and given back through a free list.
  struct Row {
    LPARAM data = 0;
    UINT state = 0;
    int image = 0;
    RowTexts* textsSlot = nullptr;
    RowTexts& texts() { return *textsSlot; }
    const RowTexts& texts() const { return *textsSlot; }
  };
  RowTexts* TakeTexts();
  void GiveBackTexts(RowTexts* texts);
  void FreeAllTexts();
  static constexpr size_t kTextBlockRows = 256;
  std::vector<std::unique_ptr<RowTexts[]>> m_textBlocks;
  size_t m_textsUsedInLastBlock = kTextBlockRows;
  std::vector<RowTexts*> m_freeTexts;
  enum class Press { None, Row, RowRight, Header, Divider };

  LRESULT HandleListMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  int DoInsertItem(const LVITEM& item);
  bool DoSetItem(const LVITEM& item);
  bool DoGetItem(LVITEM& item) const;
  bool DoSetState(int row, UINT state, UINT mask);
  bool DoDeleteItem(int row);
  bool DoDeleteAll();
  int DoInsertColumn(int column, const LVCOLUMN& description);
  bool DoDeleteColumn(int column);
  bool DoSetColumnOrder(int count, const int* order);
  int DoFindItem(int start, const LVFINDINFO& find) const;
  int DoHitTest(LVHITTESTINFO& info, bool subItems) const;
  bool DoItemRect(int row, int code, CRect& rect) const;
  bool DoSubItemRect(int row, int subItem, int code, CRect& rect) const;
  bool DoEnsureVisible(int row, bool partialOk);
  bool DoSort(std::vector<size_t>& order);
  bool DoEditLabel(int row);
  CImageList* DoCreateDragImage(int row, CPoint* upperLeft);
  int NextItem(int start, UINT flags) const;
  int ColumnOfSubItem(int subItem) const;

  // Geometry.
  int RowHeight() const;
  int HeaderHeight() const;
  int TotalColumnWidth() const;
  // The left edge of a column (by index) in client coordinates, scrolled.
  int ColumnLeft(int column) const;
  int RowTop(int row) const;
  int ColumnAt(int x, bool* onDivider = nullptr) const;
  void UpdateScrollRanges();
  void RequestRepaint();

  // Input.
  void OnButtonDown(CPoint point, WPARAM keys, bool right);
  void OnButtonUp(CPoint point, bool right);
  void OnMouseMove(CPoint point, WPARAM keys);
  void OnDoubleClick(CPoint point);
  void OnKeyDown(UINT key);
  // Typed text moves the focus and the selection to the next row whose first text starts with it.
  void OnChar(char16_t unit);
  // The sub-item whose texts typed text is matched with: the leftmost shown column that holds
  // a text in some row; -1 when none does.
  int TypeAheadSubItem() const;
  void SelectOnly(int row);
  void SelectRange(int from, int to, bool keepOthers);
  void MoveFocus(int row, bool extend, bool keepSelection);
  void NotifyItem(UINT code, int row, CPoint point = {});
  void FinishHeaderDrag(CPoint point);

  // Painting.
  void Paint();
  void PaintHeader(CDC& dc, const CRect& view);
  void PaintRow(CDC& dc, int row, const CRect& view, bool customDraw);
  void DrawRowCells(CDC& dc, int row, int top, COLORREF text, COLORREF back, bool highlight, bool fullRow);

  std::vector<Column> m_columns;
  std::vector<int> m_order;  // display position -> column index
  std::vector<Row> m_rows;
  uint32_t m_extendedStyle = 0;
  CImageList* m_smallImages = nullptr;
  CImageList* m_normalImages = nullptr;
  int m_selectionMark = -1;
  bool m_repaintPending = false;
  bool m_rangesDirty = true;

  // The press being followed, from button down to button up.
  Press m_press = Press::None;
  CPoint m_pressPoint;
  int m_pressRow = -1;
  int m_pressColumn = -1;
  bool m_pressMoved = false;
  bool m_deferredSelect = false;  // a press on a selected row selects it alone at release
  bool m_deferredDeselect = false;  // a Ctrl press on a selected row deselects it at release
  int m_pressWidth = 0;
  int m_editRow = -1;
  TypeAhead m_typeAhead;
};

}  // namespace framework
