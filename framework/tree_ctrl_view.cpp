// The tree view on the screen: layout, hit tests, painting, mouse and keys, label editing.
#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>
#include <cstdlib>

#include "framework/dc.h"
#include "framework/image_list.h"
#include "framework/sys_colors.h"
#include "framework/tree_ctrl.h"
#include "framework/tree_ctrl_node.h"

namespace framework {


namespace {

// One level of depth, and the width of the button column left of each icon. For example, a depth-2
// item with TVS_LINESATROOT starts (2 + 1) * 19 = 57 pixels in, less the horizontal scroll.
constexpr int kIndent = 19;     // one level, and the width of the button column
constexpr int kIconGap = 3;     // between icon and label
constexpr int kLabelPadding = 2;
constexpr int kButtonSize = 9;


}  // namespace

// ---- Layout -----------------------------------------------------------------------------------

int CTreeCtrl::ItemHeight() const {
  // The row is the taller of the font's cell height plus 3 and the icon height plus 2. For
  // example, a cell of 13 and 16-pixel icons give max(16, 18) = 18.
  const int icon = m_images && m_images->IsCreated() ? m_images->GetIconSize().cy + 2 : 0;
  return std::max(Font().CellHeight() + 3, icon);
}

// Integer division drops a partly shown row, and the floor of 1 keeps paging moving in a view
// shorter than a row. For example, 100 / 18 gives 5.
int CTreeCtrl::RowsPerPage() const { return std::max(1, ViewRect().Height() / ItemHeight()); }

// Counts ancestors, so a root is at depth 0.
int CTreeCtrl::Depth(const Node* node) const {
  int depth = 0;
  for (const Node* up = node->parent; up; up = up->parent) ++depth;
  return depth;
}

// The left edge of the item's icon, with the horizontal scroll taken off. A root without
// TVS_LINESATROOT starts at 0, so its button column falls left of the view.
int CTreeCtrl::IndentOf(const Node* node) const {
  if (!node) return kIndent;
  const int rootShift = (GetStyle() & TVS_LINESATROOT) ? 1 : 0;
  return (Depth(node) + rootShift) * kIndent - HorizontalPosition();
}

// Rebuilt only when Changed has marked the list stale. Roots are pushed last to first, and so are
// children, so the first one pops first and the list comes out in preorder. A collapsed item is
// listed, but its children are not.
const std::vector<CTreeCtrl::Node*>& CTreeCtrl::Visible() const {
  if (!m_visibleDirty) return m_visible;
  m_visible.clear();
  // Depth first, into expanded items only.
  std::vector<Node*> stack;
  for (Node* root = m_lastRoot; root; root = root->previous) stack.push_back(root);
  while (!stack.empty()) {
    Node* node = stack.back();
    stack.pop_back();
    m_visible.push_back(node);
    if (node->state & TVIS_EXPANDED)
      for (Node* child = node->lastChild; child; child = child->previous) stack.push_back(child);
  }
  m_visibleDirty = false;
  return m_visible;
}

// A linear search. It gives -1 for an item under a collapsed ancestor or one not in the tree.
int CTreeCtrl::VisibleIndex(const Node* node) const {
  const auto& visible = Visible();
  const auto found = std::find(visible.begin(), visible.end(), node);
  return found == visible.end() ? -1 : static_cast<int>(found - visible.begin());
}

// Every change marks the visible list stale, but only the first change before a Paint invalidates
// the window; m_repaintPending coalesces the rest.
void CTreeCtrl::Changed() {
  m_visibleDirty = true;
  if (m_repaintPending) return;
  m_repaintPending = true;
  Invalidate(false);
}

// The width is measured only over the rows in sight, plus one partly shown row. Adding
// HorizontalPosition back cancels its subtraction in IndentOf, so the range is in content
// coordinates.
void CTreeCtrl::UpdateScrollRanges() {
  int widest = 0;
  const auto& visible = Visible();
  const int first = VerticalPosition();
  const int perPage = RowsPerPage();
  for (int i = first; i < std::min<int>(static_cast<int>(visible.size()), first + perPage + 1); ++i) {
    const Node* node = visible[static_cast<size_t>(i)];
    widest = std::max(widest, IndentOf(node) + HorizontalPosition() + kIndent + TextWidth(node->text) + 2 * kLabelPadding);
  }
  // The view rectangle is read again on the second pass, so any change in its size after the first
  // SetScrollRanges call is taken into account.
  for (int pass = 0; pass < 2; ++pass) {
    const CRect view = ViewRect();
    SetScrollRanges(static_cast<int>(visible.size()), std::max(1, view.Height() / ItemHeight()), widest, view.Width());
  }
}

// Clearing the pending flag makes Changed invalidate again even if a repaint was already queued,
// so the new scroll position is drawn.
void CTreeCtrl::OnScrolled() {
  EndLabelEditor(false);
  m_repaintPending = false;
  Changed();
}

// Rows scrolled above the view get a negative top. For example, index 7 at vertical position 5
// with 18-pixel rows gives top 36. The text rectangle begins after the icon and its gap, and it is
// as wide as the label plus padding on both sides.
bool CTreeCtrl::DoItemRect(Node* node, bool textOnly, CRect& rect) const {
  const int index = VisibleIndex(node);
  if (index < 0) return false;
  const int top = (index - VerticalPosition()) * ItemHeight();
  if (!textOnly) {
    rect = CRect{0, top, ViewRect().right, top + ItemHeight()};
    return true;
  }
  int left = IndentOf(node);
  if (m_images && m_images->IsCreated()) left += m_images->GetIconSize().cx + kIconGap;
  rect = CRect{left, top, left + TextWidth(node->text) + 2 * kLabelPadding, top + ItemHeight()};
  return true;
}

// Collapsed ancestors are opened by setting TVIS_EXPANDED directly, so no expansion notices are
// sent. The ranges are updated before scrolling so they count the new rows. Then it scrolls as
// little as needed: a row below the page lands on the last whole row. For example, with 5 rows per
// page, top 0 and index 8, the position becomes 4.
bool CTreeCtrl::DoEnsureVisible(Node* node) {
  bool expanded = false;
  for (Node* up = node->parent; up; up = up->parent)
    if (!(up->state & TVIS_EXPANDED)) up->state |= TVIS_EXPANDED, expanded = true;
  if (expanded) Changed();
  const int index = VisibleIndex(node);
  UpdateScrollRanges();
  const int perPage = RowsPerPage();
  const int top = VerticalPosition();
  if (index < top) SetVerticalPosition(index);
  else if (index >= top + perPage) SetVerticalPosition(index - perPage + 1);
  return true;
}

// Points above or below the view are flagged without an item. Otherwise the row is
// VerticalPosition plus y divided by the row height. Zones then run left to right: indent, button
// column, icon, label, and the space right of the label. For example, with left 38, x 10 is indent
// and x 25 is the button column, which counts as a button only for an item with children under
// TVS_HASBUTTONS.
HTREEITEM CTreeCtrl::DoHitTest(TVHITTESTINFO& info) const {
  info.hItem = nullptr;
  const CRect view = ViewRect();
  if (info.pt.y < 0) {
    info.flags = TVHT_ABOVE;
    return nullptr;
  }
  if (info.pt.y >= view.bottom) {
    info.flags = TVHT_BELOW;
    return nullptr;
  }
  const auto& visible = Visible();
  const int index = VerticalPosition() + info.pt.y / ItemHeight();
  if (index >= static_cast<int>(visible.size()) || info.pt.x < 0 || info.pt.x >= view.right) {
    info.flags = TVHT_NOWHERE;
    return nullptr;
  }
  Node* node = visible[static_cast<size_t>(index)];
  const int left = IndentOf(node);
  const int iconWidth = m_images && m_images->IsCreated() ? m_images->GetIconSize().cx : 0;
  CRect label;
  DoItemRect(node, true, label);
  if (info.pt.x < left - kIndent) info.flags = TVHT_ONITEMINDENT;
  else if (info.pt.x < left) info.flags = node->firstChild && (GetStyle() & TVS_HASBUTTONS) ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  else if (info.pt.x < left + iconWidth) info.flags = TVHT_ONITEMICON;
  else if (info.pt.x < label.right) info.flags = TVHT_ONITEMLABEL;
  else info.flags = TVHT_ONITEMRIGHT;
  info.hItem = node->Handle();
  return info.hItem;
}

// ---- Painting ---------------------------------------------------------------------------------

void CTreeCtrl::Paint() {
  // The pending flag is cleared first, so a change made during painting, for example by custom
  // draw, queues another repaint.
  m_repaintPending = false;
  UpdateScrollRanges();
  CPaintDC dc(this);
  CFont* previousFont = dc.SelectObject(const_cast<CFont*>(&Font()));
  const CRect view = ViewRect();
  dc.FillSolidRect(view, GetSysColor(COLOR_WINDOW));
  dc.IntersectClipRect(view);
  // The prepaint answer steers the rest. CDRF_SKIPDEFAULT skips all items, CDRF_NOTIFYITEMDRAW
  // asks for one notice per item, and CDRF_NOTIFYPOSTPAINT asks for a final notice.
  NMTVCUSTOMDRAW prepaint;
  prepaint.nmcd.dwDrawStage = CDDS_PREPAINT;
  prepaint.nmcd.hdc = &dc;
  prepaint.nmcd.rc = view;
  const LRESULT wanted = SendNotify(prepaint.nmcd.hdr, NM_CUSTOMDRAW);
  if (!(wanted & CDRF_SKIPDEFAULT)) {
    // Indexed, not iterated: a parent's custom draw may change the items while they are drawn.
    const auto& visible = Visible();
    const int first = VerticalPosition(), height = ItemHeight();
    // Stops at the first row whose top is past the view's bottom; a partly shown last row is drawn
    // and clipped.
    for (int i = first; i < static_cast<int>(visible.size()) && (i - first) * height < view.bottom; ++i)
      PaintItem(dc, visible[static_cast<size_t>(i)], (i - first) * height, (wanted & CDRF_NOTIFYITEMDRAW) != 0);
  }
  if (wanted & CDRF_NOTIFYPOSTPAINT) {
    NMTVCUSTOMDRAW post = prepaint;
    post.nmcd.dwDrawStage = CDDS_POSTPAINT;
    SendNotify(post.nmcd.hdr, NM_CUSTOMDRAW);
  }
  dc.SelectClipRgn(nullptr);
  dc.SelectObject(previousFont);
}

// The handle is kept before sending because the parent may delete the node. The colours the parent
// wrote are taken back only when drawing goes on.
bool CTreeCtrl::CustomDrawItem(CDC& dc, Node*& node, int top, COLORREF& text, COLORREF& back, LRESULT& answer) {
  const HTREEITEM handle = node->Handle();
  NMTVCUSTOMDRAW item;
  item.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
  item.nmcd.hdc = &dc;
  item.nmcd.rc = CRect{0, top, ViewRect().right, top + ItemHeight()};
  item.nmcd.dwItemSpec = reinterpret_cast<uintptr_t>(handle);
  // The item is flagged selected only as the caret, and focused only when the control also has
  // focus.
  item.nmcd.uItemState = (node == m_caret ? CDIS_SELECTED : 0) | (node == m_caret && HasFocus() ? CDIS_FOCUS : 0);
  item.nmcd.lItemlParam = node->data;
  item.iLevel = Depth(node);
  item.clrText = text;
  item.clrTextBk = back;
  answer = SendNotify(item.nmcd.hdr, NM_CUSTOMDRAW);
  // The parent may have deleted the item meanwhile.
  node = Find(handle);
  if (!node || (answer & CDRF_SKIPDEFAULT)) return false;
  text = item.clrText;
  back = item.clrTextBk;
  return true;
}

void CTreeCtrl::PaintItem(CDC& dc, Node* node, int top, bool customDraw) {
  COLORREF text = GetSysColor(COLOR_WINDOWTEXT), back = GetSysColor(COLOR_WINDOW);
  const bool dropLit = node == m_dropTarget;
  // The drop target shows highlighted during a drag; the selection then shows only its frame.
  const bool caretLit = node == m_caret && !m_dropTarget && (HasFocus() || (GetStyle() & TVS_SHOWSELALWAYS));
  // A focused selection or the drop target gets highlight colours. An unfocused selection under
  // TVS_SHOWSELALWAYS gets the button face as its background and keeps the normal text colour.
  if (dropLit || (caretLit && HasFocus())) {
    back = GetSysColor(COLOR_HIGHLIGHT);
    text = GetSysColor(COLOR_HIGHLIGHTTEXT);
  } else if (caretLit) {
    back = GetSysColor(COLOR_BTNFACE);
  }
  LRESULT answer = CDRF_DODEFAULT;
  if (customDraw && !CustomDrawItem(dc, node, top, text, back, answer)) return;
  const int height = ItemHeight(), left = IndentOf(node), middle = top + height / 2;
  const COLORREF lines = GetSysColor(COLOR_GRAYTEXT);
  const bool showLines = (GetStyle() & TVS_HASLINES) && (node->parent || (GetStyle() & TVS_LINESATROOT));
  if (showLines) {
    // Dotted: from the parent's line to the item, and down to the next sibling.
    const int x = left - kIndent / 2 - 1;
    for (int px = x; px < left; px += 2) dc.SetPixel(px, middle, lines);
    // The vertical segment starts at the top when something above links to it (a previous sibling
    // or a parent), and at the middle for the first root. It ends at the middle for the last
    // sibling.
    const int bottom = node->next ? top + height : middle;
    for (int py = (node->previous || node->parent) ? top : middle; py < bottom; py += 2) dc.SetPixel(x, py, lines);
    // The lines of ancestors that have siblings below.
    int ancestorX = x - kIndent;
    for (Node* up = node->parent; up; up = up->parent, ancestorX -= kIndent) {
      if (!up->next || (!up->parent && !(GetStyle() & TVS_LINESATROOT))) continue;
      for (int py = top; py < top + height; py += 2) dc.SetPixel(ancestorX, py, lines);
    }
  }
  // The 9-pixel box is centred on the line's x. The horizontal bar is always drawn and the
  // vertical bar only when collapsed, so a collapsed item shows a plus and an expanded one a
  // minus.
  if (node->firstChild && (GetStyle() & TVS_HASBUTTONS) && (node->parent || (GetStyle() & TVS_LINESATROOT))) {
    const int bx = left - kIndent / 2 - 1 - kButtonSize / 2, by = middle - kButtonSize / 2;
    const CRect box{bx, by, bx + kButtonSize, by + kButtonSize};
    dc.FillSolidRect(box, GetSysColor(COLOR_WINDOW));
    dc.FillSolidRect(CRect{box.left, box.top, box.right, box.top + 1}, lines);
    dc.FillSolidRect(CRect{box.left, box.bottom - 1, box.right, box.bottom}, lines);
    dc.FillSolidRect(CRect{box.left, box.top, box.left + 1, box.bottom}, lines);
    dc.FillSolidRect(CRect{box.right - 1, box.top, box.right, box.bottom}, lines);
    const COLORREF sign = GetSysColor(COLOR_WINDOWTEXT);
    dc.FillSolidRect(CRect{box.left + 2, middle, box.right - 2, middle + 1}, sign);
    if (!(node->state & TVIS_EXPANDED)) dc.FillSolidRect(CRect{bx + kButtonSize / 2, box.top + 2, bx + kButtonSize / 2 + 1, box.bottom - 2}, sign);
  }
  if (m_images && m_images->IsCreated()) {
    // The caret item uses its selected image; a negative index draws no icon.
    const int image = node == m_caret ? node->selectedImage : node->image;
    if (image >= 0) m_images->Draw(&dc, image, CPoint{left, top + (height - m_images->GetIconSize().cy) / 2}, ILD_TRANSPARENT);
  }
  CRect label;
  DoItemRect(node, true, label);
  if (customDraw) {
    // The label is filled with the colour the parent chose, the window's colour included.
    dc.FillSolidRect(label, back);
  } else if (back != GetSysColor(COLOR_WINDOW)) {
    dc.FillSolidRect(label, back);
  }
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(text);
  CRect textRect{label.left + kLabelPadding, label.top, label.right, label.bottom};
  dc.DrawText(node->text, textRect, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  // The focus frame is drawn around the label in the text colour.
  if (node == m_caret && HasFocus()) DrawFocusFrame(dc, label, text);
  // A font the parent selected is the item's own.
  if (customDraw && (answer & CDRF_NEWFONT)) dc.SelectObject(const_cast<CFont*>(&Font()));
}

// The label sits after the icon, its gap and the padding, as it does in PaintItem; the drag image
// uses the normal image, not the selected one.
CImageList* CTreeCtrl::DoCreateDragImage(Node* node) {
  const int iconWidth = m_images && m_images->IsCreated() ? m_images->GetIconSize().cx + kIconGap : 0;
  return MakeItemDragImage(m_images, node->image, node->text, iconWidth + kLabelPadding, ItemHeight());
}

// ---- Editing ----------------------------------------------------------------------------------

bool CTreeCtrl::DoEditLabel(Node* node) {
  // Any open editor is ended first, and the item is scrolled into view. A non-zero answer to
  // TVN_BEGINLABELEDIT refuses the edit. The parent is given a copy of the label, and nothing it
  // writes there is read back.
  EndLabelEditor(true);
  DoEnsureVisible(node);
  NMTVDISPINFO begin;
  FillItem(node, begin.item, TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM | TVIF_STATE);
  std::string label = node->text;
  begin.item.pszText = label.data();
  if (SendNotify(begin.hdr, TVN_BEGINLABELEDIT) != 0) return false;
  // The parent may delete the item while handling the notice; handles are never reused, so Find
  // tells.
  if (!Find(node->Handle())) return false;
  CRect rect;
  DoItemRect(node, true, rect);
  m_editing = node;
  const HTREEITEM handle = node->Handle();
  // The callback captures the handle, not the node, because the item may be gone when the edit
  // ends. A null text is a cancelled edit, and it reaches the parent as a null pszText.
  BeginLabelEditor(rect, node->text, [this, handle](const std::string* text) {
    m_editing = nullptr;
    Node* edited = Find(handle);
    if (!edited || !m_hWnd) return;
    NMTVDISPINFO end;
    FillItem(edited, end.item, TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM);
    std::string typed = text ? *text : std::string();
    end.item.pszText = text ? typed.data() : nullptr;
    end.item.cchTextMax = static_cast<int>(typed.size()) + 1;
    // A non-zero answer keeps the new text; zero (or a cancelled edit) keeps the old label.
    const bool accepted = SendNotify(end.hdr, TVN_ENDLABELEDIT) != 0;
    // Found again because the parent may delete the item while handling TVN_ENDLABELEDIT.
    edited = Find(handle);
    if (text && accepted && edited) {
      edited->text = typed;
      Changed();
    }
  });
  // Reports whether the editor actually opened.
  return IsEditingLabel();
}

// ---- Mouse and keys ---------------------------------------------------------------------------

void CTreeCtrl::NotifyItem(UINT code, Node* node, UINT action, CPoint point) {
  NMTREEVIEW notice;
  notice.action = action;
  notice.ptDrag = point;
  // With no node, itemNew is sent unfilled; otherwise only its handle, param and state are set.
  if (node) FillItem(node, notice.itemNew, TVIF_HANDLE | TVIF_PARAM | TVIF_STATE);
  SendNotify(notice.hdr, code);
}

// A press cancels a pending edit-after-click, closes any editor and takes focus. A left press on a
// button toggles expansion as a user action. Only a press on an icon or label is tracked for
// dragging and clicking.
void CTreeCtrl::OnButtonDown(CPoint point, bool right) {
  CancelEditAfterClick();
  m_pressOnSelected = false;
  EndLabelEditor(false);
  SetFocus();
  TVHITTESTINFO hit;
  hit.pt = point;
  Node* node = Find(DoHitTest(hit));
  m_pressPoint = point;
  m_pressMoved = false;
  m_pressItem = 0;
  m_press = Press::None;
  if (!node) return;
  if (!right && (hit.flags & TVHT_ONITEMBUTTON)) {
    DoExpand(node, TVE_TOGGLE, true);
    return;
  }
  if (!(hit.flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL))) return;
  m_press = right ? Press::ItemRight : Press::Item;
  m_pressItem = node->handle;
  // Tested before DoSelect, so it records whether the item was already selected before this press.
  m_pressOnSelected = !right && node == m_caret && (hit.flags & TVHT_ONITEMLABEL);
  if (!right) DoSelect(node, TVGN_CARET, TVC_BYMOUSE);
}

void CTreeCtrl::OnMouseMove(CPoint point, WPARAM keys) {
  if (m_press == Press::None || m_pressMoved) return;
  // A drag begins once the pointer moves past kDragThreshold on either axis while the pressing
  // button is still held. The press is then cleared, so each press begins at most one drag, and
  // the notice carries the press point, not the current one.
  if (std::abs(point.x - m_pressPoint.x) <= kDragThreshold && std::abs(point.y - m_pressPoint.y) <= kDragThreshold) return;
  if (!(keys & (m_press == Press::Item ? MK_LBUTTON : MK_RBUTTON))) return;
  m_pressMoved = true;
  Node* node = Find(reinterpret_cast<HTREEITEM>(m_pressItem));
  const UINT code = m_press == Press::Item ? TVN_BEGINDRAG : TVN_BEGINRDRAG;
  m_press = Press::None;
  if (node && !(GetStyle() & TVS_DISABLEDRAGDROP)) NotifyItem(code, node, 0, m_pressPoint);
}

// NM_CLICK or NM_RCLICK goes out for any release that did not become a drag, on empty space too.
// Editing is armed only when a left press on the label of the already selected item is released on
// that same label, under TVS_EDITLABELS.
void CTreeCtrl::OnButtonUp(CPoint point, bool right) {
  const Press press = std::exchange(m_press, Press::None);
  if (m_pressMoved) return;
  NMHDR header;
  SendNotify(header, right ? NM_RCLICK : NM_CLICK);
  if (press != Press::Item || !m_pressOnSelected || !(GetStyle() & TVS_EDITLABELS)) return;
  TVHITTESTINFO hit;
  hit.pt = point;
  Node* node = Find(DoHitTest(hit));
  if (node && node->handle == m_pressItem && node == m_caret && (hit.flags & TVHT_ONITEMLABEL)) StartEditAfterClick(node->handle);
}

void CTreeCtrl::StartEditAfterClick(uintptr_t item) {
  m_editAfterClick = item;
  // Waiting one double-click interval lets a second press reach OnDoubleClick, which cancels the
  // edit before the timer fires.
  SetTimer(kEditAfterClickTimer, static_cast<UINT>(QGuiApplication::styleHints()->mouseDoubleClickInterval()));
}

void CTreeCtrl::CancelEditAfterClick() {
  if (!m_editAfterClick) return;
  m_editAfterClick = 0;
  KillTimer(kEditAfterClickTimer);
}

void CTreeCtrl::OnEditAfterClickTimer() {
  const uintptr_t item = std::exchange(m_editAfterClick, 0);
  KillTimer(kEditAfterClickTimer);
  Node* node = Find(reinterpret_cast<HTREEITEM>(item));
  // The edit starts only if the item still exists, is still the caret, and the control still has
  // focus.
  if (node && node == m_caret && HasFocus()) DoEditLabel(node);
}

void CTreeCtrl::OnDoubleClick(CPoint point) {
  CancelEditAfterClick();
  NMHDR header;
  // A non-zero answer from the parent stops the default expand toggle.
  if (SendNotify(header, NM_DBLCLK) != 0) return;
  TVHITTESTINFO hit;
  hit.pt = point;
  Node* node = Find(DoHitTest(hit));
  if (node && node->firstChild && (hit.flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL))) DoExpand(node, TVE_TOGGLE, true);
}

void CTreeCtrl::OnKeyDown(UINT key) {
  NMTVKEYDOWN down;
  down.wVKey = static_cast<uint16_t>(key);
  // TVN_KEYDOWN goes out for every key, and its answer is ignored.
  SendNotify(down.hdr, TVN_KEYDOWN);
  const auto& visible = Visible();
  if (visible.empty()) return;
  Node* caret = m_caret;
  // With no caret, at is -1, so Up and Down both land on the first item.
  const int at = caret ? VisibleIndex(caret) : -1;
  Node* target = nullptr;
  switch (key) {
    case VK_UP: target = visible[static_cast<size_t>(std::max(at - 1, 0))]; break;
    case VK_DOWN: target = visible[static_cast<size_t>(std::min(at + 1, static_cast<int>(visible.size()) - 1))]; break;
    case VK_HOME: target = visible.front(); break;
    case VK_END: target = visible.back(); break;
    case VK_PRIOR:
    case VK_NEXT: target = visible[static_cast<size_t>(PagedRow(at, RowsPerPage(), static_cast<int>(visible.size()), key == VK_NEXT))]; break;
    case VK_LEFT:
      // Left collapses an expanded item with children; otherwise it moves to the parent, and a
      // root stays put. Right expands, or else moves to the first child.
      if (caret && (caret->state & TVIS_EXPANDED) && caret->firstChild) DoExpand(caret, TVE_COLLAPSE, true);
      else if (caret) target = caret->parent;
      break;
    case VK_RIGHT:
      if (caret && caret->firstChild && !(caret->state & TVIS_EXPANDED)) DoExpand(caret, TVE_EXPAND, true);
      else if (caret) target = caret->firstChild;
      break;
    default: return;
  }
  // A move by other keys ends the typed search: letters typed next start a new one.
  m_typeAhead.Reset();
  if (target) DoSelect(target, TVGN_CARET, TVC_BYKEYBOARD);
}

void CTreeCtrl::OnChar(char16_t unit) {
  const auto& visible = Visible();
  if (visible.empty()) return;
  const std::optional<TypeAhead::Search> search = m_typeAhead.Type(unit, TypeAhead::Clock::now(), TypeAheadPause());
  if (!search) return;
  const int at = m_caret ? VisibleIndex(m_caret) : -1;
  // A repeated single letter searches from the row after the caret, cycling through matches; a
  // longer prefix starts at the caret so the current item can still match. For example, with the
  // caret at 3, "b" searches from 4 and "br" from 3.
  const int start = search->fromNext ? at + 1 : std::max(at, 0);
  const int found = FindItemByPrefix(static_cast<int>(visible.size()), start, search->prefix,
                                     [&visible](int index) -> const std::string& { return visible[static_cast<size_t>(index)]->text; });
  if (found >= 0) DoSelect(visible[static_cast<size_t>(found)], TVGN_CARET, TVC_BYKEYBOARD);
}

}  // namespace framework
