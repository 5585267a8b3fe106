// The tree view's items and the messages that read and change them.
#include "framework/tree_ctrl.h"
#include "framework/tree_ctrl_node.h"

#include <algorithm>
#include <cstring>

#include "framework/image_list.h"
#include "platform/collation.h"

namespace framework {


CTreeCtrl::CTreeCtrl() : CCommonCtrl("SysTreeView32") {}
CTreeCtrl::~CTreeCtrl() {
  // Items go with the window; the parent is not told of them after the window has gone.
  if (m_hWnd) DestroyWindow();
}

// ---- Calls: each one a message to the handle ----------------------------------------------------

HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCT& insert) {
  // The handler answers with the new item's handle, or 0 when DoInsert refuses, as for an unknown
  // parent.
  return reinterpret_cast<HTREEITEM>(Call(TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
}
HTREEITEM CTreeCtrl::InsertItem(const std::string& text, HTREEITEM parent, HTREEITEM after) {
  return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}
HTREEITEM CTreeCtrl::InsertItem(const std::string& text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after) {
  return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0, parent, after);
}
// mask decides which fields DoInsert reads; DoInsert copies the label into the node, so text needs
// to live only for this call.
HTREEITEM CTreeCtrl::InsertItem(UINT mask, const std::string& text, int image, int selectedImage, UINT state, UINT stateMask,
                                LPARAM data, HTREEITEM parent, HTREEITEM after) {
  TVINSERTSTRUCT insert;
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = mask;
  insert.item.pszText = const_cast<char*>(text.c_str());
  insert.item.iImage = image;
  insert.item.iSelectedImage = selectedImage;
  insert.item.state = state;
  insert.item.stateMask = stateMask;
  insert.item.lParam = data;
  return InsertItem(insert);
}
// TVI_ROOT or null deletes every item.
bool CTreeCtrl::DeleteItem(HTREEITEM item) { return Call(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)) != 0; }
UINT CTreeCtrl::GetCount() const { return static_cast<UINT>(Call(TVM_GETCOUNT)); }
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const {
  return reinterpret_cast<HTREEITEM>(Call(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}
bool CTreeCtrl::GetItem(TVITEM& item) const {
  return Call(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)) != 0;
}
bool CTreeCtrl::SetItem(const TVITEM& item) { return Call(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item)) != 0; }
std::string CTreeCtrl::GetItemText(HTREEITEM handle) const {
  // The callback answers the label's length, or -1 when the handle names no item.
  return ReadText([&](char* buffer, int size) {
    TVITEM item;
    item.mask = TVIF_TEXT;
    item.hItem = handle;
    item.pszText = buffer;
    item.cchTextMax = size;
    return GetItem(item) ? static_cast<int>(std::strlen(buffer)) : -1;
  });
}
bool CTreeCtrl::SetItemText(HTREEITEM handle, const std::string& text) {
  TVITEM item;
  item.mask = TVIF_TEXT;
  item.hItem = handle;
  item.pszText = const_cast<char*>(text.c_str());
  return SetItem(item);
}
// An unknown item also answers 0, so 0 does not tell a missing item from data 0.
LPARAM CTreeCtrl::GetItemData(HTREEITEM handle) const {
  TVITEM item;
  item.mask = TVIF_PARAM;
  item.hItem = handle;
  return GetItem(item) ? item.lParam : 0;
}
bool CTreeCtrl::SetItemData(HTREEITEM handle, LPARAM data) {
  TVITEM item;
  item.mask = TVIF_PARAM;
  item.hItem = handle;
  item.lParam = data;
  return SetItem(item);
}
bool CTreeCtrl::GetItemImage(HTREEITEM handle, int& image, int& selectedImage) const {
  TVITEM item;
  item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  item.hItem = handle;
  if (!GetItem(item)) return false;
  image = item.iImage;
  selectedImage = item.iSelectedImage;
  return true;
}
bool CTreeCtrl::SetItemImage(HTREEITEM handle, int image, int selectedImage) {
  TVITEM item;
  item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  item.hItem = handle;
  item.iImage = image;
  item.iSelectedImage = selectedImage;
  return SetItem(item);
}
UINT CTreeCtrl::GetItemState(HTREEITEM handle, UINT mask) const {
  TVITEM item;
  item.mask = TVIF_STATE;
  item.hItem = handle;
  item.stateMask = mask;
  return GetItem(item) ? (item.state & mask) : 0;
}
// Selected and drop-highlighted bits are not stored here: DoSetItem turns them into DoSelect
// calls, with the notices those send.
bool CTreeCtrl::SetItemState(HTREEITEM handle, UINT state, UINT mask) {
  TVITEM item;
  item.mask = TVIF_STATE;
  item.hItem = handle;
  item.state = state;
  item.stateMask = mask;
  return SetItem(item);
}
bool CTreeCtrl::Expand(HTREEITEM item, UINT code) { return Call(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)) != 0; }
bool CTreeCtrl::Select(HTREEITEM item, UINT code) { return Call(TVM_SELECTITEM, code, reinterpret_cast<LPARAM>(item)) != 0; }
bool CTreeCtrl::EnsureVisible(HTREEITEM item) { return Call(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item)) != 0; }
HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO& info) const {
  return reinterpret_cast<HTREEITEM>(Call(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
}
HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const {
  TVHITTESTINFO info;
  info.pt = point;
  HTREEITEM item = HitTest(info);
  if (flags) *flags = info.flags;
  return item;
}
bool CTreeCtrl::GetItemRect(HTREEITEM item, CRect* rect, bool textOnly) const {
  if (!rect) return false;
  // The message takes the item in the rectangle it fills.
  static_assert(sizeof(CRect) >= sizeof(HTREEITEM));
  std::memcpy(static_cast<void*>(rect), &item, sizeof(item));
  return Call(TVM_GETITEMRECT, textOnly, reinterpret_cast<LPARAM>(rect)) != 0;
}
UINT CTreeCtrl::GetIndent() const { return static_cast<UINT>(Call(TVM_GETINDENT)); }
UINT CTreeCtrl::GetVisibleCount() const { return static_cast<UINT>(Call(TVM_GETVISIBLECOUNT)); }
bool CTreeCtrl::SortChildren(HTREEITEM item) { return Call(TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(item)) != 0; }
bool CTreeCtrl::SortChildrenCB(const TVSORTCB& sort) {
  return Call(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)) != 0;
}
// Only TVSIL_NORMAL is kept; any other which answers null and changes nothing.
CImageList* CTreeCtrl::SetImageList(CImageList* list, int which) {
  return reinterpret_cast<CImageList*>(Call(TVM_SETIMAGELIST, which, reinterpret_cast<LPARAM>(list)));
}
CImageList* CTreeCtrl::GetImageList(int which) const {
  return reinterpret_cast<CImageList*>(Call(TVM_GETIMAGELIST, which));
}
bool CTreeCtrl::EditLabel(HTREEITEM item) { return Call(TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(item)) != 0; }
// Answers false when no label is being edited; cancel true drops the typed text.
bool CTreeCtrl::EndEditLabelNow(bool cancel) { return Call(TVM_ENDEDITLABELNOW, cancel) != 0; }
CImageList* CTreeCtrl::CreateDragImage(HTREEITEM item) {
  return reinterpret_cast<CImageList*>(Call(TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(item)));
}

// ---- Messages --------------------------------------------------------------------------------

LRESULT CTreeCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // handled starts true; HandleTreeMessage clears it for each message it leaves to CCommonCtrl,
  // and only those reach the base.
  bool handled = true;
  const LRESULT result = HandleTreeMessage(message, wParam, lParam, handled);
  return handled ? result : CCommonCtrl::DefWindowProc(message, wParam, lParam);
}

LRESULT CTreeCtrl::HandleTreeMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  // Both readings of lParam are made for every message; each case uses only the one that fits it.
  auto item = reinterpret_cast<HTREEITEM>(lParam);
  const CPoint point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case platform::WM_PAINT: Paint(); return 0;
    // Answering 1 reports the background as erased and leaves all drawing to Paint.
    case platform::WM_ERASEBKGND: return 1;
    case platform::WM_SIZE: Changed(); return 0;
    case platform::WM_LBUTTONDOWN: OnButtonDown(point, false); return 0;
    case platform::WM_RBUTTONDOWN: OnButtonDown(point, true); return 0;
    case platform::WM_LBUTTONUP: OnButtonUp(point, false); return 0;
    case platform::WM_RBUTTONUP: OnButtonUp(point, true); return 0;
    case platform::WM_MOUSEMOVE: OnMouseMove(point, wParam); return 0;
    case platform::WM_LBUTTONDBLCLK: OnDoubleClick(point); return 0;
    // A key press cancels a pending edit-after-click before the key is acted on.
    case platform::WM_KEYDOWN: CancelEditAfterClick(); OnKeyDown(static_cast<UINT>(wParam)); return 0;
    case platform::WM_TIMER:
      if (wParam == kEditAfterClickTimer) {
        OnEditAfterClickTimer();
        return 0;
      }
      // Timers other than the edit-after-click one go on to CCommonCtrl.
      handled = false;
      return 0;
    case platform::WM_CHAR: OnChar(static_cast<char16_t>(wParam)); return 0;
    case platform::WM_CAPTURECHANGED: m_press = Press::None; return 0;
    case platform::WM_DESTROY:
      // The items are freed with the control; nobody is told any more.
      EndLabelEditor(true);
      // Clearing handled lets CCommonCtrl see the destroy as well, after the label editor has been
      // cancelled.
      handled = false;
      return 0;

    // A null structure answers 0, the null item.
    case TVM_INSERTITEM: return lParam ? reinterpret_cast<LRESULT>(DoInsert(*reinterpret_cast<const TVINSERTSTRUCT*>(lParam))) : 0;
    case TVM_DELETEITEM: {
      // Each DoDelete unlinks the first root, so the loop walks the roots until none is left; an
      // empty tree also answers 1.
      if (item == TVI_ROOT || item == nullptr) {
        while (m_firstRoot) DoDelete(m_firstRoot);
        return 1;
      }
      Node* node = Find(item);
      if (!node) return 0;
      // The selection does not vanish with its item: it moves to the deleted item's next
      // sibling, else its previous one, else its parent, as a selection the program made.
      HTREEITEM successor = nullptr;
      // Holds is true when the caret is the item or lies beneath it. The successor is read now,
      // because the links are gone after DoDelete. Example: deleting P, whose child C is selected,
      // with Q after P, selects Q.
      if (Holds(node, m_caret)) {
        const Node* next = node->next ? node->next : node->previous ? node->previous : node->parent;
        if (next) successor = next->Handle();
      }
      DoDelete(node);
      // The parent, told of the deletion, may have deleted that item too.
      if (Node* chosen = successor ? Find(successor) : nullptr) DoSelect(chosen, TVGN_CARET, TVC_UNKNOWN);
      return 1;
    }
    // Counts items at every depth, not only the roots.
    case TVM_GETCOUNT: return static_cast<LRESULT>(m_nodes.size());
    case TVM_GETNEXTITEM: return reinterpret_cast<LRESULT>(DoNext(item, static_cast<UINT>(wParam)));
    // The answer is 1 or 0, the bool of the && expression.
    case TVM_GETITEM: return lParam && DoGetItem(*reinterpret_cast<TVITEM*>(lParam));
    case TVM_SETITEM: return lParam && DoSetItem(*reinterpret_cast<const TVITEM*>(lParam));
    case TVM_EXPAND: {
      Node* node = Find(item);
      // byUser false: the parent gets no TVN_ITEMEXPANDING and cannot refuse.
      return node && DoExpand(node, static_cast<UINT>(wParam), false);
    }
    case TVM_SELECTITEM: {
      // A null item is passed on to DoSelect, which clears the caret or drop target; a non-null
      // handle naming no item answers 0.
      Node* node = item ? Find(item) : nullptr;
      if (item && !node) return 0;
      return DoSelect(node, static_cast<UINT>(wParam), TVC_UNKNOWN);
    }
    case TVM_ENSUREVISIBLE: {
      Node* node = Find(item);
      return node && DoEnsureVisible(node);
    }
    case TVM_HITTEST: return lParam ? reinterpret_cast<LRESULT>(DoHitTest(*reinterpret_cast<TVHITTESTINFO*>(lParam))) : 0;
    case TVM_GETITEMRECT: {
      auto* rect = reinterpret_cast<CRect*>(lParam);
      if (!rect) return 0;
      HTREEITEM wanted;
      // The handle is read out of the rectangle's first bytes before DoItemRect writes the
      // rectangle over them.
      std::memcpy(&wanted, static_cast<const void*>(rect), sizeof(wanted));
      Node* node = Find(wanted);
      return node && DoItemRect(node, wParam != 0, *rect);
    }
    case TVM_GETINDENT: return IndentOf(nullptr);
    // Whole rows only: a view 100 high with rows 18 high gives 5; a negative height gives 0.
    case TVM_GETVISIBLECOUNT: return std::max(0, ViewRect().Height() / ItemHeight());
    case TVM_SORTCHILDREN: {
      // Null or TVI_ROOT sorts the top-level items; any other handle must name an item, or the
      // answer is 0.
      Node* node = item == TVI_ROOT || item == nullptr ? nullptr : Find(item);
      if (item && item != TVI_ROOT && !node) return 0;
      return DoSortChildren(node, nullptr, 0);
    }
    case TVM_SORTCHILDRENCB: {
      auto* sort = reinterpret_cast<const TVSORTCB*>(lParam);
      // Without a comparison function nothing is sorted and the answer is 0.
      if (!sort || !sort->lpfnCompare) return 0;
      Node* node = sort->hParent == TVI_ROOT || sort->hParent == nullptr ? nullptr : Find(sort->hParent);
      if (sort->hParent && sort->hParent != TVI_ROOT && !node) return 0;
      return DoSortChildren(node, sort->lpfnCompare, sort->lParam);
    }
    case TVM_SETIMAGELIST: {
      if (static_cast<int>(wParam) != TVSIL_NORMAL) return 0;
      // Only the pointer is stored; the previous list is handed back, not freed.
      CImageList* old = std::exchange(m_images, reinterpret_cast<CImageList*>(lParam));
      Changed();
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETIMAGELIST: return static_cast<int>(wParam) == TVSIL_NORMAL ? reinterpret_cast<LRESULT>(m_images) : 0;
    case TVM_EDITLABEL: {
      Node* node = Find(item);
      return node && DoEditLabel(node);
    }
    case TVM_ENDEDITLABELNOW: {
      if (!IsEditingLabel()) return 0;
      EndLabelEditor(wParam != 0);
      return 1;
    }
    case TVM_CREATEDRAGIMAGE: {
      Node* node = Find(item);
      return node ? reinterpret_cast<LRESULT>(DoCreateDragImage(node)) : 0;
    }
    default: handled = false; return 0;
  }
}

// Every handle is a key of m_nodes, so a deleted or foreign handle finds nothing and each message
// answers as for a missing item.
CTreeCtrl::Node* CTreeCtrl::Find(HTREEITEM handle) const {
  const auto found = m_nodes.find(reinterpret_cast<uintptr_t>(handle));
  return found == m_nodes.end() ? nullptr : found->second.get();
}

// Puts node just after `after` among parent's children, or among the roots when parent is null; a
// null after means first. node must be unlinked, and after must be one of those children. The
// references let one path update either a parent's ends or m_firstRoot and m_lastRoot. Example:
// with A,B, linking N after A sets N between them, A's next and B's previous to N.
void CTreeCtrl::Link(Node* node, Node* parent, Node* after) {
  Node*& first = parent ? parent->firstChild : m_firstRoot;
  Node*& last = parent ? parent->lastChild : m_lastRoot;
  node->parent = parent;
  node->previous = after;
  node->next = after ? after->next : first;
  (node->next ? node->next->previous : last) = node;
  (after ? after->next : first) = node;
}

// Only the sibling links change: parent is kept and the subtree stays attached, so a later Link
// can put the node back.
void CTreeCtrl::Unlink(Node* node) {
  Node*& first = node->parent ? node->parent->firstChild : m_firstRoot;
  Node*& last = node->parent ? node->parent->lastChild : m_lastRoot;
  (node->previous ? node->previous->next : first) = node->next;
  (node->next ? node->next->previous : last) = node->previous;
  node->next = node->previous = nullptr;
}

// An unknown parent refuses the insert. Each item takes the next value of m_nextHandle as its
// handle and map key.
HTREEITEM CTreeCtrl::DoInsert(const TVINSERTSTRUCT& insert) {
  Node* parent = nullptr;
  if (insert.hParent && insert.hParent != TVI_ROOT) {
    parent = Find(insert.hParent);
    if (!parent) return nullptr;
  }
  auto node = std::make_unique<Node>();
  node->handle = m_nextHandle++;
  const TVITEM& item = insert.item;
  if ((item.mask & TVIF_TEXT) && item.pszText) node->text = item.pszText;
  if (item.mask & TVIF_IMAGE) node->image = item.iImage;
  if (item.mask & TVIF_SELECTEDIMAGE) node->selectedImage = item.iSelectedImage;
  if (item.mask & TVIF_PARAM) node->data = item.lParam;
  // Selection and drop highlighting belong to m_caret and m_dropTarget alone, so an insert cannot
  // set them.
  if (item.mask & TVIF_STATE) node->state = item.state & item.stateMask & ~(TVIS_SELECTED | TVIS_DROPHILITED);
  Node* after = nullptr;  // null: first
  Node* first = parent ? parent->firstChild : m_firstRoot;
  Node* last = parent ? parent->lastChild : m_lastRoot;
  if (insert.hInsertAfter == TVI_FIRST) {
    after = nullptr;
  } else if (insert.hInsertAfter == TVI_SORT) {
    // Before the first sibling whose label sorts after the new one.
    const platform::CollationKey key = platform::MakeCollationKey(node->text);
    after = nullptr;
    for (Node* sibling = first; sibling; sibling = sibling->next) {
      if (platform::CompareCollationKeys(platform::MakeCollationKey(sibling->text), key) > 0) break;
      after = sibling;
    }
  } else if (insert.hInsertAfter == TVI_LAST || insert.hInsertAfter == nullptr) {
    // TVI_LAST and null both append.
    after = last;
  } else {
    // An item that is not among the parent's children puts the new one last.
    after = Find(insert.hInsertAfter);
    if (!after || after->parent != parent) after = last;
  }
  Node* raw = node.get();
  // The map owns the node from here; raw stays valid, because moving the unique_ptr does not move
  // the node.
  m_nodes.emplace(raw->handle, std::move(node));
  Link(raw, parent, after);
  Changed();
  return raw->Handle();
}

// Walks from inner up through its parents; a null inner gives false.
bool CTreeCtrl::Holds(const Node* node, const Node* inner) {
  for (; inner; inner = inner->parent)
    if (inner == node) return true;
  return false;
}

// Children go first, so each descendant's TVN_DELETEITEM comes before its parent's. The editor,
// caret, drop target and press are let go before the notice, so none still names the item when it
// is erased.
bool CTreeCtrl::DoDelete(Node* node) {
  while (node->firstChild) DoDelete(node->firstChild);
  if (m_editing == node) EndLabelEditor(true);
  if (m_caret == node) m_caret = nullptr;
  if (m_dropTarget == node) m_dropTarget = nullptr;
  if (m_pressItem == node->handle) m_press = Press::None;
  if (m_hWnd) {
    NMTREEVIEW notice;
    FillItem(node, notice.itemOld, TVIF_HANDLE | TVIF_PARAM | TVIF_TEXT);
    // The notice carries the item's handle, data and label while the item is still linked and
    // findable.
    SendNotify(notice.hdr, TVN_DELETEITEM);
  }
  Unlink(node);
  // Erasing the map entry frees the node; node must not be used after this line.
  m_nodes.erase(node->handle);
  Changed();
  return true;
}

// Codes that need no item are answered first; TVGN_CHILD with TVI_ROOT or null gives the first
// root.
HTREEITEM CTreeCtrl::DoNext(HTREEITEM item, UINT code) const {
  auto handle = [](const Node* n) { return n ? n->Handle() : nullptr; };
  if (code == TVGN_ROOT) return handle(m_firstRoot);
  if (code == TVGN_CARET) return handle(m_caret);
  if (code == TVGN_DROPHILITE) return handle(m_dropTarget);
  if (code == TVGN_FIRSTVISIBLE) {
    const auto& visible = Visible();
    const int top = VerticalPosition();
    // VerticalPosition is an index into the visible rows; past the last row there is no first
    // visible item.
    return top < static_cast<int>(visible.size()) ? handle(visible[static_cast<size_t>(top)]) : nullptr;
  }
  if (code == TVGN_CHILD && (item == TVI_ROOT || item == nullptr)) return handle(m_firstRoot);
  const Node* node = Find(item);
  if (!node) return nullptr;
  switch (code) {
    case TVGN_NEXT: return handle(node->next);
    case TVGN_PREVIOUS: return handle(node->previous);
    case TVGN_PARENT: return handle(node->parent);
    case TVGN_CHILD: return handle(node->firstChild);
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      const auto& visible = Visible();
      // An item hidden under a collapsed parent has no row index and gives null.
      const int at = VisibleIndex(node);
      if (at < 0) return nullptr;
      const int to = at + (code == TVGN_NEXTVISIBLE ? 1 : -1);
      return to >= 0 && to < static_cast<int>(visible.size()) ? handle(visible[static_cast<size_t>(to)]) : nullptr;
    }
    default: return nullptr;
  }
}

// Every field is filled whatever the mask; the mask only says which ones count. pszText points
// into the node's own label, so it is good only while the item lives and its label is unchanged;
// cchTextMax counts the terminator.
void CTreeCtrl::FillItem(const Node* node, TVITEM& item, UINT mask) const {
  item.mask = mask;
  item.hItem = node->Handle();
  item.lParam = node->data;
  item.iImage = node->image;
  item.iSelectedImage = node->selectedImage;
  item.state = node->state;
  item.stateMask = 0xFFFF;
  item.cChildren = node->firstChild ? 1 : 0;
  item.pszText = const_cast<char*>(node->text.c_str());
  item.cchTextMax = static_cast<int>(node->text.size()) + 1;
}

// Only fields named in mask are written; state is cut to the caller's stateMask.
bool CTreeCtrl::DoGetItem(TVITEM& item) const {
  const Node* node = Find(item.hItem);
  if (!node) return false;
  if (item.mask & TVIF_TEXT) CopyToBuffer(node->text, item.pszText, item.cchTextMax);
  if (item.mask & TVIF_IMAGE) item.iImage = node->image;
  if (item.mask & TVIF_SELECTEDIMAGE) item.iSelectedImage = node->selectedImage;
  if (item.mask & TVIF_PARAM) item.lParam = node->data;
  if (item.mask & TVIF_STATE) item.state = node->state & item.stateMask;
  if (item.mask & TVIF_CHILDREN) item.cChildren = node->firstChild ? 1 : 0;
  return true;
}

bool CTreeCtrl::DoSetItem(const TVITEM& item) {
  Node* node = Find(item.hItem);
  if (!node) return false;
  if ((item.mask & TVIF_TEXT) && item.pszText) node->text = item.pszText;
  if (item.mask & TVIF_IMAGE) node->image = item.iImage;
  if (item.mask & TVIF_SELECTEDIMAGE) node->selectedImage = item.iSelectedImage;
  if (item.mask & TVIF_PARAM) node->data = item.lParam;
  if (item.mask & TVIF_STATE) {
    // Selection and drop target have one item each: they change through their own calls.
    const UINT mask = item.stateMask & ~(TVIS_SELECTED | TVIS_DROPHILITED);
    node->state = (node->state & ~mask) | (item.state & mask);
    // Setting the bit selects this item. Clearing it deselects the item if it is the caret, and
    // otherwise reselects the current caret, which DoSelect answers by only bringing it into view.
    if (item.stateMask & TVIS_SELECTED) DoSelect((item.state & TVIS_SELECTED) ? node : (m_caret == node ? nullptr : m_caret), TVGN_CARET, TVC_UNKNOWN);
    if (item.stateMask & TVIS_DROPHILITED)
      DoSelect((item.state & TVIS_DROPHILITED) ? node : (m_dropTarget == node ? nullptr : m_dropTarget), TVGN_DROPHILITE, TVC_UNKNOWN);
  }
  Changed();
  return true;
}

bool CTreeCtrl::DoExpand(Node* node, UINT code, bool byUser) {
  const bool expanded = (node->state & TVIS_EXPANDED) != 0;
  bool expand = expanded;
  // The low four bits choose the action; any other code answers false and changes nothing.
  switch (code & 0xF) {
    case TVE_EXPAND: expand = true; break;
    case TVE_COLLAPSE: expand = false; break;
    case TVE_TOGGLE: expand = !expanded; break;
    default: return false;
  }
  // Already in the asked state: success with no notices.
  if (expand == expanded) return true;
  // The user's expansions are told to the parent, which may refuse them; the program's are not.
  if (byUser) {
    NMTREEVIEW notice;
    notice.action = expand ? TVE_EXPAND : TVE_COLLAPSE;
    FillItem(node, notice.itemNew, TVIF_HANDLE | TVIF_PARAM | TVIF_STATE);
    // A nonzero reply refuses the expansion.
    if (SendNotify(notice.hdr, TVN_ITEMEXPANDING) != 0) return false;
    // The parent may delete the item while answering; then nothing more is done.
    if (!Find(node->Handle())) return false;
  }
  node->state = expand ? (node->state | TVIS_EXPANDED) : (node->state & ~TVIS_EXPANDED);
  // A collapse that hides the selected item selects the collapsed one.
  if (!expand && m_caret) {
    // The walk starts at the caret's parent, so collapsing the selected item itself keeps it
    // selected.
    for (Node* up = m_caret->parent; up; up = up->parent)
      if (up == node) {
        DoSelect(node, TVGN_CARET, byUser ? TVC_BYMOUSE : TVC_UNKNOWN);
        break;
      }
  }
  Changed();
  if (byUser) {
    NMTREEVIEW notice;
    notice.action = expand ? TVE_EXPAND : TVE_COLLAPSE;
    FillItem(node, notice.itemNew, TVIF_HANDLE | TVIF_PARAM | TVIF_STATE);
    SendNotify(notice.hdr, TVN_ITEMEXPANDED);
  }
  return true;
}

// TVGN_DROPHILITE moves the highlight with no notices; TVGN_FIRSTVISIBLE scrolls the item to the
// top row. TVGN_CARET asks the parent first with TVN_SELCHANGING and reports after with
// TVN_SELCHANGED; any other code answers false.
bool CTreeCtrl::DoSelect(Node* node, UINT code, UINT action) {
  if (code == TVGN_DROPHILITE) {
    if (m_dropTarget) m_dropTarget->state &= ~TVIS_DROPHILITED;
    m_dropTarget = node;
    if (node) node->state |= TVIS_DROPHILITED;
    Changed();
    return true;
  }
  if (code == TVGN_FIRSTVISIBLE) {
    if (!node) return false;
    DoEnsureVisible(node);
    SetVerticalPosition(VisibleIndex(node));
    return true;
  }
  if (code != TVGN_CARET) return false;
  // Reselecting the caret only brings it into view and sends no notices.
  if (node == m_caret) {
    if (node) DoEnsureVisible(node);
    return true;
  }
  NMTREEVIEW notice;
  notice.action = action;
  if (m_caret) FillItem(m_caret, notice.itemOld, TVIF_HANDLE | TVIF_PARAM | TVIF_STATE);
  if (node) FillItem(node, notice.itemNew, TVIF_HANDLE | TVIF_PARAM | TVIF_STATE);
  if (SendNotify(notice.hdr, TVN_SELCHANGING) != 0) return false;
  // The parent may delete the new item while answering TVN_SELCHANGING.
  if (node && !Find(node->Handle())) return false;
  if (m_caret) m_caret->state &= ~TVIS_SELECTED;
  m_caret = node;
  if (node) {
    node->state |= TVIS_SELECTED;
    DoEnsureVisible(node);
  }
  Changed();
  NMTREEVIEW changed;
  changed.action = action;
  // m_caret has already moved, so the old item is taken from the first notice.
  changed.itemOld = notice.itemOld;
  if (node) FillItem(node, changed.itemNew, TVIF_HANDLE | TVIF_PARAM | TVIF_STATE);
  SendNotify(changed.hdr, TVN_SELCHANGED);
  return true;
}

// Sorts only the direct children, stably, so equals keep their order. A callback compares the
// items' data values, not their handles. The children are then relinked one by one, each after the
// last one placed: C,A,B sorted to A,B,C becomes A,C,B, then A,B,C, then A,B,C again.
bool CTreeCtrl::DoSortChildren(Node* parent, PFNTVCOMPARE compare, LPARAM data) {
  std::vector<Node*> children;
  for (Node* child = parent ? parent->firstChild : m_firstRoot; child; child = child->next) children.push_back(child);
  if (compare) {
    std::stable_sort(children.begin(), children.end(), [&](Node* a, Node* b) { return compare(a->data, b->data, data) < 0; });
  } else {
    // Labels are folded once each, not at every comparison.
    std::vector<std::pair<platform::CollationKey, Node*>> keyed;
    for (Node* child : children) keyed.emplace_back(platform::MakeCollationKey(child->text), child);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return platform::CompareCollationKeys(a.first, b.first) < 0; });
    for (size_t i = 0; i < keyed.size(); ++i) children[i] = keyed[i].second;
  }
  Node* after = nullptr;
  for (Node* child : children) {
    Unlink(child);
    Link(child, parent, after);
    after = child;
  }
  Changed();
  return true;
}

}  // namespace framework
