#pragma once
// CTrackTreeCtrl: the tree of track lists and their tracks on the Track Lists page, and the
// track trees of the Record Tracks page. Top-level items carry their track list, tracks their
// pool record (organizer::PoolRecord*), as item data; the page owns both. The tree inserts
// tracks at the drop target of a drag, moves or copies a dragged track, lets only track lists
// be renamed (and only when renaming is enabled) and takes dropped track and track-list files.
//
// User-interface thread only, like the control.
#include <string>

#include "framework/notify_map.h"
#include "framework/tree_ctrl.h"

// The organizer window, which the tree reports to.
class COrganizerSheet;

namespace organizer {

struct PoolRecord;

class CTrackTreeCtrl : public framework::CTreeCtrl {
 public:
  CTrackTreeCtrl();
  ~CTrackTreeCtrl() override;
  const framework::MessageMap* GetMessageMap() const override { return StaticMap(); }
  static const framework::MessageMap* StaticMap();

  // A track for record at the drop target: under a track list first (expanded) or last
  // (collapsed), after a track right after it; after the last inserted item instead when
  // insert-after-last is on and that item is under the same list. Selected; null without a
  // drop target.
  framework::HTREEITEM AddItem(PoolRecord* record);
  // Moves (copy false) or copies the drag source to the drop target: after a target track, or
  // first (expanded) or last (collapsed) under a target list. sourceList gets the source's list
  // item. The new item, selected; null when the target is the source or either is missing.
  framework::HTREEITEM InsertDroppedItem(framework::HTREEITEM* sourceList, bool copy);
  // Inserts item under the parent of after, right after it, and selects it.
  framework::HTREEITEM InsertItemAfter(const framework::TVITEM& item, framework::HTREEITEM after);

  // The track list an item belongs to: its parent's data, or its own at top level.
  framework::LPARAM GetParentItemData(framework::HTREEITEM item) const;
  framework::HTREEITEM GetParentOrSelf(framework::HTREEITEM item) const;
  bool IsSameList(framework::HTREEITEM a, framework::HTREEITEM b) const;
  void DeleteChildren(framework::HTREEITEM item);

  void SetOrganizer(::COrganizerSheet* organizer) { m_pOrganizer = organizer; }
  ::COrganizerSheet* GetOrganizer() const { return m_pOrganizer; }
  void EnableListRename() { m_bRenameAllowed = 1; }
  void SetInsertAfterLast(int flag) { m_bInsertAfterLast = flag; }

  int m_bTreeDrag = 0;
  int m_bListDrag = 0;
  framework::HTREEITEM m_hDragSource = nullptr;
  framework::HTREEITEM m_hDropTarget = nullptr;
  framework::HTREEITEM m_hEditedItem = nullptr;
  framework::HTREEITEM m_hCurrentListItem = nullptr;
  framework::HTREEITEM m_hLastInserted = nullptr;
  std::string m_strOldLabel;

 protected:
  void OnBeginLabelEdit(framework::NMHDR* header, framework::LRESULT* result);
  framework::LRESULT OnDropFiles(framework::WPARAM drop, framework::LPARAM);

 private:
  // Where a new child of list goes: first when the list is expanded, else last.
  framework::HTREEITEM ChildPlace(framework::HTREEITEM list) const;
  framework::HTREEITEM InsertUnder(const framework::TVITEM& item, framework::HTREEITEM parent, framework::HTREEITEM after);

  ::COrganizerSheet* m_pOrganizer = nullptr;
  int m_bRenameAllowed = 0;
  int m_bInsertAfterLast = 0;
};

}  // namespace organizer
