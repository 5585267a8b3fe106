// The list view on the screen: geometry, hit tests, painting, mouse and keys.
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "framework/dc.h"
#include "framework/image_list.h"
#include "framework/list_ctrl.h"
#include "framework/sys_colors.h"

namespace framework {

namespace {

constexpr int kIconGap = 2;       // left of the icon and between icon and label
constexpr int kTextPadding = 6;   // inside a sub-item's cell
constexpr int kDividerSlop = 4;   // how near a header divider a press resizes the column

}  // namespace

// ---- Geometry ---------------------------------------------------------------------------------

int CListCtrl::RowHeight() const {
  // The icon counts only when a small image list exists and is created; otherwise it adds 0 and
  // the font alone sets the height.
  const int icon = m_smallImages && m_smallImages->IsCreated() ? m_smallImages->GetIconSize().cy + 1 : 0;
  // A row fits one text line plus 3 pixels and a small icon plus 1. For example, a 13-pixel cell
  // with 16-pixel icons gives max(16, 17) = 17.
  return std::max(Font().CellHeight() + 3, icon);
}

// With LVS_NOCOLUMNHEADER the header takes no space, so row tops, hit tests and page sizes all
// start at y = 0. Otherwise the header is one text line plus 7 pixels.
int CListCtrl::HeaderHeight() const { return (GetStyle() & LVS_NOCOLUMNHEADER) ? 0 : Font().CellHeight() + 7; }

int CListCtrl::TotalColumnWidth() const {
  int total = 0;
  for (const Column& c : m_columns) total += c.width;
  return total;
}

// Walks the columns in display order (m_order) from the scrolled-off left edge, so the result is
// in client coordinates and may be negative. Example: widths 80 and 120 shown as [1, 0] and
// scrolled by 30 put column 1 at -30 and column 0 at 90.
int CListCtrl::ColumnLeft(int column) const {
  int x = -HorizontalPosition();
  for (int index : m_order) {
    if (index == column) return x;
    x += m_columns[static_cast<size_t>(index)].width;
  }
  return x;
}

// Rows above the scroll position get negative tops. With a 20-pixel header, 17-pixel rows and
// position 5, row 3 starts at 20 + (3 - 5) * 17 = -14.
int CListCtrl::RowTop(int row) const { return HeaderHeight() + (row - VerticalPosition()) * RowHeight(); }

// Returns a column index, not a display position, or -1 right of the last column.
int CListCtrl::ColumnAt(int x, bool* onDivider) const {
  int left = -HorizontalPosition();
  if (onDivider) *onDivider = false;
  for (int index : m_order) {
    const int right = left + m_columns[static_cast<size_t>(index)].width;
    // The divider test runs before the inside test, so the last kDividerSlop pixels of a column
    // and the first ones of the next both report the left column as being resized.
    if (onDivider && std::abs(x - right) <= kDividerSlop) {
      *onDivider = true;
      return index;
    }
    if (x >= left && x < right) return index;
    left = right;
  }
  return -1;
}

void CListCtrl::RequestRepaint() {
  // Many requests collapse into one invalidation: the flag stays set until Paint clears it.
  if (m_repaintPending) return;
  m_repaintPending = true;
  Invalidate(false);
}

void CListCtrl::UpdateScrollRanges() {
  m_rangesDirty = false;
  CRect client;
  GetClientRect(client);
  // Twice: a scroll bar that appears narrows the other's page.
  for (int pass = 0; pass < 2; ++pass) {
    const CRect view = ViewRect();
    // Counts the whole rows that fit below the header, at least 1. Example: a 200-pixel view,
    // 20-pixel header and 17-pixel rows give (200 - 20) / 17 = 10.
    const int perPage = std::max(1, (view.Height() - HeaderHeight()) / RowHeight());
    SetScrollRanges(static_cast<int>(m_rows.size()), perPage, TotalColumnWidth(), view.Width());
  }
}

void CListCtrl::OnScrolled() {
  // Closes any open label editor before the rows move under it.
  EndLabelEditor(false);
  RequestRepaint();
}

bool CListCtrl::DoItemRect(int row, int code, CRect& rect) const {
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return false;
  const int top = RowTop(row), bottom = top + RowHeight();
  // The icon and label sit in the column that shows sub-item 0, or in column 0 when no column
  // does; with no columns both start at x = 0.
  const int itemColumn = ColumnOfSubItem(0) >= 0 ? ColumnOfSubItem(0) : 0;
  const int left = m_columns.empty() ? 0 : ColumnLeft(itemColumn);
  const int right = m_columns.empty() ? 0 : left + m_columns[static_cast<size_t>(itemColumn)].width;
  const int iconWidth = m_smallImages && m_smallImages->IsCreated() ? m_smallImages->GetIconSize().cx : 0;
  const CRect icon{left + kIconGap, top, left + kIconGap + iconWidth, bottom};
  // The label starts a gap after the icon, or at the icon's edge without images. Its right end
  // never lies left of the icon, even in a narrow column. Example: a column at 10, 100 wide, with
  // 16-pixel icons gives icon 12..28 and label 30..110.
  const CRect label{icon.right + (iconWidth ? kIconGap : 0), top, std::max(right, icon.right), bottom};
  switch (code) {
    // Bounds span every column, shifted by the horizontal scroll, whatever the item column's
    // width.
    case LVIR_BOUNDS: rect = CRect{-HorizontalPosition(), top, TotalColumnWidth() - HorizontalPosition(), bottom}; return true;
    case LVIR_ICON: rect = icon; return true;
    case LVIR_LABEL: rect = label; return true;
    case LVIR_SELECTBOUNDS:
      // Full-row select covers all columns; otherwise the selection covers only the icon and
      // label.
      rect = (m_extendedStyle & LVS_EX_FULLROWSELECT) ? CRect{-HorizontalPosition(), top, TotalColumnWidth() - HorizontalPosition(), bottom}
                                                     : CRect{icon.left, top, label.right, bottom};
      return true;
    default: return false;
  }
}

bool CListCtrl::DoSubItemRect(int row, int subItem, int code, CRect& rect) const {
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return false;
  // Sub-item 0 is the item itself and uses DoItemRect for any code. Other sub-items always get
  // their column's whole cell, whatever the code, and false when no column shows them.
  if (subItem == 0) return DoItemRect(row, code == LVIR_BOUNDS ? LVIR_BOUNDS : code, rect);
  const int column = ColumnOfSubItem(subItem);
  if (column < 0) return false;
  const int left = ColumnLeft(column), top = RowTop(row);
  rect = CRect{left, top, left + m_columns[static_cast<size_t>(column)].width, top + RowHeight()};
  return true;
}

int CListCtrl::DoHitTest(LVHITTESTINFO& info, bool subItems) const {
  // Every miss leaves iItem at -1 and iSubItem at 0.
  info.iItem = -1;
  info.iSubItem = 0;
  const CRect view = ViewRect();
  // The header band is LVHT_ABOVE. Without a header, only points above the client area are.
  if (info.pt.y < HeaderHeight()) {
    info.flags = LVHT_ABOVE;
    return -1;
  }
  if (info.pt.y >= view.bottom || info.pt.x >= view.right || info.pt.x < 0) {
    info.flags = LVHT_NOWHERE;
    return -1;
  }
  // Example: a 20-pixel header, 17-pixel rows, scroll position 5 and y = 60 give row 5 + 40 / 17 =
  // 7.
  const int row = VerticalPosition() + (info.pt.y - HeaderHeight()) / RowHeight();
  if (row >= static_cast<int>(m_rows.size())) {
    info.flags = LVHT_NOWHERE;
    return -1;
  }
  const int column = ColumnAt(info.pt.x);
  if (column < 0) {
    info.flags = LVHT_NOWHERE;
    return -1;
  }
  CRect icon;
  DoItemRect(row, LVIR_ICON, icon);
  const bool itemColumn = m_columns[static_cast<size_t>(column)].subItem == 0;
  // Outside the item column a point hits the row only with full-row select or when sub-items are
  // asked for.
  if (!itemColumn && !(m_extendedStyle & LVS_EX_FULLROWSELECT) && !subItems) {
    info.flags = LVHT_NOWHERE;
    return -1;
  }
  // Only the item column has an icon; any other hit in the row counts as the label.
  info.flags = itemColumn && icon.PtInRect(info.pt) ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
  info.iItem = row;
  // Without subItems, iSubItem stays 0 even over another column.
  if (subItems) info.iSubItem = m_columns[static_cast<size_t>(column)].subItem;
  return row;
}

// Scrolls as little as needed: up so the row becomes the top, or down so it becomes the last whole
// row. With partialOk, the row just below the last whole one is left where it is. Example: top 10
// with 8 rows per page sends row 20 to position 13.
bool CListCtrl::DoEnsureVisible(int row, bool partialOk) {
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return false;
  // Brings the ranges up to date first, so the page is measured against the current scroll bars.
  if (m_rangesDirty) UpdateScrollRanges();
  const int perPage = std::max(1, (ViewRect().Height() - HeaderHeight()) / RowHeight());
  const int top = VerticalPosition();
  if (row < top) SetVerticalPosition(row);
  else if (row >= top + perPage && !(partialOk && row == top + perPage)) SetVerticalPosition(row - perPage + 1);
  return true;
}

// ---- Painting ---------------------------------------------------------------------------------

void CListCtrl::Paint() {
  // Cleared first, so a RequestRepaint made while painting, for example by a custom-draw handler,
  // invalidates again.
  m_repaintPending = false;
  if (m_rangesDirty) UpdateScrollRanges();
  CPaintDC dc(this);
  CFont* previousFont = dc.SelectObject(const_cast<CFont*>(&Font()));
  const CRect view = ViewRect();
  dc.FillSolidRect(view, GetSysColor(COLOR_WINDOW));
  NMLVCUSTOMDRAW prepaint;
  prepaint.nmcd.dwDrawStage = CDDS_PREPAINT;
  prepaint.nmcd.hdc = &dc;
  prepaint.nmcd.rc = view;
  // The parent's answer decides the rest. CDRF_SKIPDEFAULT leaves only the background,
  // CDRF_NOTIFYITEMDRAW asks for a notification per row, and CDRF_NOTIFYPOSTPAINT asks for one
  // after drawing.
  const LRESULT wanted = SendNotify(prepaint.nmcd.hdr, NM_CUSTOMDRAW);
  if (!(wanted & CDRF_SKIPDEFAULT)) {
    const int first = VerticalPosition();
    // One more than the whole rows, so a partly shown bottom row is drawn too; the row count caps
    // it below.
    const int perPage = (view.Height() - HeaderHeight()) / RowHeight() + 1;
    const int last = std::min(static_cast<int>(m_rows.size()), first + perPage);
    // Clipped below the header so rows cannot paint over it. The header is drawn after the clip is
    // lifted.
    dc.IntersectClipRect(CRect{view.left, HeaderHeight(), view.right, view.bottom});
    for (int row = first; row < last; ++row) PaintRow(dc, row, view, (wanted & CDRF_NOTIFYITEMDRAW) != 0);
    dc.SelectClipRgn(nullptr);
    PaintHeader(dc, view);
  }
  if (wanted & CDRF_NOTIFYPOSTPAINT) {
    // A copy of the pre-paint record, so the post-paint notification carries the same dc and
    // rectangle.
    NMLVCUSTOMDRAW post = prepaint;
    post.nmcd.dwDrawStage = CDDS_POSTPAINT;
    SendNotify(post.nmcd.hdr, NM_CUSTOMDRAW);
  }
  dc.SelectObject(previousFont);
}

void CListCtrl::PaintHeader(CDC& dc, const CRect& view) {
  const int height = HeaderHeight();
  // A header-less view draws nothing here.
  if (height == 0) return;
  dc.FillSolidRect(CRect{view.left, 0, view.right, height}, GetSysColor(COLOR_BTNFACE));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
  int left = -HorizontalPosition();
  for (int index : m_order) {
    const Column& c = m_columns[static_cast<size_t>(index)];
    const CRect cell{left, 0, left + c.width, height};
    // A column shows sunken only while its press has not become a header drag; a divider press
    // never sinks a column.
    const bool pressed = m_press == Press::Header && m_pressColumn == index && !m_pressMoved;
    if (pressed) dc.FillSolidRect(cell, GetSysColor(COLOR_BTNSHADOW));
    // The raised edge of a header button.
    dc.FillSolidRect(CRect{cell.left, cell.top, cell.right, cell.top + 1}, GetSysColor(COLOR_BTNHIGHLIGHT));
    dc.FillSolidRect(CRect{cell.left, cell.top, cell.left + 1, cell.bottom}, GetSysColor(COLOR_BTNHIGHLIGHT));
    dc.FillSolidRect(CRect{cell.left, cell.bottom - 1, cell.right, cell.bottom}, GetSysColor(COLOR_BTNSHADOW));
    dc.FillSolidRect(CRect{cell.right - 1, cell.top, cell.right, cell.bottom}, GetSysColor(COLOR_BTNSHADOW));
    CRect text{cell.left + kTextPadding, cell.top, cell.right - kTextPadding, cell.bottom};
    const unsigned align = c.format == LVCFMT_RIGHT ? DT_RIGHT : c.format == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
    dc.DrawText(c.text, text, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    left = cell.right;
  }
}

void CListCtrl::PaintRow(CDC& dc, int row, const CRect& view, bool customDraw) {
  const Row& r = m_rows[static_cast<size_t>(row)];
  const bool focused = HasFocus();
  // A drop-highlighted row is drawn as selected even when it is not in the selection.
  const bool selected = (r.state & (LVIS_SELECTED | LVIS_DROPHILITED)) != 0;
  // A selection shows in the highlight colours while the list has the focus (or the row is a
  // drop target), in the face colour without it when the list shows its selection always.
  bool highlight = false;
  COLORREF text = GetSysColor(COLOR_WINDOWTEXT), back = GetSysColor(COLOR_WINDOW);
  if (selected && (focused || (r.state & LVIS_DROPHILITED))) {
    highlight = true;
    text = GetSysColor(COLOR_HIGHLIGHTTEXT), back = GetSysColor(COLOR_HIGHLIGHT);
  } else if (selected && (GetStyle() & LVS_SHOWSELALWAYS)) {
    highlight = true;
    back = GetSysColor(COLOR_BTNFACE);
  }
  const int top = RowTop(row);
  NMLVCUSTOMDRAW item;
  // The item notification carries the default colours. The parent may change clrText and
  // clrTextBk, and the cells then use them.
  if (customDraw) {
    item.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    item.nmcd.hdc = &dc;
    item.nmcd.dwItemSpec = static_cast<uintptr_t>(row);
    item.nmcd.rc = CRect{view.left, top, view.right, top + RowHeight()};
    item.nmcd.uItemState = (selected ? CDIS_SELECTED : 0) | ((r.state & LVIS_FOCUSED) && focused ? CDIS_FOCUS : 0);
    item.nmcd.lItemlParam = r.data;
    item.clrText = text;
    item.clrTextBk = back;
    const LRESULT answer = SendNotify(item.nmcd.hdr, NM_CUSTOMDRAW);
    if (answer & CDRF_SKIPDEFAULT) return;
    // The handler may have changed the list, so the row index is checked again before drawing.
    if (row >= static_cast<int>(m_rows.size())) return;
    text = item.clrText;
    back = item.clrTextBk;
    // A background the parent changed is painted even on an unselected row.
    highlight = highlight || back != GetSysColor(COLOR_WINDOW);
    DrawRowCells(dc, row, top, text, back, highlight, (m_extendedStyle & LVS_EX_FULLROWSELECT) != 0);
    if (answer & CDRF_NOTIFYPOSTPAINT) {
      item.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
      SendNotify(item.nmcd.hdr, NM_CUSTOMDRAW);
    }
  } else {
    DrawRowCells(dc, row, top, text, back, highlight, (m_extendedStyle & LVS_EX_FULLROWSELECT) != 0);
  }
  // The focus frame surrounds the whole row with full-row select and the label otherwise. Its
  // colour contrasts with the highlight.
  if (focused && (r.state & LVIS_FOCUSED) && row < static_cast<int>(m_rows.size())) {
    CRect frame;
    DoItemRect(row, LVIR_SELECTBOUNDS, frame);
    // The label rect replaces the selection bounds when rows are not fully selected.
    if (!(m_extendedStyle & LVS_EX_FULLROWSELECT)) DoItemRect(row, LVIR_LABEL, frame);
    DrawFocusFrame(dc, frame, highlight ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT));
  }
}

void CListCtrl::DrawRowCells(CDC& dc, int row, int top, COLORREF text, COLORREF back, bool highlight, bool fullRow) {
  const Row& r = m_rows[static_cast<size_t>(row)];
  const int height = RowHeight();
  dc.SetBkMode(TRANSPARENT);
  // Cells are laid out in display order. Unlit cells get no fill and keep the window colour that
  // Paint filled.
  int left = -HorizontalPosition();
  for (int index : m_order) {
    const Column& c = m_columns[static_cast<size_t>(index)];
    const CRect cell{left, top, left + c.width, top + height};
    left = cell.right;
    const bool itemCell = c.subItem == 0;
    // Without full-row select, only the item cell shows the selection.
    const bool lit = highlight && (fullRow || itemCell);
    CRect textRect{cell.left + kTextPadding, cell.top, cell.right - kTextPadding, cell.bottom};
    if (itemCell) {
      CRect icon, label;
      DoItemRect(row, LVIR_ICON, icon);
      DoItemRect(row, LVIR_LABEL, label);
      if (m_smallImages && m_smallImages->IsCreated() && r.image >= 0)
        m_smallImages->Draw(&dc, r.image, CPoint{icon.left, top + (height - m_smallImages->GetIconSize().cy) / 2}, ILD_TRANSPARENT);
      // The icon is drawn before the fill, and the fill starts at the label, so the highlight
      // never covers the icon.
      if (lit) dc.FillSolidRect(fullRow ? CRect{label.left, top, cell.right, cell.bottom} : label, back);
      // Inside the label, text is inset by kIconGap instead of kTextPadding.
      textRect = CRect{label.left + kIconGap, top, label.right - kIconGap, top + height};
    } else if (lit) {
      dc.FillSolidRect(cell, back);
    }
    const auto sub = static_cast<size_t>(c.subItem);
    const std::string& cellText = r.texts().Get(sub);
    // An empty cell draws no text; its background is already done.
    if (cellText.empty()) continue;
    // Unlit cells use the window text colour, so a parent's text colour shows only on highlighted
    // cells.
    dc.SetTextColor(lit ? text : GetSysColor(COLOR_WINDOWTEXT));
    const unsigned align = c.format == LVCFMT_RIGHT ? DT_RIGHT : c.format == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
    dc.DrawText(cellText, textRect, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
}

CImageList* CListCtrl::DoCreateDragImage(int row, CPoint* upperLeft) {
  // Returns null for a row out of range. The drag image has the row's icon and item text, with the
  // text placed at the label's distance from the icon.
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return nullptr;
  CRect icon, label;
  DoItemRect(row, LVIR_ICON, icon);
  DoItemRect(row, LVIR_LABEL, label);
  const Row& r = m_rows[static_cast<size_t>(row)];
  CImageList* list = MakeItemDragImage(m_smallImages, r.image, r.texts().Get(0), label.left - icon.left + kIconGap, RowHeight());
  // upperLeft receives the icon's top-left corner in client coordinates.
  if (upperLeft) *upperLeft = CPoint{icon.left, icon.top};
  return list;
}

// ---- Mouse and keys ---------------------------------------------------------------------------

void CListCtrl::SelectOnly(int row) {
  // Clears each other selected row one by one, then selects and focuses row. A row of -1 only
  // clears the selection.
  for (int other = 0; other < static_cast<int>(m_rows.size()); ++other)
    if (other != row && (m_rows[static_cast<size_t>(other)].state & LVIS_SELECTED)) DoSetState(other, 0, LVIS_SELECTED);
  if (row >= 0) DoSetState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CListCtrl::SelectRange(int from, int to, bool keepOthers) {
  // Selects from..to inclusive in either order; for example, 7 and 3 select rows 3 to 7. Without
  // keepOthers, selected rows outside the range are cleared.
  if (from > to) std::swap(from, to);
  for (int row = 0; row < static_cast<int>(m_rows.size()); ++row) {
    const bool inside = row >= from && row <= to;
    if (inside) DoSetState(row, LVIS_SELECTED, LVIS_SELECTED);
    else if (!keepOthers && (m_rows[static_cast<size_t>(row)].state & LVIS_SELECTED)) DoSetState(row, 0, LVIS_SELECTED);
  }
}

void CListCtrl::MoveFocus(int row, bool extend, bool keepSelection) {
  // Rows out of range are ignored.
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return;
  const bool single = (GetStyle() & LVS_SINGLESEL) != 0;
  // Shift selects from the selection mark to the row, and the mark stays the anchor. Ctrl
  // (keepSelection) moves only the focus. Otherwise the row alone is selected and becomes the
  // mark. A single-selection list always selects the row alone.
  if (extend && !single && m_selectionMark >= 0) {
    SelectRange(m_selectionMark, row, false);
  } else if (!keepSelection || single) {
    SelectOnly(row);
    m_selectionMark = row;
  }
  DoSetState(row, LVIS_FOCUSED, LVIS_FOCUSED);
  DoEnsureVisible(row, false);
}

void CListCtrl::OnButtonDown(CPoint point, WPARAM keys, bool right) {
  EndLabelEditor(false);
  SetFocus();
  // Each press starts a new gesture: the drag flag and both deferred actions are reset.
  m_pressPoint = point;
  m_pressMoved = false;
  m_deferredSelect = false;
  m_deferredDeselect = false;
  if (point.y < HeaderHeight()) {
    // A right press on the header is the header's own: the rows and their selection stay.
    if (right) {
      m_press = Press::None;
      return;
    }
    bool divider = false;
    const int column = ColumnAt(point.x, &divider);
    // A press in the header right of the last column is ignored.
    if (column < 0) return;
    m_press = divider ? Press::Divider : Press::Header;
    m_pressColumn = column;
    // The width at the press is the base for resizing; OnMouseMove adds the pointer's travel to
    // it.
    m_pressWidth = m_columns[static_cast<size_t>(column)].width;
    // Capture keeps moves and the release coming here when the pointer leaves the window during a
    // resize or header drag.
    SetCapture();
    RequestRepaint();
    return;
  }
  LVHITTESTINFO hit;
  hit.pt = point;
  // Without subItems, a press outside the item column misses the row unless full-row select is on.
  const int row = DoHitTest(hit, false);
  m_pressRow = row;
  m_press = right ? Press::RowRight : Press::Row;
  if (row < 0) {
    // A press on empty space clears the selection (not with Ctrl or Shift held).
    if (!(keys & (MK_CONTROL | MK_SHIFT))) SelectOnly(-1);
    return;
  }
  const bool single = (GetStyle() & LVS_SINGLESEL) != 0;
  const bool wasSelected = (m_rows[static_cast<size_t>(row)].state & LVIS_SELECTED) != 0;
  if (right) {
    // A right press on an unselected row selects it alone. On a selected row it only moves the
    // focus, so the whole selection stays.
    if (!wasSelected) SelectOnly(row), m_selectionMark = row;
    else DoSetState(row, LVIS_FOCUSED, LVIS_FOCUSED);
    return;
  }
  if ((keys & MK_CONTROL) && !single) {
    // A selected row leaves the selection at the release: a drag from it takes it along.
    m_deferredDeselect = wasSelected;
    DoSetState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_selectionMark = row;
  } else if ((keys & MK_SHIFT) && !single && m_selectionMark >= 0) {
    // Shift extends from the mark without moving it, so repeated Shift-presses all grow from the
    // same anchor.
    SelectRange(m_selectionMark, row, false);
    DoSetState(row, LVIS_FOCUSED, LVIS_FOCUSED);
  } else if (wasSelected && !single) {
    // Several selected rows may be dragged together: the others go at the release.
    m_deferredSelect = true;
    DoSetState(row, LVIS_FOCUSED, LVIS_FOCUSED);
    m_selectionMark = row;
  } else {
    SelectOnly(row);
    m_selectionMark = row;
  }
}

void CListCtrl::OnMouseMove(CPoint point, WPARAM keys) {
  // moved turns true once the pointer is more than kDragThreshold away from the press point on
  // either axis.
  const bool moved = std::abs(point.x - m_pressPoint.x) > kDragThreshold || std::abs(point.y - m_pressPoint.y) > kDragThreshold;
  switch (m_press) {
    case Press::Divider:
      // The width follows the pointer's travel, never below 0. Pressed at x = 200 on a 100-wide
      // column, moving to 150 gives 50 and moving to 90 gives 0.
      m_columns[static_cast<size_t>(m_pressColumn)].width = std::max(0, m_pressWidth + point.x - m_pressPoint.x);
      // The total width changed, so the scroll ranges are recomputed at the next paint or
      // ensure-visible.
      m_rangesDirty = true;
      RequestRepaint();
      return;
    case Press::Header:
      // A header drag starts only with LVS_EX_HEADERDRAGDROP. Without it the press stays a click,
      // which the release may turn into a column click.
      if (moved && !m_pressMoved && (m_extendedStyle & LVS_EX_HEADERDRAGDROP)) {
        m_pressMoved = true;
        RequestRepaint();
      }
      return;
    case Press::Row:
    case Press::RowRight:
      // A begin-drag fires at most once per press, and only from a press on a row.
      if (!moved || m_pressMoved || m_pressRow < 0) return;
      // The button that pressed must still be down.
      if (!(keys & (m_press == Press::Row ? MK_LBUTTON : MK_RBUTTON))) return;
      m_pressMoved = true;
      // A drag takes the selection as it stands, so the deferred select and deselect are dropped.
      m_deferredSelect = false;
      m_deferredDeselect = false;
      {
        const UINT code = m_press == Press::Row ? LVN_BEGINDRAG : LVN_BEGINRDRAG;
        const int row = m_pressRow;
        // m_press is cleared before the notification. The release then sends no click, and a move
        // during the parent's handler cannot start a second drag.
        m_press = Press::None;
        NotifyItem(code, row, m_pressPoint);
      }
      return;
    case Press::None: return;
  }
}

void CListCtrl::FinishHeaderDrag(CPoint point) {
  // The dragged header goes where the release point lies.
  const auto from = std::find(m_order.begin(), m_order.end(), m_pressColumn);
  if (from == m_order.end()) return;
  // The column is removed first, so positions are measured over the remaining columns.
  m_order.erase(from);
  int left = -HorizontalPosition();
  size_t position = m_order.size();
  for (size_t k = 0; k < m_order.size(); ++k) {
    const int width = m_columns[static_cast<size_t>(m_order[k])].width;
    // It goes before the first remaining column whose middle lies right of the release point, or
    // at the end. Example: remaining widths 100 and 60 from x = 0 and a release at 120 give
    // position 1, since 120 < 130.
    if (point.x < left + width / 2) {
      position = k;
      break;
    }
    left += width;
  }
  m_order.insert(m_order.begin() + static_cast<std::ptrdiff_t>(position), m_pressColumn);
  RequestRepaint();
}

void CListCtrl::OnButtonUp(CPoint point, bool right) {
  // The press is read and cleared in one step, so later moves and releases see no gesture.
  const Press press = std::exchange(m_press, Press::None);
  if (press == Press::Header || press == Press::Divider) {
    if (GetCapture() == this) ReleaseCapture();
    RequestRepaint();
    // A moved header press reorders the columns. A column click needs the release over the same
    // header and LVS_NOSORTHEADER off; a divider press sends none.
    if (press == Press::Header && m_pressMoved) {
      FinishHeaderDrag(point);
    } else if (press == Press::Header && ColumnAt(point.x) == m_pressColumn && point.y < HeaderHeight() &&
               !(GetStyle() & LVS_NOSORTHEADER)) {
      NMLISTVIEW click;
      click.iItem = -1;
      // iSubItem carries the clicked column's index.
      click.iSubItem = m_pressColumn;
      SendNotify(click.hdr, LVN_COLUMNCLICK);
    }
    return;
  }
  // A press consumed by a drag, or a right press on the header, ends here without a click.
  if (press == Press::None) return;
  // Deferred actions apply only to a left press on a row that still exists.
  const bool pressedRow = !right && m_pressRow >= 0 && m_pressRow < static_cast<int>(m_rows.size());
  // A plain press on one of several selected rows now selects it alone.
  if (m_deferredSelect && pressedRow) SelectOnly(m_pressRow);
  // A Ctrl press on a row that was already selected takes it out of the selection here and keeps
  // the focus on it.
  if (m_deferredDeselect && pressedRow) DoSetState(m_pressRow, LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_deferredSelect = false;
  m_deferredDeselect = false;
  LVHITTESTINFO hit;
  hit.pt = point;
  NMLISTVIEW click;
  // The click names the row and sub-item under the release, which may differ from the pressed row.
  click.iItem = DoHitTest(hit, true);
  click.iSubItem = hit.iSubItem;
  click.ptAction = point;
  SendNotify(click.hdr, right ? NM_RCLICK : NM_CLICK);
}

void CListCtrl::OnDoubleClick(CPoint point) {
  LVHITTESTINFO hit;
  hit.pt = point;
  // A double click on the header sends nothing.
  if (point.y < HeaderHeight()) return;
  NMLISTVIEW click;
  click.iItem = DoHitTest(hit, true);
  click.iSubItem = hit.iSubItem;
  click.ptAction = point;
  SendNotify(click.hdr, NM_DBLCLK);
}

void CListCtrl::OnKeyDown(UINT key) {
  NMLVKEYDOWN down;
  down.wVKey = static_cast<uint16_t>(key);
  // The parent hears every key first, even on an empty list.
  SendNotify(down.hdr, LVN_KEYDOWN);
  const int count = static_cast<int>(m_rows.size());
  if (count == 0) return;
  int focus = NextItem(-1, LVNI_FOCUSED);
  const int perPage = std::max(1, (ViewRect().Height() - HeaderHeight()) / RowHeight());
  int target = -1;
  switch (key) {
    // With no focused row, up and down both go to the first row.
    case VK_UP: target = focus < 0 ? 0 : std::max(focus - 1, 0); break;
    case VK_DOWN: target = focus < 0 ? 0 : std::min(focus + 1, count - 1); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = count - 1; break;
    case VK_PRIOR:
    case VK_NEXT: target = PagedRow(focus, perPage, count, key == VK_NEXT); break;
    case VK_SPACE:
      if (focus >= 0) {
        const bool selected = m_rows[static_cast<size_t>(focus)].state & LVIS_SELECTED;
        // Space selects the focused row, and Ctrl+Space clears an already selected one. It moves
        // nothing and keeps the type-ahead.
        DoSetState(focus, ControlDown() && selected ? 0 : LVIS_SELECTED, LVIS_SELECTED);
      }
      return;
    case VK_RETURN: {
      NMHDR header;
      SendNotify(header, NM_RETURN);
      return;
    }
    default: return;
  }
  // A move by other keys ends the typed search: letters typed next start a new one.
  m_typeAhead.Reset();
  // Shift extends from the selection mark; Ctrl moves only the focus.
  MoveFocus(target, ShiftDown(), ControlDown());
}

int CListCtrl::TypeAheadSubItem() const {
  // Without columns (not a report view) the rows' labels.
  if (m_order.empty()) return 0;
  // Takes the first column in display order that has width and text in any row. Example: shown [2,
  // 0] with column 2 zero-wide picks column 0's sub-item. Returns -1 when none qualifies, which
  // makes OnChar ignore the character.
  for (const int column : m_order) {
    const Column& shown = m_columns[static_cast<size_t>(column)];
    if (shown.width <= 0) continue;
    const size_t subItem = static_cast<size_t>(shown.subItem);
    if (std::any_of(m_rows.begin(), m_rows.end(), [subItem](const Row& row) { return !row.texts().Get(subItem).empty(); }))
      return shown.subItem;
  }
  return -1;
}

void CListCtrl::OnChar(char16_t unit) {
  const int count = static_cast<int>(m_rows.size());
  if (count == 0) return;
  const std::optional<TypeAhead::Search> search = m_typeAhead.Type(unit, TypeAhead::Clock::now(), TypeAheadPause());
  // Without a search or a column to search, the character is ignored.
  const int subItem = search ? TypeAheadSubItem() : -1;
  if (subItem < 0) return;
  const int focus = NextItem(-1, LVNI_FOCUSED);
  // fromNext starts after the focused row. Otherwise the search starts at the focused row itself,
  // so a growing prefix can keep matching it. With no focus, both start at row 0.
  const int start = search->fromNext ? focus + 1 : std::max(focus, 0);
  const int found = FindItemByPrefix(count, start, search->prefix, [this, subItem](int row) -> const std::string& {
    return m_rows[static_cast<size_t>(row)].texts().Get(static_cast<size_t>(subItem));
  });
  // As an arrow key's move: the row alone selected, whatever modifier typed the text.
  if (found >= 0) MoveFocus(found, false, false);
}

}  // namespace framework
