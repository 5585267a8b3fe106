// CTrackListsPage: what the user does in the tree and the list view: presses, keys, label
// edits, and the drags that build track lists.
#include "framework/cursor.h"
#include "framework/frame_wnd.h"
#include "framework/key_state.h"
#include "framework/popup_menu.h"
#include "framework/view.h"
#include "framework/win_app.h"
#include "organizer/pages/track_lists_page.h"
#include "organizer/window/organizer_sheet.h"
#include "organizer/window/track_list_properties_dlg.h"

namespace organizer {

namespace {

using framework::HTREEITEM;

constexpr uint16_t kListsKeyA = 'A';

framework::CPoint PointOf(framework::LPARAM point) { return {framework::GET_X_LPARAM(point), framework::GET_Y_LPARAM(point)}; }

// The tree item under the mouse, and the point in the tree's client coordinates.
HTREEITEM ItemUnderMouse(const CTrackTreeCtrl& tree, framework::CPoint* at = nullptr) {
  framework::CPoint mouse;
  framework::GetCursorPos(&mouse);
  tree.ScreenToClient(mouse);
  if (at) *at = mouse;
  return tree.HitTest(mouse);
}

}  // namespace

// ---- The tree's notifications -------------------------------------------------------------------

void CTrackListsPage::OnTreeDblClk(framework::NMHDR*, framework::LRESULT* result) {
  *result = 0;
  framework::CPoint at;
  const HTREEITEM item = ItemUnderMouse(m_tree, &at);
  if (at.x < kTreePlayMargin) return;
  if (item && item == m_tree.GetSelectedItem()) *result = PlaySelectedTreeItem(m_tree) ? 1 : 0;
}

void CTrackListsPage::OnTreeRightClick(framework::NMHDR*, framework::LRESULT* result) {
  *result = 0;
  const HTREEITEM item = ItemUnderMouse(m_tree);
  if (item) m_tree.SelectItem(item);
  framework::CMenu& menu = !item ? m_emptyTreeMenu : m_tree.GetParentItem(item) ? m_treeTrackMenu : m_treeListMenu;
  m_lastMenu = &menu;
  framework::CPoint screen;
  framework::GetCursorPos(&screen);
  framework::TrackPopupMenu(menu, framework::TPM_LEFTALIGN | framework::TPM_LEFTBUTTON, screen.x, screen.y, this);
}

void CTrackListsPage::OnTreeClick(framework::NMHDR*, framework::LRESULT* result) {
  *result = 0;
  if (!m_tree.m_bTreeDrag) ShowTreeSelection(ItemUnderMouse(m_tree));
}

void CTrackListsPage::OnTreeSelChanged(framework::NMHDR* header, framework::LRESULT* result) {
  *result = 0;
  // Every move by the keyboard shows its item, whichever key made it (arrows, page keys, typed
  // text of any script). A press shows its item on the click; the page's own selections show
  // what they choose themselves.
  const auto* change = reinterpret_cast<const framework::NMTREEVIEW*>(header);
  if (change->action == framework::TVC_BYKEYBOARD) ShowTreeSelection(change->itemNew.hItem);
}

void CTrackListsPage::HandleTreeKey(unsigned key, bool alt) {
  switch (key) {
    case framework::VK_BACK:
    case framework::VK_DELETE: OnDelete(); return;
    case framework::VK_RETURN:
      if (alt) {
        ShowTreeItemProperties();
      } else {
        PlaySelectedTreeItem(m_tree);
      }
      return;
    case framework::VK_F2:
      if (const HTREEITEM item = m_tree.GetSelectedItem()) m_tree.EditLabel(item);
      return;
    default: return;
  }
}

void CTrackListsPage::OnTreeKeyDown(framework::NMHDR* header, framework::LRESULT* result) {
  *result = 0;
  // Enter typed in the window is taken before the tree sees it (TranslatePageKey); one that
  // reaches the tree itself (another program's message) plays here.
  HandleTreeKey(reinterpret_cast<const framework::NMTVKEYDOWN*>(header)->wVKey, false);
}

void CTrackListsPage::OnTreeBeginDrag(framework::NMHDR* header, framework::LRESULT* result) {
  *result = 0;
  const auto* notice = reinterpret_cast<const framework::NMTREEVIEW*>(header);
  m_tree.SelectItem(notice->itemNew.hItem);
  m_tree.m_bTreeDrag = 1;
  m_nDraggedRow = -1;
  if (!BeginDragTreeItem(notice, m_tree, false)) m_tree.m_bTreeDrag = 0;
}

void CTrackListsPage::OnTreeEndLabelEdit(framework::NMHDR* header, framework::LRESULT* result) {
  // The label is set by the page alone, when the rename was done.
  *result = 0;
  const auto* info = reinterpret_cast<const framework::NMTVDISPINFO*>(header);
  if (!info->item.pszText || info->item.pszText == m_tree.m_strOldLabel) return;
  const HTREEITEM item = info->item.hItem ? info->item.hItem : m_tree.m_hEditedItem;
  const std::string typed = info->item.pszText;
  const TrackListPtr list = ListOfItem(item);
  if (!list || !RenameTrackList(list.get(), typed)) return;
  // The name the list has now: another may have been chosen on the way, and a list that
  // could not be renamed keeps its own.
  const std::unique_ptr<CatalogueList> copy = m_pOrganizer->CopyTrackList(list);
  m_tree.SetItemText(item, copy ? copy->GetName() : typed);
  ShowListTotals(item);
}

// ---- The list view's notifications --------------------------------------------------------------

void CTrackListsPage::OnListBeginDrag(framework::NMHDR* header, framework::LRESULT* result) {
  *result = 0;
  const auto* notice = reinterpret_cast<const framework::NMLISTVIEW*>(header);
  m_draggedRows.clear();
  for (int row = m_list.GetNextItem(-1, framework::LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, framework::LVNI_SELECTED))
    m_draggedRows.push_back(row);
  m_tree.m_hDropTarget = nullptr;
  m_tree.SelectDropTarget(nullptr);
  if (!BeginDragListItem(notice, m_list)) return;
  m_nDraggedRow = notice->iItem;
  m_tree.m_bListDrag = 1;
}

void CTrackListsPage::OnListRightClick(framework::NMHDR*, framework::LRESULT* result) {
  *result = 0;
  framework::CPoint mouse;
  framework::GetCursorPos(&mouse);
  m_list.ScreenToClient(mouse);
  const int row = m_list.HitTest(mouse);
  if (row >= 0) m_list.SelectItem(row);
  m_lastMenu = &m_rowMenu;
  framework::CPoint screen;
  framework::GetCursorPos(&screen);
  framework::TrackPopupMenu(m_rowMenu, framework::TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

void CTrackListsPage::HandleListKey(unsigned key, bool control, bool alt) {
  if (key == framework::VK_RETURN) {
    if (alt) {
      if (m_list.m_nCurrentRow >= 0) ShowSongProperties(m_list.RecordAt(m_list.m_nCurrentRow));
    } else {
      OnPlayRow();
    }
    return;
  }
  if (control && key == kListsKeyA) {
    SelectAllViewRows(m_list, m_bSelectAll);
    return;
  }
  if (key == framework::VK_DELETE) return;
  m_list.SetKeyboardSelect();
}

void CTrackListsPage::OnListKeyDown(framework::NMHDR* header, framework::LRESULT* result) {
  *result = 0;
  const auto* down = reinterpret_cast<const framework::NMLVKEYDOWN*>(header);
  if (down->wVKey == framework::VK_RETURN) return;
  HandleListKey(down->wVKey, framework::WasControlKeyDownForInput(), false);
}

bool CTrackListsPage::TranslatePageKey(unsigned virtualKey, bool control, bool, bool alt) {
  if (!GetSafeHwnd() || !IsWindowVisible()) return false;
  if (virtualKey == framework::VK_RETURN || virtualKey == framework::VK_ESCAPE) {
    if (m_tree.GetSafeHwnd() && m_tree.IsEditingLabel()) {
      m_tree.EndEditLabelNow(virtualKey == framework::VK_ESCAPE);
      return true;
    }
    // Escape ends the window from the tree and the list as from any other control; a drag in
    // progress has taken it before (the capture).
    if (virtualKey == framework::VK_ESCAPE) return false;
    if (m_tree.GetSafeHwnd() && m_tree.HasFocus()) {
      HandleTreeKey(virtualKey, alt);
      return true;
    }
    if (m_list.GetSafeHwnd() && m_list.HasFocus()) {
      HandleListKey(virtualKey, control, alt);
      return true;
    }
    return false;
  }
  if (control && virtualKey == kListsKeyA && m_list.GetSafeHwnd() && m_list.HasFocus()) {
    HandleListKey(virtualKey, control, alt);
    return true;
  }
  return virtualKey == framework::VK_SPACE && SendKeyToPlayer(virtualKey);
}

// ---- Drag and drop ------------------------------------------------------------------------------

framework::LRESULT CTrackListsPage::OnMouseMove(framework::WPARAM, framework::LPARAM point) {
  if (!IsDragging()) return 0;
  const framework::CPoint at = PointOf(point);
  MoveDragImage(at);
  if (!m_treeRect.PtInRect(at)) {
    framework::SetCursor(framework::LoadStandardCursor(framework::IDC_NO));
    return 0;
  }
  framework::SetCursor(framework::LoadStandardCursor(framework::IDC_ARROW));
  framework::CPoint inTree = at;
  ClientToScreen(inTree);
  m_tree.ScreenToClient(inTree);
  // An empty part of the tree keeps the last target.
  if (const HTREEITEM item = m_tree.HitTest(inTree)) {
    m_tree.m_hDropTarget = item;
    m_tree.SelectDropTarget(item);
  }
  return 0;
}

framework::LRESULT CTrackListsPage::OnLButtonUp(framework::WPARAM keys, framework::LPARAM point) {
  if (!IsDragging()) return 0;
  // Ctrl held at the release copies.
  const bool copy = (keys & framework::MK_CONTROL) != 0;
  m_tree.m_bListDrag = 0;
  EndDragImage();
  framework::SetCursor(nullptr);
  if (m_treeRect.PtInRect(PointOf(point))) {
    if (m_nDraggedRow >= 0) {
      DropRows();
    } else if (m_tree.m_hDropTarget) {
      DropTreeItem(copy);
    }
  }
  ResetDrag();
  return 0;
}

framework::LRESULT CTrackListsPage::OnCaptureChanged(framework::WPARAM, framework::LPARAM) {
  // The capture taken away (Escape, a modal window) ends a drag without a drop.
  if (IsDragging()) {
    EndDragImage();
    framework::SetCursor(nullptr);
    ResetDrag();
  }
  return 0;
}

void CTrackListsPage::ResetDrag() {
  m_tree.m_bListDrag = 0;
  m_tree.m_bTreeDrag = 0;
  m_nDraggedRow = -1;
  m_tree.SelectDropTarget(nullptr);
}

void CTrackListsPage::DropRows() {
  if (!m_tree.m_hDropTarget) return;
  HTREEITEM receiver = nullptr;
  m_tree.m_hLastInserted = nullptr;
  m_tree.SetInsertAfterLast(0);
  for (int row : m_draggedRows) {
    PoolRecord* record = m_list.RecordAt(row);
    const HTREEITEM added = record ? m_tree.AddItem(record) : nullptr;
    if (!added) continue;
    if (!receiver) receiver = m_tree.GetParentOrSelf(added);
    // The next rows follow the one before, in order.
    m_tree.SetInsertAfterLast(1);
  }
  m_tree.SetInsertAfterLast(0);
  if (receiver) SaveListOfItem(receiver);
}

void CTrackListsPage::DropTreeItem(bool copy) {
  HTREEITEM sourceList = nullptr;
  const HTREEITEM placed = m_tree.InsertDroppedItem(&sourceList, copy);
  if (!placed) return;
  const HTREEITEM receiver = m_tree.GetParentOrSelf(placed);
  const bool moved = !copy && sourceList && sourceList != receiver;
  if (!SaveListOfItem(receiver)) {
    // The track stays where it was: its list is not saved without it.
    if (moved) ShowListAsItStands(sourceList);
    return;
  }
  if (!moved) return;
  SaveListOfItem(sourceList);
  // The totals shown stay the receiver's, where the user dropped.
  ShowListTotals(receiver);
}

}  // namespace organizer
