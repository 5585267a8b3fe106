#pragma once
// CTrackListCtrl: the report list of tracks on the Track Pool and Track Lists pages. Rows carry
// their pool record (organizer::PoolRecord*, owned by the page) as item data. The list sorts by
// a chosen column with the column's sort type, keeps the page's current row across sorts,
// tells its page of row changes and double presses, takes track files dropped from the shell
// and draws a row into a drag image.
//
// User-interface thread only, like the control.
#include <memory>
#include <vector>

#include "framework/gdi_objects.h"
#include "framework/image_list.h"
#include "framework/list_ctrl.h"
#include "framework/notify_map.h"

namespace organizer {

struct PoolRecord;

// How a column sorts.
enum TrackColumnSort : int {
  kSortText = 0,          // by its texts, ignoring case, width and accents
  kSortDownloadDate = 1,  // by the records' download dates (their extra text, hexadecimal)
  kSortIcon = 2,          // by the rows' images
  kSortNone = 3,
};

class CTrackListCtrl : public framework::CListCtrl {
 public:
  CTrackListCtrl();
  ~CTrackListCtrl() override;
  const framework::MessageMap* GetMessageMap() const override { return StaticMap(); }
  static const framework::MessageMap* StaticMap();

  // Appends a column (LVCOLUMN) that sorts by sortType.
  void AddColumn(const framework::LVCOLUMN& column, int sortType);
  // The column of the sort and of column -1.
  void SetSortColumn(int column);
  // column -1: the last sort column; a negative column after that does nothing.
  void SortByColumn(int column, int ascending);
  // Makes row current; a row of 0 or more is also selected, focused and scrolled into view.
  void SelectItem(int row);
  // No row is current; row (every row for -1) loses selection and focus.
  void DeselectItem(int row);
  void SetKeyboardSelect() { m_bKeyboardSelect = 1; }
  // The row's icon and title as a one-image list, owned by the caller; null for no row.
  framework::CImageList* CreateDragImage(int row);

  // The row's record; null for none.
  PoolRecord* RecordAt(int row) const;
  // A row that shows record (compared, never read): the row given as likely when it does, since a
  // walk over thousands of rows knows where its track was; else the first; -1 when none does.
  int RowShowing(const PoolRecord* record, int likely = -1) const;
  int SortTypeOf(int column) const;

  int m_nSortColumn = 0;
  int m_bAscending = 1;
  int m_nCurrentRow = -1;
  int m_nLastSortColumn = 0;
  int m_bKeyboardSelect = 0;

 protected:
  void OnColumnHeader(framework::NMHDR* header, framework::LRESULT* result);
  void OnItemChanged(framework::NMHDR* header, framework::LRESULT* result);
  // The current row deleted: no row is current, and the page is told (row -1).
  void OnItemDeleted(framework::NMHDR* header, framework::LRESULT* result);
  void OnDblClk(framework::NMHDR* header, framework::LRESULT* result);
  framework::LRESULT OnDropFiles(framework::WPARAM drop, framework::LPARAM);
  // The row drawn into rect of dc (rect's top-left is the row's), with the row font.
  void DrawRowImage(framework::CDC& dc, int row, const framework::CRect& rect);

 private:
  // Sorts and keeps the current row's record current and in view.
  void SortKeepingCurrent();
  framework::ListSortKey SortKeyOf(int row, int column) const;

  framework::CFont m_rowFont;
  std::vector<int> m_columnTypes;
};

}  // namespace organizer
