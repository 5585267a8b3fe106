#pragma once
// The tree view ("SysTreeView32"): items with a label, two images (normal and selected), item
// data and children, inserted first, last, sorted or after a sibling; walked by child, next,
// previous and parent; expanded and collapsed; hit tested; their labels edited in place
// (TVN_BEGINLABELEDIT may refuse, TVN_ENDLABELEDIT decides); dragged (TVN_BEGINDRAG). The
// parent hears of selection changes (TVN_SELCHANGING, TVN_SELCHANGED), keys (TVN_KEYDOWN),
// presses (NM_CLICK, NM_DBLCLK, NM_RCLICK), expansion by the user (TVN_ITEMEXPANDING,
// TVN_ITEMEXPANDED), deletions (TVN_DELETEITEM) and custom draw (NM_CUSTOMDRAW, NMTVCUSTOMDRAW)
// through WM_NOTIFY.
//
// Keys move the selection among the items that show: arrows, Home and End, Page Up and Page Down
// by the rows in sight, and typed text (WM_CHAR) to the next item whose label starts with it
// (type-ahead, type_ahead.h). Each move is a keyboard selection change (TVC_BYKEYBOARD).
//
// Item handles are numbers that are never reused: a handle of a deleted item names nothing.
// Every operation is a message (TVM_*) to the control's handle; see common_ctrl.h for threads.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/common_ctrl.h"
#include "framework/type_ahead.h"

namespace framework {

class CImageList;

class CTreeCtrl : public CCommonCtrl {
 public:
  CTreeCtrl();
  ~CTreeCtrl() override;

  HTREEITEM InsertItem(const TVINSERTSTRUCT& insert);
  HTREEITEM InsertItem(const std::string& text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  HTREEITEM InsertItem(const std::string& text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  HTREEITEM InsertItem(UINT mask, const std::string& text, int image, int selectedImage, UINT state, UINT stateMask, LPARAM data,
                       HTREEITEM parent, HTREEITEM after);
  // TVI_ROOT deletes every item. A deletion that takes the selected item selects the next
  // sibling of the deleted item, else its previous one, else its parent.
  bool DeleteItem(HTREEITEM item);
  bool DeleteAllItems() { return DeleteItem(TVI_ROOT); }
  UINT GetCount() const;

  HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
  HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
  HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
  HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
  HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
  HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
  HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
  HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
  bool ItemHasChildren(HTREEITEM item) const { return GetChildItem(item) != nullptr; }

  bool GetItem(TVITEM& item) const;
  bool SetItem(const TVITEM& item);
  std::string GetItemText(HTREEITEM item) const;
  bool SetItemText(HTREEITEM item, const std::string& text);
  LPARAM GetItemData(HTREEITEM item) const;
  bool SetItemData(HTREEITEM item, LPARAM data);
  bool GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
  bool SetItemImage(HTREEITEM item, int image, int selectedImage);
  UINT GetItemState(HTREEITEM item, UINT mask) const;
  bool SetItemState(HTREEITEM item, UINT state, UINT mask);

  bool Expand(HTREEITEM item, UINT code);
  bool SelectItem(HTREEITEM item) { return Select(item, TVGN_CARET); }
  bool SelectDropTarget(HTREEITEM item) { return Select(item, TVGN_DROPHILITE); }
  bool Select(HTREEITEM item, UINT code);
  bool EnsureVisible(HTREEITEM item);
  HTREEITEM HitTest(TVHITTESTINFO& info) const;
  HTREEITEM HitTest(CPoint point, UINT* flags = nullptr) const;
  bool GetItemRect(HTREEITEM item, CRect* rect, bool textOnly) const;
  UINT GetIndent() const;
  UINT GetVisibleCount() const;
  // Sorts the item's children by their labels without regard to case, width and accents.
  bool SortChildren(HTREEITEM item);
  bool SortChildrenCB(const TVSORTCB& sort);

  // TVSIL_NORMAL; not owned. The previous one.
  CImageList* SetImageList(CImageList* list, int which);
  CImageList* GetImageList(int which) const;

  // Starts editing item's label; false when TVN_BEGINLABELEDIT refused or there is no item.
  bool EditLabel(HTREEITEM item);
  // Ends an edit: keeping the typed text, or with cancel dropping it.
  bool EndEditLabelNow(bool cancel);
  // An image list (owned by the caller) of the item's icon and label; null for no item.
  CImageList* CreateDragImage(HTREEITEM item);

 protected:
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnScrolled() override;

 private:
  struct Node;
  enum class Press { None, Item, ItemRight };

  LRESULT HandleTreeMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  Node* Find(HTREEITEM handle) const;
  HTREEITEM DoInsert(const TVINSERTSTRUCT& insert);
  bool DoDelete(Node* node);
  // True when inner is node or lies under it.
  static bool Holds(const Node* node, const Node* inner);
  void Unlink(Node* node);
  void Link(Node* node, Node* parent, Node* after);
  HTREEITEM DoNext(HTREEITEM item, UINT code) const;
  bool DoGetItem(TVITEM& item) const;
  bool DoSetItem(const TVITEM& item);
  bool DoExpand(Node* node, UINT code, bool byUser);
  bool DoSelect(Node* node, UINT code, UINT action);
  bool DoEnsureVisible(Node* node);
  bool DoSortChildren(Node* parent, PFNTVCOMPARE compare, LPARAM data);
  HTREEITEM DoHitTest(TVHITTESTINFO& info) const;
  bool DoItemRect(Node* node, bool textOnly, CRect& rect) const;
  bool DoEditLabel(Node* node);
  CImageList* DoCreateDragImage(Node* node);
  void FillItem(const Node* node, TVITEM& item, UINT mask) const;

  // The items that show, top to bottom (every ancestor expanded).
  const std::vector<Node*>& Visible() const;
  int VisibleIndex(const Node* node) const;
  int Depth(const Node* node) const;
  int ItemHeight() const;
  // The rows that show whole, at least one.
  int RowsPerPage() const;
  int IndentOf(const Node* node) const;
  void Changed();
  void UpdateScrollRanges();

  void Paint();
  void PaintItem(CDC& dc, Node* node, int top, bool customDraw);
  // The item stage of custom draw: the parent may change text and back and answers; false
  // when the item is not to be drawn (skipped, or deleted by the parent; node is then null).
  bool CustomDrawItem(CDC& dc, Node*& node, int top, COLORREF& text, COLORREF& back, LRESULT& answer);
  void OnButtonDown(CPoint point, bool right);
  void OnButtonUp(CPoint point, bool right);
  void OnMouseMove(CPoint point, WPARAM keys);
  void OnDoubleClick(CPoint point);
  void OnKeyDown(UINT key);
  // Typed text moves the selection to the next shown item whose label starts with it.
  void OnChar(char16_t unit);
  void NotifyItem(UINT code, Node* node, UINT action, CPoint point);

  std::unordered_map<uintptr_t, std::unique_ptr<Node>> m_nodes;
  uintptr_t m_nextHandle = 1;
  Node* m_firstRoot = nullptr;
  Node* m_lastRoot = nullptr;
  Node* m_caret = nullptr;
  Node* m_dropTarget = nullptr;
  Node* m_editing = nullptr;
  CImageList* m_images = nullptr;
  mutable std::vector<Node*> m_visible;
  mutable bool m_visibleDirty = true;
  bool m_repaintPending = false;
  TypeAhead m_typeAhead;

  Press m_press = Press::None;
  CPoint m_pressPoint;
  uintptr_t m_pressItem = 0;
  bool m_pressMoved = false;
  // A click on the label of the item that was selected already edits it once the double-click
  // time has passed without a second press (TVS_EDITLABELS).
  static constexpr uintptr_t kEditAfterClickTimer = 0x7E01;
  bool m_pressOnSelected = false;
  uintptr_t m_editAfterClick = 0;
  void StartEditAfterClick(uintptr_t item);
  void CancelEditAfterClick();
  void OnEditAfterClickTimer();
};

}  // namespace framework
