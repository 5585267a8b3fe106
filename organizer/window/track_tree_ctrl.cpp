/*
 * Inserts, moves and copies tree items around a drag's drop target, and keeps the placement rule
 * in one place. Under a track list, a new child goes first when the list is expanded and last when
 * it is collapsed; next to a track, it goes right after it. Every insert selects the new item. The
 * tree is read as two levels, so a track's parent is its list. Label edits start only on list
 * items, and dropped files go to DispatchDroppedFiles.
 */
#include "organizer/window/track_tree_ctrl.h"

#include <vector>

#include "organizer/pool_record.h"
#include "organizer/track_state.h"
#include "organizer/track_title.h"
#include "organizer/window/track_drop.h"

namespace organizer {

const framework::MessageMap* CTrackTreeCtrl::StaticMap() {
  static const framework::MessageMap map(
      framework::CTreeCtrl::StaticMap(),
      {framework::MapNotifyReflect<CTrackTreeCtrl>(framework::TVN_BEGINLABELEDIT, &CTrackTreeCtrl::OnBeginLabelEdit),
       framework::MapMessage<CTrackTreeCtrl>(platform::WM_DROPFILES, &CTrackTreeCtrl::OnDropFiles)});
  return &map;
}

CTrackTreeCtrl::CTrackTreeCtrl() = default;
CTrackTreeCtrl::~CTrackTreeCtrl() = default;

framework::HTREEITEM CTrackTreeCtrl::ChildPlace(framework::HTREEITEM list) const {
  return GetItemState(list, framework::TVIS_EXPANDED) & framework::TVIS_EXPANDED ? framework::TVI_FIRST : framework::TVI_LAST;
}

framework::HTREEITEM CTrackTreeCtrl::InsertUnder(const framework::TVITEM& item, framework::HTREEITEM parent,
                                                 framework::HTREEITEM after) {
  framework::TVINSERTSTRUCT insert;
  insert.hParent = parent ? parent : framework::TVI_ROOT;
  insert.hInsertAfter = after;
  insert.item = item;
  // Clearing the flag keeps the source's handle, which GetItem filled in, out of the new item.
  insert.item.mask &= ~framework::TVIF_HANDLE;
  framework::HTREEITEM added = InsertItem(insert);
  if (added) SelectItem(added);
  return added;
}

framework::HTREEITEM CTrackTreeCtrl::AddItem(PoolRecord* record) {
  // Both the drop target and the record are required; without either, nothing is inserted.
  if (!m_hDropTarget || !record) return nullptr;
  const framework::HTREEITEM targetParent = GetParentItem(m_hDropTarget);
  const framework::HTREEITEM parent = targetParent ? targetParent : m_hDropTarget;
  framework::HTREEITEM after = targetParent ? m_hDropTarget : ChildPlace(m_hDropTarget);
  // The last inserted item only counts while it is still a track of the same list.
  if (m_bInsertAfterLast && m_hLastInserted && GetParentItem(m_hLastInserted) == parent) after = m_hLastInserted;

  const int state = CurrentTrackState(*record);
  std::string title = MakeTrackTitleFromRecord(*record);
  framework::TVITEM item;
  item.mask = framework::TVIF_TEXT | framework::TVIF_IMAGE | framework::TVIF_SELECTEDIMAGE | framework::TVIF_PARAM;
  // title outlives InsertUnder, which is as long as the pointer is used.
  item.pszText = title.data();
  item.iImage = item.iSelectedImage = state;
  item.lParam = reinterpret_cast<framework::LPARAM>(record);
  framework::HTREEITEM added = InsertUnder(item, parent, after);
  if (added) m_hLastInserted = added;
  return added;
}

framework::HTREEITEM CTrackTreeCtrl::InsertItemAfter(const framework::TVITEM& item, framework::HTREEITEM after) {
  return InsertUnder(item, GetParentItem(after), after);
}

framework::HTREEITEM CTrackTreeCtrl::InsertDroppedItem(framework::HTREEITEM* sourceList, bool copy) {
  const framework::HTREEITEM source = m_hDragSource, target = m_hDropTarget;
  if (!source || !target || source == target) return nullptr;
  // The source as it is: its whole text, both images and its data.
  std::vector<char> text(GetItemText(source).size() + 1, '\0');
  framework::TVITEM item;
  item.mask = framework::TVIF_HANDLE | framework::TVIF_TEXT | framework::TVIF_IMAGE | framework::TVIF_SELECTEDIMAGE |
              framework::TVIF_PARAM;
  item.hItem = source;
  item.pszText = text.data();
  item.cchTextMax = static_cast<int>(text.size());
  if (!GetItem(item)) return nullptr;
  // Taken before a move deletes the source, whose parent can no longer be asked afterwards.
  if (sourceList) *sourceList = GetParentOrSelf(source);

  const framework::HTREEITEM targetParent = GetParentItem(target);
  if (!copy) {
    DeleteItem(source);
    // The handle is dead after DeleteItem; clearing it keeps later calls from using it.
    m_hDragSource = nullptr;
  }
  if (targetParent) return InsertItemAfter(item, target);
  return InsertUnder(item, target, ChildPlace(target));
}

framework::LPARAM CTrackTreeCtrl::GetParentItemData(framework::HTREEITEM item) const {
  const framework::HTREEITEM list = GetParentOrSelf(item);
  // A null item yields 0.
  return list ? GetItemData(list) : 0;
}

framework::HTREEITEM CTrackTreeCtrl::GetParentOrSelf(framework::HTREEITEM item) const {
  if (!item) return nullptr;
  const framework::HTREEITEM parent = GetParentItem(item);
  return parent ? parent : item;
}

bool CTrackTreeCtrl::IsSameList(framework::HTREEITEM a, framework::HTREEITEM b) const { return GetParentOrSelf(a) == GetParentOrSelf(b); }

void CTrackTreeCtrl::DeleteChildren(framework::HTREEITEM item) {
  if (!item) return;
  // A selection among the children goes to the item once, not from child to child as each is
  // deleted: a list of thousands would change the selection, and be told of it, thousands of times.
  for (framework::HTREEITEM selected = GetSelectedItem(); selected; selected = GetParentItem(selected)) {
    if (GetParentItem(selected) == item) {
      SelectItem(item);
      break;
    }
  }
  while (framework::HTREEITEM child = GetChildItem(item)) DeleteItem(child);
}

void CTrackTreeCtrl::OnBeginLabelEdit(framework::NMHDR* header, framework::LRESULT* result) {
  const auto* info = reinterpret_cast<framework::NMTVDISPINFO*>(header);
  const framework::HTREEITEM selected = GetSelectedItem();
  // Only a top-level item with nonzero data and a label text may be edited, and only with renaming
  // enabled; tracks never may.
  const bool allowed = info->item.pszText && selected && !GetParentItem(selected) && m_bRenameAllowed && GetItemData(selected) != 0;
  if (allowed) {
    m_hEditedItem = selected;
    m_strOldLabel = info->item.pszText;
  }
  *result = allowed ? 0 : 1;
}

framework::LRESULT CTrackTreeCtrl::OnDropFiles(framework::WPARAM drop, framework::LPARAM) {
  DispatchDroppedFiles(*this, reinterpret_cast<framework::HDROP>(drop), true);
  return 0;
}

}  // namespace organizer
